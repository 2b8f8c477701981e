/*
 * Shows and changes USERAUTHORITY rows for the user or group pressed in one tree, narrowed by the
 * program or program group pressed in the other. A press reaches eventFilter, is remembered in
 * m_user or m_program and leads to a query on ado_Qx, whose reset signal makes buildPanels lay out
 * one panel per row. Box clicks only edit the current record, so storePending has to run before
 * the current row or the query changes. The pop-up commands write through Permissions and then
 * repeat the query.
 */
#include "users/TfmPermissions.h"

#include "common/StoreGuard.h"
#include "users/GroupTree.h"
#include "users/TfmProToProGroup.h"
#include "users/TfmUserToGroup.h"
#include "users/UserGroups.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The captions, the pop-up names and the boxes of a panel share this index: 2 is Edit here, 修改 in
// kCaptions and checks[2] in a RowPanel. Reordering one list alone would put a caption on the
// wrong right.
const Rights::Element kRights[5] = {Rights::Run, Rights::Append, Rights::Edit, Rights::Delete, Rights::Print};
const char *const kCaptions[5] = {"查看", "添加", "修改", "删除", "打印"};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; color: #2b4a7a;"));
    return l;
}

// The anchor is there to make QLabel emit linkActivated; the handlers connected here ignore its
// target. The text is escaped because the label reads it as rich text.
QLabel *link(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setObjectName(name);
    l->setAccessibleName(text);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

} // namespace

TfmPermissions::TfmPermissions(AppContext &ctx, QWidget *owner) : TFormNoarMal(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(900, 580);

    rtvUserGroup = new QTreeWidget(client());
    rtvUserGroup->setObjectName(QStringLiteral("rtvUserGroup"));
    rtvUserGroup->setAccessibleName(QStringLiteral("用户组和用户"));
    rtvUserGroup->setHeaderHidden(true);
    rtvUserGroup->viewport()->installEventFilter(this);
    rtvProGroup = new QTreeWidget(client());
    rtvProGroup->setObjectName(QStringLiteral("rtvProGroup"));
    rtvProGroup->setAccessibleName(QStringLiteral("程序模块组和程序"));
    rtvProGroup->setHeaderHidden(true);
    rtvProGroup->viewport()->installEventFilter(this);
    lbRefreshUsers = link(QStringLiteral("[刷新树]"), QStringLiteral("lbRefreshUsers"), client());
    lbRefreshPrograms = link(QStringLiteral("[刷新树]"), QStringLiteral("lbRefreshPrograms"), client());
    connect(lbRefreshUsers, &QLabel::linkActivated, this, [this] { buildUserTree(); });
    connect(lbRefreshPrograms, &QLabel::linkActivated, this, [this] { buildProgramTree(); });

    ado_Qx = new RecordSet(ctx, this);
    ado_Qx->setObjectName(QStringLiteral("ado_Qx"));
    ado_Qx->setTable(QStringLiteral("USERAUTHORITY"));
    ado_Qx->addLookupField(QStringLiteral("ProgramName"), QStringLiteral("PROGRAMID"), QStringLiteral("PROGRAM"),
                           QStringLiteral("ID"), QStringLiteral("PROGRAM_NAME"), QStringLiteral("程序名称"));
    connect(ado_Qx, &RecordSet::reset, this, &TfmPermissions::buildPanels);

    sbRights = new QScrollArea(client());
    sbRights->setObjectName(QStringLiteral("sbRights"));
    sbRights->setWidgetResizable(true);
    auto *rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(2, 2, 2, 2);
    // This stretch stays the last item of the layout and keeps a few rows together at the top;
    // buildPanels inserts in front of it.
    m_rowsLayout->addStretch();
    sbRights->setWidget(rows);

    btnUserGroups = new QPushButton(QStringLiteral("用户组管理"), client());
    btnUserGroups->setObjectName(QStringLiteral("btnUserGroups"));
    btnProgramGroups = new QPushButton(QStringLiteral("程序组管理"), client());
    btnProgramGroups->setObjectName(QStringLiteral("btnProgramGroups"));
    connect(btnUserGroups, &QPushButton::clicked, this, [this] { TfmUserToGroup::openWindow(this->ctx(), this); });
    connect(btnProgramGroups, &QPushButton::clicked, this, [this] { TfmProToProGroup::openWindow(this->ctx(), this); });

    ppUser = new QMenu(this);
    ppUser->setObjectName(QStringLiteral("ppUser"));
    ppUser->addAction(QStringLiteral("为该组/用户生成【所有是】权限"), this, [this] { grantAllClicked(true); });
    ppUser->addAction(QStringLiteral("为该组/用户生成【所有否】权限"), this, [this] { grantAllClicked(false); });
    const char *const names[5] = {"查看", "添加", "修改", "删除", "打印"};
    for (int i = 0; i < 5; ++i) {
        ppUser->addSeparator();
        const Rights::Element r = kRights[i];
        const QString n = QString::fromUtf8(names[i]);
        ppUser->addAction(QStringLiteral("为该组/用户生成所有【%1是】权限").arg(n), this, [this, r] { grantRightClicked(r, true); });
        ppUser->addAction(QStringLiteral("为该组/用户生成所有【%1否】权限").arg(n), this, [this, r] { grantRightClicked(r, false); });
    }
    ppUser->addSeparator();
    ppUser->addAction(QStringLiteral("继承上级组权限"), this, &TfmPermissions::inheritClicked);
    rtvUserGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rtvUserGroup, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { ppUser->popup(rtvUserGroup->viewport()->mapToGlobal(p)); });

    auto column = [this](const QString &title, QLabel *refresh, QWidget *body) {
        auto *v = new QVBoxLayout;
        auto *head = new QHBoxLayout;
        head->addWidget(heading(title, client()));
        head->addStretch();
        if (refresh)
            head->addWidget(refresh);
        v->addLayout(head);
        v->addWidget(body, 1);
        return v;
    };
    auto *body = new QHBoxLayout;
    body->addLayout(column(QStringLiteral("①用户组"), lbRefreshUsers, rtvUserGroup), 2);
    body->addLayout(column(QStringLiteral("②程序组"), lbRefreshPrograms, rtvProGroup), 2);
    body->addLayout(column(QStringLiteral("③具体权限"), nullptr, sbRights), 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUserGroups);
    buttons->addWidget(btnProgramGroups);
    auto *lay = new QVBoxLayout(client());
    lay->addLayout(body, 1);
    lay->addLayout(buttons);
}

void TfmPermissions::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmPermissions>(ctx, owner);
}

// Starts with the rights rows of all subjects, as nothing is selected yet; the first press on a
// user or group narrows them.
void TfmPermissions::prepare()
{
    buildUserTree();
    buildProgramTree();
    openRows({QStringLiteral("SELECT * FROM USERAUTHORITY ORDER BY USERID, PROGRAMID"), {}});
}

// Forgets the last press before the tree is filled again, so no command works on a node that may
// be gone. After a refresh a user or group must be pressed again.
void TfmPermissions::buildUserTree()
{
    m_user.reset();
    runGuarded(ctx().prompter, [&] { GroupTree::fill(rtvUserGroup, UserGroups::userGroupTree(ctx().db)); });
}

void TfmPermissions::buildProgramTree()
{
    m_program.reset();
    runGuarded(ctx().prompter, [&] { GroupTree::fill(rtvProGroup, UserGroups::programGroupTree(ctx().db)); });
}

QTreeWidgetItem *TfmPermissions::userNode(const QString &name) const { return GroupTree::find(rtvUserGroup, name); }
QTreeWidgetItem *TfmPermissions::programNode(const QString &name) const { return GroupTree::find(rtvProGroup, name); }

// A top-level item keeps parent at -1, which inheritClicked tests; a null item gives no node.
std::optional<TfmPermissions::Node> TfmPermissions::nodeOf(const QTreeWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    Node n;
    n.id = GroupTree::idOf(item);
    n.group = GroupTree::isGroup(item);
    if (item->parent())
        n.parent = GroupTree::idOf(item->parent());
    return n;
}

// A member's id is used as it is, while a group's id goes through pseudoUserId, which can come
// back empty. Callers have to check for that before they query or write.
std::optional<qint64> TfmPermissions::subjectOf(const Node &node)
{
    return node.group ? UserGroups::pseudoUserId(node.id) : std::optional<qint64>(node.id);
}

std::optional<qint64> TfmPermissions::selectedSubject()
{
    if (!m_user) {
        ctx().prompter.MsgWarn(kChooseUser);
        return std::nullopt;
    }
    const std::optional<qint64> s = subjectOf(*m_user);
    if (!s)
        ctx().prompter.MsgWarn(kNoPseudoId);
    return s;
}

void TfmPermissions::openRows(const Permissions::RowsQuery &q)
{
    runGuarded(ctx().prompter, [&] {
        ado_Qx->setSql(q.sql, q.values);
        ado_Qx->open();
    });
}

// The program choice sets the filter: none gives the subject's rows for all programs, a group
// those for its member programs, a single program a list of one id. The outer guard is needed for
// programsOfGroup, which reads the database before openRows sets up its own guard.
void TfmPermissions::showRows(qint64 subject)
{
    runGuarded(ctx().prompter, [&] {
        if (!m_program)
            openRows(Permissions::rowsOf(subject));
        else if (m_program->group)
            openRows(Permissions::rowsOf(subject, Permissions::programsOfGroup(ctx().db, m_program->id)));
        else
            openRows(Permissions::rowsOf(subject, QList<qint64>{m_program->id}));
    });
}

// Pending box changes are stored first, because the new query replaces the rows they belong to. A
// press on empty space therefore still stores, but leaves the selection alone.
void TfmPermissions::pressUserNode(QTreeWidgetItem *item)
{
    storePending();
    if (!item)
        return;
    rtvUserGroup->setCurrentItem(item);
    m_user = nodeOf(item);
    if (const std::optional<qint64> subject = selectedSubject())
        showRows(*subject);
}

// Rows are always looked up for a subject, so without m_user the press only brings a warning and
// m_program stays as it was.
void TfmPermissions::pressProgramNode(QTreeWidgetItem *item)
{
    storePending();
    if (!m_user) {
        ctx().prompter.MsgWarn(kChooseUser);
        return;
    }
    if (!item)
        return;
    rtvProGroup->setCurrentItem(item);
    m_program = nodeOf(item);
    if (const std::optional<qint64> subject = selectedSubject())
        showRows(*subject);
}

bool TfmPermissions::eventFilter(QObject *watched, QEvent *event)
{
    // Also called as the application's filter while the window is still being built.
    if (event->type() == QEvent::MouseButtonPress && rtvUserGroup && rtvProGroup) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (watched == rtvUserGroup->viewport()) {
            pressUserNode(rtvUserGroup->itemAt(at));
            return false; // the tree still selects and expands as usual
        }
        if (watched == rtvProGroup->viewport()) {
            pressProgramNode(rtvProGroup->itemAt(at));
            return false;
        }
    }
    return TFormNoarMal::eventFilter(watched, event);
}

// Runs on each reset of ado_Qx. The old panels are deleted and built anew, so the row number
// captured in a panel's signal handlers matches its record in the current result.
void TfmPermissions::buildPanels()
{
    for (const RowPanel &p : m_panels)
        delete p.frame;
    m_panels.clear();
    QWidget *host = sbRights->widget();
    for (int row = 0; row < ado_Qx->rowCount(); ++row) {
        RowPanel p;
        auto *frame = new QFrame(host);
        frame->setObjectName(QStringLiteral("rightsRow%1").arg(row));
        frame->setFrameShape(QFrame::StyledPanel);
        p.frame = frame;
        auto *h = new QHBoxLayout(frame);
        h->setContentsMargins(6, 3, 6, 3);
        p.name = new QLabel(ado_Qx->value(row, QStringLiteral("ProgramName")).toString(), p.frame);
        p.name->setMinimumWidth(130);
        h->addWidget(p.name);
        for (int i = 0; i < 5; ++i) {
            p.checks[i] = new QCheckBox(QString::fromUtf8(kCaptions[i]), p.frame);
            const Rights::Element r = kRights[i];
            connect(p.checks[i], &QCheckBox::clicked, this, [this, row, r](bool on) { checkClicked(row, r, on); });
            h->addWidget(p.checks[i]);
        }
        h->addStretch();
        p.selectAll = link(QStringLiteral("全选"), QStringLiteral("lbSelectAll"), p.frame);
        p.clearAll = link(QStringLiteral("全清"), QStringLiteral("lbClearAll"), p.frame);
        connect(p.selectAll, &QLabel::linkActivated, this, [this, row] { setWholeRow(row, true); });
        connect(p.clearAll, &QLabel::linkActivated, this, [this, row] { setWholeRow(row, false); });
        h->addWidget(p.selectAll);
        h->addWidget(p.clearAll);
        // The place just before the closing stretch: with two panels and the stretch the count is
        // 3, so the third panel goes to index 2.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, p.frame);
        frame->show();
        // Must come before showRowValues, which ignores a row outside m_panels: for row 0 the list
        // would still have size 0 and the boxes would stay unchecked.
        m_panels << p;
        showRowValues(row);
    }
}

// setChecked does not emit clicked, so filling the boxes does not run checkClicked and starts no
// edit.
void TfmPermissions::showRowValues(int row)
{
    if (row < 0 || row >= m_panels.size())
        return;
    for (int i = 0; i < 5; ++i)
        m_panels[row].checks[i]->setChecked(ado_Qx->value(row, Permissions::column(kRights[i])).toBool());
}

// Also true when there was nothing to store, so callers can read false as a refusal. The row is
// noted before post and cancel, so that the panel belonging to the refused edit is the one
// restored.
bool TfmPermissions::storePending()
{
    if (!ado_Qx->isEditing())
        return true;
    const int row = ado_Qx->currentRow();
    if (runGuarded(ctx().prompter, false, [&] { return ado_Qx->post(); }))
        return true;
    // Refused: the boxes show the stored rights again.
    ado_Qx->cancel();
    showRowValues(row);
    return false;
}

// The box has already changed on screen when this runs, so a failed store or edit must put the old
// values back. Further clicks in the same row join the open edit and are posted together.
void TfmPermissions::checkClicked(int row, Rights::Element right, bool checked)
{
    if (row < 0 || row >= ado_Qx->rowCount())
        return;
    // With an open edit in row 2 and a click in row 5, row 2 is posted first. If that is refused,
    // row 5 gets its stored values back and does not become current.
    if (ado_Qx->currentRow() != row) {
        if (!storePending()) {
            showRowValues(row);
            return;
        }
        ado_Qx->setCurrentRow(row);
    }
    if (!ado_Qx->isEditing() && !ado_Qx->edit()) {
        showRowValues(row);
        return;
    }
    ado_Qx->setValue(Permissions::column(right), checked);
}

// An open edit, in whichever row, is stored first, and a refusal stops the command. The five
// values then share one edit and one post, and the last call shows the record's values whether the
// post succeeded or was cancelled.
void TfmPermissions::setWholeRow(int row, bool value)
{
    if (row < 0 || row >= ado_Qx->rowCount() || !storePending())
        return;
    ado_Qx->setCurrentRow(row);
    if (!ado_Qx->edit())
        return;
    for (Rights::Element r : kRights)
        ado_Qx->setValue(Permissions::column(r), value);
    storePending();
    showRowValues(row);
}

void TfmPermissions::grantAllClicked(bool value)
{
    grantToSelected([value](Database &db, qint64 subject, qint64 company) { Permissions::grantAll(db, subject, value, company); });
}

void TfmPermissions::grantRightClicked(Rights::Element right, bool value)
{
    grantToSelected([right, value](Database &db, qint64 subject, qint64 company) {
        Permissions::grantRight(db, subject, right, value, company);
    });
}

// Pending box changes are stored before the grant, so the grant overwrites them and not the other
// way round. A failed grant ends without the success message or a new query.
void TfmPermissions::grantToSelected(const std::function<void(Database &, qint64 subject, qint64 company)> &grant)
{
    storePending();
    const std::optional<qint64> subject = selectedSubject();
    if (!subject)
        return;
    // toLongLong() gives 0 when the company id is empty or not a number.
    if (!runGuarded(ctx().prompter, [&] { grant(ctx().db, *subject, ctx().login.CurrentCompanyID.toLongLong()); }))
        return;
    ctx().prompter.MsgWarn(kDone);
    // The same SQL and values run again, so the view keeps its filter and shows what the grant
    // wrote.
    openRows({ado_Qx->sql(), ado_Qx->sqlValues()});
}

// Replaces one member's rights with those of the group above. For user 42 under group 3,
// pseudoUserId(3) names the source and 42 the target. A group node is turned away, and the user
// must confirm before anything is written, apart from a pending box change, which is stored first.
void TfmPermissions::inheritClicked()
{
    storePending();
    if (!m_user) {
        ctx().prompter.MsgWarn(kChooseUser);
        return;
    }
    if (m_user->group || m_user->parent < 0) {
        ctx().prompter.MsgWarn(kGroupNode);
        return;
    }
    if (ctx().prompter.MsgAskOKCancel(kAskInherit) != PromptButton::Ok)
        return;
    const std::optional<qint64> group = UserGroups::pseudoUserId(m_user->parent);
    if (!group) {
        ctx().prompter.MsgWarn(kNoPseudoId);
        return;
    }
    if (!runGuarded(ctx().prompter, [&] { Permissions::inherit(ctx().db, m_user->id, *group); }))
        return;
    ctx().prompter.MsgWarn(kInherited);
    openRows({ado_Qx->sql(), ado_Qx->sqlValues()});
}

void TfmPermissions::reject()
{
    // A check-box change is kept when the window closes, as when the selection moves.
    storePending();
    TFormNoarMal::reject();
}
