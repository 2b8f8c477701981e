/*
 * Lists the program table, newest id first, and edits single records in a separate dialog. The
 * browse window names TfmProgramEdit as its record editor and leaves opening it to the base class.
 * The dialog binds two line edits to the record and refuses to post one without a program name.
 * The list is also read again when the window becomes active after its first activation.
 */
#include "users/TfmProgram.h"

#include "common/WindowRoutines.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>

TfmProgram::TfmProgram(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmProgramEdit>(kNoRecord);
    setWindowTitle(kTitle);
    setHint(QStringLiteral("PROGRAM"));
    setListSql(QStringLiteral("select *  from program order by id desc"));
    // Only the two names are offered by find.
    for (const char *f : {"ID", "pro_uid", "COMPANYID", "CREATEMAN", "CREATEDATE", "CREATETIME", "MODIFYMAN", "MODIFYDATE",
                          "MODIFYTIME"})
        ADOQueryMaster->setFieldTag(QString::fromLatin1(f), 1);
    ADOQueryMaster->setFieldVisible(QStringLiteral("pro_uid"), false);
    setColumns({
        GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(60),
        GridColumn(QStringLiteral("PROGRAM_NAME"), QStringLiteral("程序名称")).count().wide(160),
        GridColumn(QStringLiteral("PROGRAM_FORMNAME"), QStringLiteral("窗口名称")).wide(140),
        GridColumn(QStringLiteral("COMPANYID"), QStringLiteral("公司编号")).wide(70),
        GridColumn(QStringLiteral("CREATEMAN"), QStringLiteral("建立人")),
        GridColumn(QStringLiteral("CREATEDATE"), QStringLiteral("建立日期")).fmt(QStringLiteral("yyyy-MM-dd")),
        GridColumn(QStringLiteral("CREATETIME"), QStringLiteral("建立时间")).fmt(QStringLiteral("HH:mm:ss")),
        GridColumn(QStringLiteral("MODIFYMAN"), QStringLiteral("修改人")),
        GridColumn(QStringLiteral("MODIFYDATE"), QStringLiteral("修改日期")).fmt(QStringLiteral("yyyy-MM-dd")),
        GridColumn(QStringLiteral("MODIFYTIME"), QStringLiteral("修改时间")).fmt(QStringLiteral("HH:mm:ss")),
    });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmProgram::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmProgram>(ctx, owner);
}

// ActivationChange arrives both on gaining and on losing activation, hence the isActiveWindow()
// test. The first activation only sets m_activeBefore; later ones reopen the list, but only in
// Browse state, so an edit in progress is not disturbed.
void TfmProgram::changeEvent(QEvent *event)
{
    TfmBaseChildBrowse::changeEvent(event);
    // Programs may have been added elsewhere meanwhile: read them again on each return.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_activeBefore && ADOQueryMaster->state() == RecordSet::State::Browse)
            reopenList();
        m_activeBefore = true;
    }
}

TfmProgramEdit::TfmProgramEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setWindowTitle(QStringLiteral("程序数据"));
    resize(520, 220);
    edtFormName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtFormName"));
    edtName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtName"));
    addField(0, 0, QStringLiteral("窗口名称"), edtFormName);
    addField(1, 0, QStringLiteral("程序名称"), edtName);
    form()->setColumnStretch(1, 1);
    // Row 2 holds no field and takes the spare height, which keeps the two fields together at the
    // top.
    form()->setRowStretch(2, 1);
    binder->bind(edtFormName, QStringLiteral("PROGRAM_FORMNAME"));
    binder->bind(edtName, QStringLiteral("PROGRAM_NAME"));
}

QWidget *TfmProgramEdit::firstField() const { return edtFormName; }

// Reads the record's value, not the line edit. The value is trimmed first, so a name of three
// spaces counts as empty: the user is warned, the focus goes to the name field and false is
// returned.
bool TfmProgramEdit::checkBeforePost()
{
    // A program without a name protects nothing and could never be found again.
    if (ADOQueryMaster->value(QStringLiteral("PROGRAM_NAME")).toString().trimmed().isEmpty()) {
        ctx().prompter.MsgWarn(kNoName);
        edtName->setFocus();
        return false;
    }
    return true;
}
