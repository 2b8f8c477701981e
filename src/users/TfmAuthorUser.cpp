/*
 * Edits one user's rights on programs, chosen by a list and a grid. A change of either selection
 * runs showSingle, which first stores ticks still unsaved for the pair shown before, then reads
 * the new pair and fills the boxes. m_shownUser and m_shownProgram name the pair the boxes belong
 * to, m_stored holds what the store had, and m_hasRow tells whether there is a row to edit. The
 * save button is enabled while the boxes differ from m_stored. The batch and one-time buttons
 * write for the programs of the grid and then call showSingle again.
 */
#include "users/TfmAuthorUser.h"

#include "common/StoreGuard.h"
#include "users/UserAccounts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmAuthorUser::TfmAuthorUser(AppContext &ctx, QWidget *owner) : TfmBase(ctx, owner)
{
    setWindowTitle(kTitle);
    resize(820, 520);

    lbUsers = new QListWidget(this);
    lbUsers->setObjectName(QStringLiteral("lbUsers"));
    lbUsers->setAccessibleName(QStringLiteral("选择用户"));
    qyProgram = new RecordSet(ctx, this);
    qyProgram->setObjectName(QStringLiteral("qyProgram"));
    qyProgram->setSql(QStringLiteral("select * from PROGRAM order by ID"));
    cxPrograms = new GridView(this);
    cxPrograms->setObjectName(QStringLiteral("cxPrograms"));
    cxPrograms->setRecordSet(qyProgram);
    cxPrograms->setColumns({GridColumn(QStringLiteral("PROGRAM_NAME"), QStringLiteral("程序名称")).wide(180)});

    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        return b;
    };
    btnRun = button(QStringLiteral("运行"), "btnRun");
    btnAppend = button(QStringLiteral("添加"), "btnAppend");
    btnEdit = button(QStringLiteral("修改"), "btnEdit");
    btnDel = button(QStringLiteral("删除"), "btnDel");
    btnReport = button(QStringLiteral("报表"), "btnReport");
    btnGrantOnce = button(QStringLiteral("一次性赋权"), "btnGrantOnce");
    btnSave = button(QStringLiteral("保存"), "btnSave");
    auto check = [this](const QString &caption, const char *name) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        // Recomputed on each toggle, so ticking a box and clearing it again disables the button.
        connect(c, &QCheckBox::toggled, this, [this] { btnSave->setEnabled(m_hasRow && shownFive() != m_stored); });
        return c;
    };
    cbAppend = check(QStringLiteral("添加"), "cbAppend");
    cbEdit = check(QStringLiteral("修改"), "cbEdit");
    cbDel = check(QStringLiteral("删除"), "cbDel");
    cbRun = check(QStringLiteral("运行"), "cbRun");
    cbReport = check(QStringLiteral("报表"), "cbReport");
    lbNoRow = new QLabel(kNoRowHint, this);
    lbNoRow->setObjectName(QStringLiteral("lbNoRow"));
    lbNoRow->setStyleSheet(QStringLiteral("color: #a33;"));

    // "设置权限"
    auto *setBox = new QGroupBox(QStringLiteral("设置权限"), this);
    auto *setLay = new QVBoxLayout(setBox);
    auto *note = new QLabel(QStringLiteral("说明:\n一次性给当前用户对所有程序的[运行|添加|修改|删除|报表的]操作权限!"), setBox);
    note->setWordWrap(true);
    setLay->addWidget(note);
    auto *batchBox = new QGroupBox(QStringLiteral("批量修改权限"), setBox);
    auto *batchLay = new QHBoxLayout(batchBox);
    for (QPushButton *b : {btnRun, btnAppend, btnEdit, btnDel, btnReport})
        batchLay->addWidget(b);
    setLay->addWidget(batchBox);
    setLay->addWidget(btnGrantOnce, 0, Qt::AlignLeft);

    // "单项权限设置"
    auto *singleBox = new QGroupBox(QStringLiteral("单项权限设置"), this);
    auto *singleLay = new QVBoxLayout(singleBox);
    singleLay->addWidget(new QLabel(QStringLiteral("说明: \n对单个程序的详细授权!"), singleBox));
    auto *checks = new QHBoxLayout;
    for (QCheckBox *c : {cbAppend, cbEdit, cbDel, cbRun, cbReport})
        checks->addWidget(c);
    singleLay->addLayout(checks);
    singleLay->addWidget(btnSave, 0, Qt::AlignRight);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("选择用户"), this));
    left->addWidget(lbUsers, 1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("选择模块"), this));
    middle->addWidget(cxPrograms, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(setBox);
    right->addWidget(singleBox);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(middle, 3);
    body->addLayout(right, 4);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(body, 1);
    lay->addWidget(lbNoRow);

    connect(lbUsers, &QListWidget::currentRowChanged, this, &TfmAuthorUser::showSingle);
    connect(qyProgram, &RecordSet::currentRowChanged, this, &TfmAuthorUser::showSingle);
    connect(btnSave, &QPushButton::clicked, this, &TfmAuthorUser::saveSingle);
    connect(btnRun, &QPushButton::clicked, this, [this] { batchClicked(Rights::Run); });
    connect(btnAppend, &QPushButton::clicked, this, [this] { batchClicked(Rights::Append); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { batchClicked(Rights::Edit); });
    connect(btnDel, &QPushButton::clicked, this, [this] { batchClicked(Rights::Delete); });
    connect(btnReport, &QPushButton::clicked, this, [this] { batchClicked(Rights::Print); });
    connect(btnGrantOnce, &QPushButton::clicked, this, &TfmAuthorUser::grantOnceClicked);
    // Comes last because it touches the boxes, the hint, the list and the record set.
    setSingleEnabled(false);
}

void TfmAuthorUser::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmAuthorUser>(ctx, owner);
}

void TfmAuthorUser::prepare()
{
    for (const UserGroups::Member &u : UserAccounts::users(ctx().db)) {
        auto *item = new QListWidgetItem(u.name, lbUsers);
        item->setData(Qt::UserRole, u.id);
    }
    qyProgram->open();
    if (lbUsers->count() > 0)
        lbUsers->setCurrentRow(0);
    // Without users nothing above selects a list row, and the boxes must still be cleared and
    // disabled.
    showSingle();
}

void TfmAuthorUser::showEvent(QShowEvent *event)
{
    TfmBase::showEvent(event);
    lbUsers->setFocus();
}

qint64 TfmAuthorUser::userId() const
{
    const QListWidgetItem *item = lbUsers->currentItem();
    return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

qint64 TfmAuthorUser::programId() const
{
    // -1 stands for no selection, and callers test for values below 0.
    return qyProgram->currentRow() >= 0 ? qyProgram->currentId() : -1;
}

QList<qint64> TfmAuthorUser::gridPrograms() const
{
    QList<qint64> out;
    // Taken from the loaded rows and not from a new query, so the batch commands cover the
    // programs the grid was filled with.
    for (int r = 0; r < qyProgram->rowCount(); ++r)
        out << qyProgram->value(r, QStringLiteral("ID")).toLongLong();
    return out;
}

Rights::Five TfmAuthorUser::shownFive() const
{
    // Order must follow Rights::Five, not the order of the boxes on screen, which starts with
    // cbAppend.
    return {cbRun->isChecked(), cbAppend->isChecked(), cbEdit->isChecked(), cbDel->isChecked(), cbReport->isChecked()};
}

void TfmAuthorUser::setSingleEnabled(bool enabled)
{
    for (QCheckBox *c : {cbAppend, cbEdit, cbDel, cbRun, cbReport})
        c->setEnabled(enabled);
    // The hint shows only when both a user and a program are chosen and the boxes are off; with
    // nothing chosen there is no row to miss.
    lbNoRow->setVisible(!enabled && userId() >= 0 && programId() >= 0);
}

void TfmAuthorUser::showSingle()
{
    // A change not yet saved is kept before another user or program is shown.
    if (m_hasRow && btnSave->isEnabled() && (m_shownUser != userId() || m_shownProgram != programId())) {
        runGuarded(ctx().prompter, [&] {
            Permissions::setFive(ctx().db, m_shownUser, m_shownProgram, shownFive());
        });
    }
    // Must come after the write above, which needs the old pair.
    m_shownUser = userId();
    m_shownProgram = programId();
    // Cleared before reading, so rights of the former pair cannot remain when the read fails.
    m_hasRow = false;
    m_stored = {};
    runGuarded(ctx().prompter, [&] {
        if (m_shownUser >= 0 && m_shownProgram >= 0) {
            m_hasRow = Permissions::hasRow(ctx().db, m_shownUser, m_shownProgram);
            m_stored = Permissions::rightsOf(ctx().db, m_shownUser, m_shownProgram);
        }
    });
    // Rows are only ever made by the one-time grant: without one the boxes rest.
    const Rights::Five f = m_stored;
    // setChecked fires the toggle handler, which compares half-filled boxes with m_stored and may
    // enable the save button; the last line of this method turns it off again.
    cbRun->setChecked(f.run);
    cbAppend->setChecked(f.append);
    cbEdit->setChecked(f.edit);
    cbDel->setChecked(f.del);
    cbReport->setChecked(f.print);
    setSingleEnabled(m_hasRow);
    btnSave->setEnabled(false);
}

bool TfmAuthorUser::saveSingle()
{
    if (!m_hasRow)
        return false;
    // Writes to the shown pair; false also comes back when the row has gone since, as setFive then
    // updates nothing. m_stored changes only after success, so after a failure the ticks still
    // count as unsaved.
    if (!runGuarded(ctx().prompter, false,
                    [&] { return Permissions::setFive(ctx().db, m_shownUser, m_shownProgram, shownFive()); }))
        return false;
    m_stored = shownFive();
    btnSave->setEnabled(false);
    return true;
}

void TfmAuthorUser::batchClicked(Rights::Element right)
{
    const std::optional<bool> v = Permissions::parseYesNo(ctx().prompter.InputText(kInputTitle, kInputPrompt));
    if (!v)
        return;
    if (userId() < 0 || programId() < 0) {
        ctx().prompter.ShowMessage(kNoRowForModule);
        return;
    }
    // Pending ticks go to the store first, so the batch value is written over them and not the
    // other way round.
    saveSingle();
    bool changed = false;
    if (!runGuarded(ctx().prompter, [&] {
        // setRightWhereRows gives false when the selected program has no row, even if others have
        // one.
        changed = Permissions::setRightWhereRows(ctx().db, userId(), programId(), gridPrograms(), right, *v);
    }))
        return;
    // Success is said only when something was stored.
    ctx().prompter.ShowMessage(changed ? kChanged : kNoRowForModule);
    m_shownProgram = -1;
    showSingle();
}

void TfmAuthorUser::grantOnceClicked()
{
    if (userId() < 0)
        return;
    if (ctx().prompter.MsgAskOKCancel(kAskGrantOnce, QStringLiteral("操作提示")) != PromptButton::Ok)
        return;
    const std::optional<bool> v = Permissions::parseYesNo(ctx().prompter.InputText(kInputTitle, kInputPrompt));
    if (!v)
        return;
    if (!runGuarded(ctx().prompter, [&] {
        // The selected program need not have a row; missing rows are made here for the current
        // company.
        Permissions::grantOnce(ctx().db, userId(), gridPrograms(), *v, ctx().login.CurrentCompanyID.toLongLong());
    }))
        return;
    ctx().prompter.ShowMessage(kGranted);
    m_shownProgram = -1;
    // With no row assumed, showSingle skips its write of unsaved ticks, so they are dropped and
    // the granted rights are shown.
    m_hasRow = false;
    showSingle();
}
