#include "users/TfmUserGroup.h"

#include "users/UserGroups.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmUserGroup::TfmUserGroup(AppContext &ctx, QWidget *owner) : TfmDataBase(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(460, 420);
    setTable(QStringLiteral("user_group"));
    setListSql(QStringLiteral("select * from user_group order by ID"));
    setColumns({GridColumn(QStringLiteral("ID"), QStringLiteral("编号")).wide(70),
                GridColumn(QStringLiteral("user_groupName"), QStringLiteral("用户组名")).count().wide(300)});
    auto *note = new QLabel(UserGroups::kLimitNote, client());
    note->setObjectName(QStringLiteral("lbLimit"));
    note->setStyleSheet(QStringLiteral("color: #a33;"));
    static_cast<QVBoxLayout *>(client()->layout())->insertWidget(0, note);

    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setAccessibleName(QStringLiteral("用户组名"));
    addField(0, QStringLiteral("用户组名"), edtName);
    binder->bind(edtName, QStringLiteral("user_groupName"));

    // After the rights check the base added first.
    ADOQueryMaster->addBeforeInsert([this](RecordSet &) {
        try {
            if (UserGroups::canAddGroup(this->ctx().db))
                return true;
        } catch (const DbError &e) {
            this->ctx().prompter.ShowError(e.message());
            return false;
        }
        this->ctx().prompter.MsgWarn(UserGroups::kLimitReached);
        return false;
    });
    connect(cxGridBrowse, &GridView::recordDoubleClicked, this, [this] { editClicked(); });
}

void TfmUserGroup::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmUserGroup>(ctx, owner);
}

void TfmUserGroup::prepare()
{
    TfmDataBase::prepare();
    rlDataCaption->setText(QStringLiteral("用户组信息编辑"));
}

bool TfmUserGroup::checkBeforePost()
{
    RecordSet *rs = ADOQueryMaster;
    const QString name = rs->value(QStringLiteral("user_groupName")).toString().trimmed();
    if (name.isEmpty()) {
        ctx().prompter.MsgWarn(kNoName);
        edtName->setFocus();
        return false;
    }
    if (rs->state() == RecordSet::State::Insert) {
        try {
            if (UserGroups::userGroupNameTaken(ctx().db, name)) {
                ctx().prompter.MsgWarn(kDuplicate); // the row stays open for correction
                edtName->setFocus();
                return false;
            }
        } catch (const DbError &e) {
            ctx().prompter.ShowError(e.message());
            return false;
        }
    }
    return true;
}
