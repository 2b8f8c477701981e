/*
 * Sets up and checks the editing of a group table whose table, columns, texts and duplicate lookup
 * all arrive in a Setup. Before a save, checkBeforePost refuses a blank name and, for a new group,
 * a taken one.
 */
#include "users/GroupListWindow.h"
#include "common/StoreGuard.h"

#include <QLineEdit>
#include <QTimer>

GroupListWindow::GroupListWindow(AppContext &ctx, QWidget *owner, Setup setup) : TfmDataBase(ctx, owner), m_setup(std::move(setup))
{
    resize(460, 420);
    setTable(m_setup.table);
    setListSql(QStringLiteral("select * from %1 order by ID").arg(m_setup.table));
    setColumns({GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(70),
                GridColumn(m_setup.nameColumn, m_setup.nameCaption).count().wide(300)});
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setAccessibleName(m_setup.nameCaption);
    addField(0, m_setup.nameCaption, edtName);
    binder->bind(edtName, m_setup.nameColumn);
    connect(cxGridBrowse, &GridView::recordDoubleClicked, this, [this] { editClicked(); });
}

void GroupListWindow::prepare()
{
    TfmDataBase::prepare();
    rlDataCaption->setText(m_setup.editCaption);
}

bool GroupListWindow::checkBeforePost()
{
    RecordSet *rs = ADOQueryMaster;
    const QString name = rs->value(m_setup.nameColumn).toString().trimmed();
    if (name.isEmpty()) {
        ctx().prompter.MsgWarn(m_setup.noName);
        edtName->setFocus();
        return false;
    }
    // nameTaken gets no ID, so it could not tell a group's own stored name from another group's;
    // existing rows therefore skip the lookup.
    if (rs->state() != RecordSet::State::Insert)
        return true;
    bool taken = false;
    // A failed lookup refuses the save, as the name is then unproven.
    if (!runGuarded(ctx().prompter, [&] { taken = m_setup.nameTaken(ctx().db, name); }))
        return false;
    if (!taken)
        return true;
    ctx().prompter.MsgWarn(m_setup.duplicate);
    if (m_setup.dropDuplicate) {
        // Dropped once the refused save has returned.
        QTimer::singleShot(0, this, [this] {
            // The state is tested again because the insert may have ended before the timer fires.
            if (ADOQueryMaster->state() == RecordSet::State::Insert)
                cancelClicked();
        });
    } else {
        edtName->setFocus();
    }
    return false;
}
