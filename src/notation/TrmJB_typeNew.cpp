/*
 * Edits a tree of categories and, for a category below the top level, one stored row of phrase
 * lists shown in text boxes keyed by column name. selectCategory() notes the id and whether a row
 * exists, showRow() loads or blanks the boxes, and save() writes them back. These steps share
 * m_categoryId, m_hasRow and m_dirty. Refilling the tree destroys its items, so methods find the
 * current one again by id through nodeOf(). Adding and renaming categories runs through a panel
 * that openPanel() fills and panelSave() commits.
 */
#include "notation/TrmJB_typeNew.h"

#include "access/Authority.h"
#include "common/FloatingPanel.h"
#include "common/WindowRoutines.h"
#include "common/StoreGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <functional>

namespace {

using Boxes = QList<QPair<QString, QString>>; // label, column

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Builds all widgets before the closing showRow(), which touches every box and the three buttons.
// With no category chosen yet (id -1, no row), that call leaves the boxes blank and read-only and
// btnAddData, btnSave and btnCancel disabled.
TrmJB_typeNew::TrmJB_typeNew(AppContext &ctx, QWidget *owner) : TFormNoarMal(ctx, owner), m_sets(ctx.db)
{
    setWindowTitle(kTitle);
    resize(888, 562);
    QWidget *c = client();

    // Left: the categories.
    auto *left = new QWidget(c);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto *treeTitle = new QLabel(QStringLiteral("疾病分类"), left);
    treeTitle->setStyleSheet(QStringLiteral("font-weight: bold; color: #3d5f93; padding: 2px;"));
    tvJB = Named(new QTreeWidget(left), QStringLiteral("tvJB"), QStringLiteral("疾病分类"));
    tvJB->setHeaderHidden(true);
    tvJB->setContextMenuPolicy(Qt::CustomContextMenu);
    ll->addWidget(treeTitle);
    ll->addWidget(tvJB, 1);

    // Right: the phrase lists.
    pcPages = Named(new QTabWidget(c), QStringLiteral("pcPages"));
    pcPages->setUsesScrollButtons(false);
    // The second string of each pair is the key under which showRow() looks a value up and save()
    // hands it back, so it must match the stored column exactly. The first string is only the
    // visible label and may be reworded freely.
    pcPages->addTab(makePage({{s("陈述位置:"), s("患者主述_部位")}, {s("问题性质:"), s("患者主述_性质")},
                              {s("时间段:"), s("患者主述_时间")}, {s("其他信息:"), s("患者主述_其它")}}),
                    QStringLiteral(" 患者陈述 "));
    pcPages->addTab(makePage({{s("检查位置:"), s("检查_部位")}, {s("检查症状:"), s("检查_症状")},
                              {s("相关疗法:"), s("检查_诊法")}, {s("症状程度:"), s("检查_程度")}}),
                    QStringLiteral(" 医生检查 "));
    pcPages->addTab(makePage({{s("诊断结果1:"), s("诊断_内容")}, {s("诊断结果2:"), s("诊断_内容2")}}),
                    QStringLiteral(" 医生诊断 "));
    pcPages->addTab(makePage({{s("备牙:"), s("治疗_备牙")}, {s("药物:"), s("治疗_药物")}, {s("充填:"), s("治疗_充填")},
                              {s("其他:"), s("治疗_其它")}}),
                    QStringLiteral("  治 疗  "));
    pcPages->addTab(makePage({{s("嘱咐内容:"), s("医嘱内容")}}), QStringLiteral(" 医生嘱咐 "));
    pcPages->addTab(makePage({{s("治疗计划_1:"), s("治疗计划_1")}, {s("治疗计划_2:"), s("治疗计划_2")},
                              {s("治疗计划_3:"), s("治疗计划_3")}, {s("治疗计划_4:"), s("治疗计划_4")}}),
                    QStringLiteral(" 治疗计划 "));
    pcPages->addTab(makePage({{s("X光1:"), s("X光_1")}, {s("X光2:"), s("X光_2")}, {s("X光3:"), s("X光_3")},
                              {s("X光_4:"), s("X光_4")}}),
                    QStringLiteral(" X光相关 "));

    auto button = [c](const QString &caption, const QString &name) {
        auto *b = Named(new QPushButton(caption, c), name, caption);
        // In a dialog, Enter in a one-line field can press an auto-default button; switching this
        // off keeps Enter in edtName from setting off one of these.
        b->setAutoDefault(false);
        return b;
    };
    btnAddData = button(QStringLiteral("添加数据"), QStringLiteral("btnAddData"));
    btnSave = button(QStringLiteral("保存"), QStringLiteral("btnSave"));
    btnCancel = button(QStringLiteral("取消"), QStringLiteral("btnCancel"));
    lblWarn = Named(new QLabel(kNoData, c), QStringLiteral("lblWarn"));
    lblWarn->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    lblWarn->hide();
    auto *bar = new QHBoxLayout;
    bar->addWidget(lblWarn);
    bar->addStretch(1);
    bar->addWidget(btnAddData);
    bar->addWidget(btnSave);
    bar->addWidget(btnCancel);

    auto *right = new QWidget(c);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(pcPages, 1);
    rl->addLayout(bar);

    auto *split = new QSplitter(c);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 660});
    auto *lay = new QVBoxLayout(c);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(split);

    // The warning blinks by changing colour, so the row does not jump.
    m_blink = new QTimer(this);
    m_blink->setInterval(600);
    connect(m_blink, &QTimer::timeout, this, [this] {
        // The "dim" property tells whether the pale colour is showing. It is unset at first and
        // reads as false, so the first tick turns the red text pale and the next one turns it red
        // again.
        const bool on = lblWarn->property("dim").toBool();
        lblWarn->setProperty("dim", !on);
        lblWarn->setStyleSheet(on ? QStringLiteral("color: #c0392b; font-weight: bold;")
                                  : QStringLiteral("color: #f0c4be; font-weight: bold;"));
    });

    // Category commands and their editor panel.
    pmTree = new QMenu(this);
    actAddTop = pmTree->addAction(QStringLiteral("添加顶级&T"));
    actAddChild = pmTree->addAction(QStringLiteral("添加下级&X"));
    actRename = pmTree->addAction(QStringLiteral("修改名称&W"));
    pmTree->addSeparator();
    actDelete = pmTree->addAction(QStringLiteral("删除该级&D"));

    // While the panel is open this widget lies over the whole window and takes the mouse clicks,
    // so the category cannot be changed under the panel by clicking the tree. Having no background
    // of its own, it leaves the window visible.
    pnlCover = new QWidget(this);
    pnlCover->setObjectName(QStringLiteral("pnlCover"));
    pnlCover->setAttribute(Qt::WA_NoSystemBackground);
    pnlCover->hide();
    pnlEdit = new FloatingPanel(QStringLiteral("类别编辑"), this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    edtParentName = Named(new QLineEdit(pnlEdit), QStringLiteral("edtParentName"), QStringLiteral("上级编号"));
    edtParentName->setReadOnly(true);
    edtParentId = Named(new QLineEdit(pnlEdit), QStringLiteral("edtParentId"), QStringLiteral("上级编号"));
    edtParentId->setReadOnly(true);
    edtParentId->setMaximumWidth(60);
    edtName = Named(new QLineEdit(pnlEdit), QStringLiteral("edtName"), QStringLiteral("类别名称"));
    edtName->setMaxLength(20);
    btnPanelSave = Named(new QPushButton(QStringLiteral("保存"), pnlEdit), QStringLiteral("btnPanelSave"));
    btnPanelCancel = Named(new QPushButton(QStringLiteral("取消"), pnlEdit), QStringLiteral("btnPanelCancel"));
    btnPanelSave->setAutoDefault(false);
    btnPanelCancel->setAutoDefault(false);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("上级编号"), pnlEdit), 0, 0);
    form->addWidget(edtParentName, 0, 1);
    form->addWidget(edtParentId, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("类别名称      "), pnlEdit), 1, 0);
    form->addWidget(edtName, 1, 1, 1, 2);
    auto *pb = new QHBoxLayout;
    pb->addStretch(1);
    pb->addWidget(btnPanelSave);
    pb->addWidget(btnPanelCancel);
    pnlEdit->body()->addLayout(form);
    pnlEdit->body()->addLayout(pb);
    pnlEdit->setFixedWidth(320);
    pnlEdit->hide();

    connect(tvJB, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = tvJB->itemAt(pos);
        if (item && item != tvJB->currentItem())
            selectCategory(item);
        // selectCategory() may have been refused because of unsaved phrases, leaving another item
        // current. The commands act on m_categoryId, not on the clicked item, so they are enabled
        // only when the two agree. Adding a top-level category needs no item and stays available.
        const bool onNode = item && tvJB->currentItem() == item;
        actAddChild->setEnabled(onNode);
        actRename->setEnabled(onNode);
        actDelete->setEnabled(onNode);
        pmTree->popup(tvJB->viewport()->mapToGlobal(pos));
    });
    // Clicks and keyboard moves in the tree both arrive here. A change to the category already
    // loaded is ignored, as is a change to no item.
    connect(tvJB, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item && item->data(0, Qt::UserRole).toLongLong() != m_categoryId)
            selectCategory(item);
    });
    connect(actAddTop, &QAction::triggered, this, [this] { openPanel(PanelMode::AddTop); });
    connect(actAddChild, &QAction::triggered, this, [this] { openPanel(PanelMode::AddChild); });
    connect(actRename, &QAction::triggered, this, [this] { openPanel(PanelMode::Rename); });
    connect(actDelete, &QAction::triggered, this, &TrmJB_typeNew::deleteSelected);
    connect(btnPanelSave, &QPushButton::clicked, this, &TrmJB_typeNew::panelSave);
    connect(btnPanelCancel, &QPushButton::clicked, this, &TrmJB_typeNew::closePanel);
    connect(pnlEdit->closeButton(), &QAbstractButton::clicked, this, &TrmJB_typeNew::closePanel);
    connect(btnAddData, &QPushButton::clicked, this, &TrmJB_typeNew::addData);
    connect(btnSave, &QPushButton::clicked, this, &TrmJB_typeNew::save);
    connect(btnCancel, &QPushButton::clicked, this, &TrmJB_typeNew::cancel);

    showRow();
}

QWidget *TrmJB_typeNew::makePage(const Boxes &boxes)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(6);
    // A single box fills its page; otherwise boxes run row by row in two columns, so four of them
    // land at (0,0), (0,1), (1,0) and (1,1).
    const int cols = boxes.size() == 1 ? 1 : 2;
    for (int i = 0; i < boxes.size(); ++i) {
        const auto &[label, column] = boxes.at(i);
        auto *box = new QWidget(page);
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(2);
        auto *memo = Named(new QPlainTextEdit(box), column, label);
        memo->setPlaceholderText(QStringLiteral("每行一条"));
        bl->addWidget(new QLabel(label, box));
        bl->addWidget(memo, 1);
        grid->addWidget(box, i / cols, i % cols);
        // All pages share this one hash, so a column may appear on one page only: a second box
        // with the same key would replace the first for loading and saving.
        memos.insert(column, memo);
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            // setPlainText() emits textChanged as typing does; without this test, loading a row
            // would mark it as edited.
            if (!m_loading)
                setDirty(true);
        });
    }
    return page;
}

void TrmJB_typeNew::openWindow(AppContext &ctx, QWidget *owner)
{
    // The window title doubles as the name passed to the permission check, so changing kTitle
    // changes what is checked.
    if (!NamedCheck(ctx, kTitle))
        return;
    TfmBase::openModal<TrmJB_typeNew>(ctx, owner);
}

// Replaces the whole content of the tree and keeps the order of the given lists. Every earlier
// item is destroyed, so item pointers held from before the call are no longer valid.
void TrmJB_typeNew::FillPhraseTree(QTreeWidget *tree, const QList<PhraseSets::Node> &nodes)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    QStyle *st = tree->style();
    const QIcon top = st->standardIcon(QStyle::SP_DirIcon);
    QIcon deeper = st->standardIcon(QStyle::SP_FileIcon);
    // A std::function rather than a plain lambda, because the body has to call itself by name for
    // the children. A null parent marks the top level, which also decides the icon.
    std::function<void(QTreeWidgetItem *, const QList<PhraseSets::Node> &)> add =
        [&](QTreeWidgetItem *parent, const QList<PhraseSets::Node> &list) {
            for (const PhraseSets::Node &n : list) {
                auto *item = new QTreeWidgetItem(QStringList{n.name});
                item->setData(0, Qt::UserRole, n.id);
                item->setIcon(0, parent ? deeper : top);
                if (parent)
                    parent->addChild(item);
                else
                    tree->addTopLevelItem(item);
                add(item, n.children);
            }
        };
    add(nullptr, nodes);
    tree->setUpdatesEnabled(true);
}

void TrmJB_typeNew::prepare()
{
    fillTree();
    pcPages->setCurrentIndex(0);
}

void TrmJB_typeNew::fillTree()
{
    // Clearing the tree and setting the current item would emit currentItemChanged, and the
    // handler could then switch category or ask about unsaved text. With signals blocked, the
    // boxes and m_dirty stay as they were.
    const QSignalBlocker block(tvJB);
    FillPhraseTree(tvJB, m_sets.tree());
    if (QTreeWidgetItem *item = nodeOf(m_categoryId)) {
        // The new items start collapsed, so the ancestors of the current category are opened to
        // bring it into view; other branches lose their expanded state.
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tvJB->setCurrentItem(item);
    }
}

// Walks the whole tree, whatever the depth, and returns null when no item carries the id, as with
// -1 when nothing is selected.
QTreeWidgetItem *TrmJB_typeNew::nodeOf(qint64 id) const
{
    for (QTreeWidgetItemIterator it(tvJB); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == id)
            return *it;
    return nullptr;
}

bool TrmJB_typeNew::mayLeave()
{
    // The user is asked only when something is unsaved. Agreeing does not clear m_dirty; that
    // happens when the caller goes on to showRow().
    return !m_dirty || ctx().prompter.MsgAskOKCancel(kUnsaved) == PromptButton::Ok;
}

// Makes the item current and loads its phrases, unless the user chooses to keep unsaved ones. It
// serves both the tree's own signal, where the current item has already moved, and direct calls,
// where it has not.
void TrmJB_typeNew::selectCategory(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    if (id != m_categoryId && !mayLeave()) {
        const QSignalBlocker block(tvJB);
        // The tree may already highlight the new item, so the highlight goes back to the category
        // whose text is still in the boxes.
        tvJB->setCurrentItem(nodeOf(m_categoryId));
        return;
    }
    {
        const QSignalBlocker block(tvJB);
        tvJB->setCurrentItem(item);
    }
    m_categoryId = id;
    // Cleared before the lookup, so a failed lookup counts as no row and the previous category's
    // answer cannot linger.
    m_hasRow = false;
    if (item->parent()) {
        runGuarded(ctx().prompter, [&] { m_hasRow = m_sets.rowOf(id).has_value(); });
        lblWarn->setVisible(!m_hasRow);
        btnAddData->setEnabled(!m_hasRow);
    } else {
        // Phrases belong to the categories below the top level.
        lblWarn->hide();
        btnAddData->setEnabled(false);
    }
    // isHidden() reports the label's own hide or show setting. isVisible() would also be false
    // while the window itself is not on screen, and the timer would then not start.
    if (lblWarn->isHidden())
        m_blink->stop();
    else
        m_blink->start();
    showRow();
}

// Brings the boxes in line with the store and drops whatever was typed. Without a row, or when
// loading fails, the map stays empty, so each box becomes blank and read-only. A column absent
// from the loaded map also shows as blank.
void TrmJB_typeNew::showRow()
{
    QVariantMap values;
    if (m_hasRow) {
        try {
            values = m_sets.load(m_categoryId);
        } catch (const DbError &e) {
            ctx().prompter.ShowError(e.message());
            m_hasRow = false;
        }
    }
    m_loading = true;
    for (auto it = memos.cbegin(); it != memos.cend(); ++it) {
        it.value()->setPlainText(values.value(it.key()).toString());
        it.value()->setReadOnly(!m_hasRow);
    }
    m_loading = false;
    if (!m_hasRow)
        btnAddData->setEnabled(btnAddData->isEnabled() && m_categoryId > 0);
    // Comes last, once the boxes match what was loaded, so saving and cancelling are offered again
    // only after a new edit.
    setDirty(false);
}

void TrmJB_typeNew::setDirty(bool dirty)
{
    m_dirty = dirty;
    btnSave->setEnabled(dirty);
    btnCancel->setEnabled(dirty);
}

// Creates the row for the current category, if it lies below the top level, and then opens the
// boxes for typing.
void TrmJB_typeNew::addData()
{
    QTreeWidgetItem *item = nodeOf(m_categoryId);
    if (!item || !item->parent())
        return;
    if (!runGuarded(ctx().prompter, [&] {
        m_sets.addRow(m_categoryId); // nothing when the row is there already
        // Reached only if addRow() did not throw, so a failure leaves the warning and the button
        // in place for another try.
        m_hasRow = true;
    }))
        return;
    lblWarn->hide();
    m_blink->stop();
    btnAddData->setEnabled(false);
    // Reads the row back instead of assuming it is empty, since it may have existed before and
    // hold phrases.
    showRow();
}

void TrmJB_typeNew::save()
{
    if (!m_dirty || !m_hasRow)
        return;
    QVariantMap values;
    // Every box is handed over, not just the edited ones, so a box the user emptied is passed on
    // as an empty text.
    for (auto it = memos.cbegin(); it != memos.cend(); ++it)
        values.insert(it.key(), it.value()->toPlainText());
    // On failure m_dirty stays set and the text stays in the boxes, so the user can save again.
    if (!runGuarded(ctx().prompter, [&] { m_sets.save(m_categoryId, values); }))
        return;
    setDirty(false);
    ctx().prompter.MsgWarn(QStringLiteral("保存成功!"));
}

// Goes back to the stored phrases by loading them again, without asking first.
void TrmJB_typeNew::cancel() { showRow(); }

// Prepares the panel for one of three tasks. m_panelId is the parent to add under (0 for the top
// level) when adding, but the category itself when renaming. Renaming category 12 under 5
// therefore shows 5 in edtParentId while m_panelId is 12.
void TrmJB_typeNew::openPanel(PanelMode mode)
{
    QTreeWidgetItem *item = nodeOf(m_categoryId);
    // Only adding at the top level works without a current category; the other two modes read from
    // the item below.
    if (mode != PanelMode::AddTop && !item)
        return;
    m_mode = mode;
    edtName->clear();
    if (mode == PanelMode::AddTop) {
        m_panelId = 0;
        edtParentName->setText(QStringLiteral("顶级"));
        edtParentId->setText(QStringLiteral("0"));
    } else if (mode == PanelMode::AddChild) {
        m_panelId = m_categoryId;
        edtParentName->setText(item->text(0));
        edtParentId->setText(QString::number(m_categoryId));
    } else {
        m_panelId = m_categoryId;
        QTreeWidgetItem *parent = item->parent();
        edtParentName->setText(parent ? parent->text(0) : QStringLiteral("顶级"));
        edtParentId->setText(parent ? parent->data(0, Qt::UserRole).toString() : QStringLiteral("0"));
        edtName->setText(item->text(0));
    }
    // The size is taken at each opening because the window may have been resized since. The cover
    // is raised first and the panel after it, otherwise the cover would block the panel too.
    pnlCover->setGeometry(rect());
    pnlCover->show();
    pnlCover->raise();
    pnlEdit->popUp(rect(), Qt::AlignCenter);
    pnlEdit->raise();
    edtName->setFocus();
}

void TrmJB_typeNew::closePanel()
{
    pnlEdit->hide();
    pnlCover->hide();
}

void TrmJB_typeNew::panelSave()
{
    // Trimming comes before the test, so a name of blanks alone is rejected and stored names carry
    // no outer spaces.
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        ctx().prompter.MsgWarn(QStringLiteral("类别名称不能为空!"));
        return;
    }
    const bool adding = m_mode != PanelMode::Rename;
    QString failure;
    qint64 newId = 0;
    // The error is caught here rather than through runGuarded() so that the message can say
    // whether adding or renaming failed. The panel then stays open with the typed name.
    try {
        if (adding)
            newId = m_sets.addCategory(m_panelId, name);
        else
            m_sets.renameCategory(m_panelId, name);
    } catch (const DbError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        ctx().prompter.MsgWarn((adding ? QStringLiteral("数据添加出现问题") : QStringLiteral("数据修改出现问题!")) + u'\n'
                               + failure);
        return;
    }
    // Rebuilds the tree from the store but leaves the boxes alone, so unsaved phrases survive a
    // category being added or renamed.
    fillTree();
    if (adding)
        if (QTreeWidgetItem *item = nodeOf(newId))
            for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
                p->setExpanded(true);
    closePanel();
    ctx().prompter.MsgWarn(QStringLiteral("  操作成功!   "));
}

// Removes the current category after a confirmation. The store decides whether it may go: if it is
// in use or has children, a message is shown and nothing changes here.
void TrmJB_typeNew::deleteSelected()
{
    QTreeWidgetItem *item = nodeOf(m_categoryId);
    if (!item)
        return;
    if (ctx().prompter.MsgAskOKCancel(QStringLiteral("确定要删除该项吗?"), QStringLiteral("删除提示")) != PromptButton::Ok)
        return;
    PhraseSets::DeleteResult r;
    // r has a meaning only after a successful call, so a failure returns before it is read.
    if (!runGuarded(ctx().prompter, [&] { r = m_sets.deleteCategory(m_categoryId); }))
        return;
    if (r == PhraseSets::DeleteResult::InUse) {
        ctx().prompter.MsgWarn(PhraseSets::kInUse);
        return;
    }
    if (r == PhraseSets::DeleteResult::HasChildren) {
        ctx().prompter.MsgWarn(PhraseSets::kHasChildren);
        return;
    }
    {
        // Deleting the current item makes the tree pick another one and announce it, which would
        // start selectCategory() while m_categoryId still names the deleted category. Signals are
        // blocked for that reason, and the tree's replacement is then deselected.
        const QSignalBlocker block(tvJB);
        delete item;
        tvJB->setCurrentItem(nullptr);
    }
    // Back to the state with no category, so showRow() blanks and locks the boxes. Unsaved phrases
    // of the deleted category go with it, without a further question.
    m_categoryId = -1;
    m_hasRow = false;
    lblWarn->hide();
    m_blink->stop();
    btnAddData->setEnabled(false);
    showRow();
    ctx().prompter.MsgWarn(PhraseSets::kDeleted);
}

bool TrmJB_typeNew::previewKey(QKeyEvent *)
{
    // No keys of its own: Enter makes new lines in the phrase boxes.
    return false;
}

// Escape in a dialog ends up here. An open panel is closed first and the window stays; with no
// panel open, the window closes once unsaved phrases may be dropped.
void TrmJB_typeNew::reject()
{
    if (!pnlEdit->isHidden()) {
        closePanel();
        return;
    }
    if (!mayLeave())
        return;
    TFormNoarMal::reject();
}
