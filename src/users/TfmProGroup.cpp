#include "users/TfmProGroup.h"

#include "users/UserGroups.h"

#include <QLineEdit>
#include <QTimer>

TfmProGroup::TfmProGroup(AppContext &ctx, QWidget *owner) : TfmDataBase(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(460, 420);
    setTable(QStringLiteral("pro_group"));
    setListSql(QStringLiteral("select * from pro_group order by ID"));
    setColumns({GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(70),
                GridColumn(QStringLiteral("prp_groupName"), QStringLiteral("程序组名")).count().wide(300)});
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setAccessibleName(QStringLiteral("程序组名"));
    addField(0, QStringLiteral("程序组名"), edtName);
    binder->bind(edtName, QStringLiteral("prp_groupName"));
    connect(cxGridBrowse, &GridView::recordDoubleClicked, this, [this] { editClicked(); });
}

void TfmProGroup::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmProGroup>(ctx, owner);
}

void TfmProGroup::prepare()
{
    TfmDataBase::prepare();
    rlDataCaption->setText(QStringLiteral("程序组信息编辑"));
}

bool TfmProGroup::checkBeforePost()
{
    RecordSet *rs = ADOQueryMaster;
    const QString name = rs->value(QStringLiteral("prp_groupName")).toString().trimmed();
    if (name.isEmpty()) {
        ctx().prompter.MsgWarn(kNoName);
        edtName->setFocus();
        return false;
    }
    if (rs->state() == RecordSet::State::Insert) {
        try {
            if (UserGroups::programGroupNameTaken(ctx().db, name)) {
                ctx().prompter.MsgWarn(kDuplicate);
                // A new row under a taken name is dropped once the refused save has returned.
                QTimer::singleShot(0, this, [this] {
                    if (ADOQueryMaster->state() == RecordSet::State::Insert)
                        cancelClicked();
                });
                return false;
            }
        } catch (const DbError &e) {
            ctx().prompter.ShowError(e.message());
            return false;
        }
    }
    return true;
}
