/*
 * Builds the term window and keeps its category tree, term grid and edit row in step. A click on a
 * category stores its id and reopens the record set with that category's terms; the record set's
 * signals then refresh the buttons and the category boxes. Category commands work on the
 * right-clicked node, write through the dictionary and then update the tree and the cached
 * category list. Node pointers last only until the tree is refilled, while the selected category
 * is kept as an id and can be looked up again.
 */
#include "notation/TfmZySy.h"

#include "common/FloatingPanel.h"
#include "common/WindowRoutines.h"
#include "framework/FieldBinder.h"
#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "common/StoreGuard.h"

#include <QAbstractItemDelegate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
const QString kTerm = QStringLiteral("type_Description");
const QString kTypeId = QStringLiteral("type_id");
// Not a column of zy_Description: it names the lookup field added to the record set in the
// constructor, and also serves as its caption.
const QString kTypeName = QStringLiteral("术语分类");
} // namespace

// Widgets are built first, then the signals are connected, and the buttons are set last, when
// everything they depend on exists. No list is opened here, so the term buttons stay disabled
// until a category is selected.
TfmZySy::TfmZySy(AppContext &ctx, QWidget *owner) : TfmBase(ctx, owner), m_dict(ctx.db)
{
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    resize(860, 560);

    // Left: the categories.
    auto *left = new QWidget(this);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto *treeTitle = new QLabel(QStringLiteral("术语分类 [右击条目可修改]"), left);
    treeTitle->setStyleSheet(QStringLiteral("font-weight: bold; color: #3d5f93; padding: 2px;"));
    tvType = Named(new QTreeWidget(left), QStringLiteral("tvType"), QStringLiteral("术语分类"));
    tvType->setHeaderHidden(true);
    tvType->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click or a key must not open an editor; renaming starts only through startRename,
    // which records the node and its old name first.
    tvType->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ll->addWidget(treeTitle);
    ll->addWidget(tvType, 1);

    // Right: the terms and the edit row.
    ADOQueryMaster = new RecordSet(ctx, this);
    ADOQueryMaster->setObjectName(QStringLiteral("ADOQueryMaster"));
    ADOQueryMaster->setTable(QStringLiteral("zy_Description"));
    // Each term row gets its category's name by matching type_id with ID in the category table, so
    // the grid can show a name the term table does not hold.
    ADOQueryMaster->addLookupField(kTypeName, kTypeId, QStringLiteral("Oral_Description_Type"), QStringLiteral("ID"),
                                  QStringLiteral("Shop_TypeName"), kTypeName);
    cxGrid = Named(new GridView(this), QStringLiteral("cxGrid"), QStringLiteral("专业术语"));
    cxGrid->setRecordSet(ADOQueryMaster);
    cxGrid->setColumns({GridColumn(kTypeId, QStringLiteral("类编号")).wide(70).count(QStringLiteral("记录数: ")),
                        GridColumn(kTypeName, kTypeName).wide(120),
                        GridColumn(kTerm, QStringLiteral("描述")).wide(360)});
    cxGrid->setFooterVisible(true);

    edtTypeId = Named(new QLineEdit(this), QStringLiteral("edtTypeId"), QStringLiteral("类别"));
    edtTypeId->setReadOnly(true);
    edtTypeId->setMaximumWidth(80);
    edtTypeName = Named(new QLineEdit(this), QStringLiteral("edtTypeName"), QStringLiteral("类别名称"));
    edtTypeName->setReadOnly(true);
    edtTerm = Named(new QLineEdit(this), QStringLiteral("edtTerm"), QStringLiteral("专业术语"));
    // The binder ties the edit box to the term field of the current row, which is why no method
    // here copies text between them.
    m_binder = new FieldBinder(ADOQueryMaster, this);
    m_binder->bind(edtTerm, kTerm);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("类别"), this), 0, 0);
    fields->addWidget(edtTypeId, 0, 1);
    fields->addWidget(edtTypeName, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("专业术语"), this), 1, 0);
    fields->addWidget(edtTerm, 1, 1, 1, 2);
    fields->setColumnStretch(2, 1);

    auto *help = new QLabel(QStringLiteral("使用帮助: 在左框中点击分类-->点击增加按钮-->在专业术语中录入相关字符-->点击保存!"), this);
    help->setStyleSheet(QStringLiteral("color: #5a6b80;"));
    help->setWordWrap(true);

    auto button = [this](const QString &caption, const QString &name) {
        auto *b = Named(new QPushButton(caption, this), name, caption);
        // In a dialog, push buttons are auto-default, and Enter in an edit box could otherwise
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button(QStringLiteral("增加 &A"), QStringLiteral("btnAdd"));
    btnEdit = button(QStringLiteral("修改 &M"), QStringLiteral("btnEdit"));
    btnCancel = button(QStringLiteral("取消 &C"), QStringLiteral("btnCancel"));
    btnDelete = button(QStringLiteral("删除 &D"), QStringLiteral("btnDelete"));
    btnSave = button(QStringLiteral("保存 &S"), QStringLiteral("btnSave"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnAdd, btnEdit, btnCancel, btnDelete, btnSave})
        buttons->addWidget(b);

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(cxGrid, 1);
    rl->addLayout(fields);
    rl->addWidget(help);
    rl->addLayout(buttons);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    // Index 1 is the right pane, so extra width goes to the grid rather than the tree.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 620});
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->addWidget(split);

    // Category commands.
    pmType = new QMenu(this);
    actAddNode = pmType->addAction(QStringLiteral("添加节点"));
    actRenameNode = pmType->addAction(QStringLiteral("重命名节点"));
    actDeleteNode = pmType->addAction(QStringLiteral("删除节点"));
    pnlNewNode = new FloatingPanel(QStringLiteral(" 新节点名称"), this);
    pnlNewNode->setObjectName(QStringLiteral("pnlNewNode"));
    edtNewNode = Named(new QLineEdit(pnlNewNode), QStringLiteral("edtNewNode"), QStringLiteral("新节点名称"));
    edtNewNode->setMaxLength(50);
    btnNewNodeOK = Named(new QPushButton(QStringLiteral("OK"), pnlNewNode), QStringLiteral("btnNewNodeOK"));
    btnNewNodeOK->setAutoDefault(false);
    auto *nl = new QHBoxLayout;
    nl->addWidget(edtNewNode, 1);
    nl->addWidget(btnNewNodeOK);
    pnlNewNode->body()->addLayout(nl);
    pnlNewNode->setFixedWidth(260);
    pnlNewNode->hide();

    // The target is set before the menu opens, so that the actions are enabled to suit the node
    // under the mouse. The position is in viewport coordinates, which both itemAt and mapToGlobal
    // expect here.
    connect(tvType, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        setTarget(tvType->itemAt(pos));
        pmType->popup(tvType->viewport()->mapToGlobal(pos));
    });
    connect(tvType, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { selectCategory(item); });
    connect(tvType, &QTreeWidget::itemChanged, this, &TfmZySy::renameCommitted);
    // The delegate closes its editor after a commit as well as after Esc, so the rename state is
    // cleared either way. On a commit the new text arrives first, while m_renaming is still set.
    connect(tvType->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { endRename(); });
    connect(actAddNode, &QAction::triggered, this, [this] {
        edtNewNode->clear();
        // The panel is placed against the tree's rectangle, translated into this window's
        // coordinates.
        pnlNewNode->popUp(QRect(tvType->mapTo(this, QPoint(0, 0)), tvType->size()), Qt::AlignCenter);
        pnlNewNode->raise();
        edtNewNode->setFocus();
    });
    connect(btnNewNodeOK, &QPushButton::clicked, this, &TfmZySy::addNodeConfirmed);
    connect(actRenameNode, &QAction::triggered, this, &TfmZySy::startRename);
    connect(actDeleteNode, &QAction::triggered, this, &TfmZySy::deleteNode);

    connect(btnAdd, &QPushButton::clicked, this, &TfmZySy::addTerm);
    connect(btnEdit, &QPushButton::clicked, this, &TfmZySy::editTerm);
    connect(btnCancel, &QPushButton::clicked, this, &TfmZySy::cancelTerm);
    connect(btnDelete, &QPushButton::clicked, this, &TfmZySy::deleteTerm);
    connect(btnSave, &QPushButton::clicked, this, &TfmZySy::saveTerm);

    // A new row takes the selected category's id, so the user types only the term. addTerm makes
    // sure that an id is set.
    ADOQueryMaster->addOnNewRecord([this](RecordSet &rs) { rs.setValue(kTypeId, m_categoryId); });
    // Runs before each post; returning false stops it, so a refused term is not written. Only the
    // Insert state counts as adding, which limits the duplicate check to new terms.
    ADOQueryMaster->addBeforePost([this](RecordSet &rs) {
        const QString refusal = m_dict.checkTerm(rs.value(kTerm).toString(), rs.state() == RecordSet::State::Insert);
        if (!refusal.isEmpty()) {
            // Inside the lambda the plain name ctx would mean the constructor's parameter, which
            // is not captured, hence the call through this.
            this->ctx().prompter.MsgWarn(refusal);
            return false;
        }
        return true;
    });
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, [this] { updateButtons(); });
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, [this] { showCategoryOf(); });
    // A reset can change both the current row and whether the list is open or empty, so the boxes
    // and the buttons are both refreshed.
    connect(ADOQueryMaster, &RecordSet::reset, this, [this] { showCategoryOf(); updateButtons(); });
    connect(ADOQueryMaster, &RecordSet::valueChanged, this, [this] { showCategoryOf(); });
    updateButtons();
}

void TfmZySy::openWindow(AppContext &ctx, QWidget *owner) { TfmBase::openModal<TfmZySy>(ctx, owner); }

// Fills the tree and opens its first top-level node. No category is selected yet, so the term list
// stays closed.
void TfmZySy::prepare()
{
    fillTree();
    if (tvType->topLevelItemCount() > 0)
        tvType->topLevelItem(0)->setExpanded(true);
}

bool TfmZySy::previewKey(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    // Enter in the new-name box confirms the panel, and returning true keeps the key from being
    // handled further.
    if (enter && focus == edtNewNode) {
        addNodeConfirmed();
        return true;
    }
    // The category name being edited in the tree keeps its keys: Enter confirms, Esc cancels.
    if (focus && focus->parentWidget() == tvType->viewport())
        return false;
    return TfmBase::previewKey(event);
}

// Rereads the categories and rebuilds the tree from them. Both node pointers are dropped because
// they refer to items of the previous filling. m_categoryId stays valid, being an id and not a
// pointer.
void TfmZySy::fillTree()
{
    m_categories = m_dict.categories();
    FillTypeTree(tvType, m_categories);
    m_target = nullptr;
    m_renaming = nullptr;
}

QTreeWidgetItem *TfmZySy::nodeOf(qint64 id) const
{
    for (QTreeWidgetItemIterator it(tvType); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == id)
            return *it;
    return nullptr;
}

// Makes the item the selected category and reopens the term list for it. An edit in progress is
// settled first, since reopening would replace the rows under it.
void TfmZySy::selectCategory(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (ADOQueryMaster->isEditing()) {
        if (ctx().prompter.MsgAskOKCancel(kUnsaved) != PromptButton::Ok) {
            // The click has already moved the tree's highlight, so a refusal moves it back to the
            // category whose terms are still shown.
            if (QTreeWidgetItem *back = nodeOf(m_categoryId))
                tvType->setCurrentItem(back);
            return;
        }
        ADOQueryMaster->cancel();
    }
    tvType->setCurrentItem(item);
    m_categoryId = item->data(0, Qt::UserRole).toLongLong();
    item->setExpanded(true);
    listTerms(m_categoryId, item->text(0));
}

// Works from the cached categories, so m_categories must be up to date before a call. The name
// matters as well as the id, because it decides whether every term is listed.
void TfmZySy::listTerms(qint64 id, const QString &name)
{
    const TermDictionary::Listing l = TermDictionary::termListing(id, name, m_categories);
    ADOQueryMaster->setSql(l.sql, l.values);
    runGuarded(ctx().prompter, [&] { ADOQueryMaster->open(); });
}

// With no node under the mouse, renaming and deleting are disabled but adding is not: the new
// category then goes to the top level.
void TfmZySy::setTarget(QTreeWidgetItem *item)
{
    m_target = item;
    if (item)
        tvType->setCurrentItem(item);
    actRenameNode->setEnabled(item != nullptr);
    actDeleteNode->setEnabled(item != nullptr);
}

// Adding, editing and deleting need an open list, the matching right and no edit in progress; the
// last two also need a row. Cancel and save are the reverse and work only during an edit.
void TfmZySy::updateButtons()
{
    const bool editing = ADOQueryMaster->isEditing();
    const bool open = ADOQueryMaster->isOpen();
    btnAdd->setEnabled(!editing && open && CanAppend);
    btnEdit->setEnabled(!editing && open && !ADOQueryMaster->isEmpty() && CanEdit);
    btnDelete->setEnabled(!editing && open && !ADOQueryMaster->isEmpty() && CanDelete);
    btnCancel->setEnabled(editing);
    btnSave->setEnabled(editing);
    // The tree is locked during an edit, so a click cannot switch the list away from an unsaved
    // term.
    tvType->setEnabled(!editing);
}

// Shows the current row's category, which may differ from the selected one, since a list can
// include terms of categories below it. With no row both boxes are emptied.
void TfmZySy::showCategoryOf()
{
    const bool row = ADOQueryMaster->isOpen() && ADOQueryMaster->currentRow() >= 0;
    const QVariant id = row ? ADOQueryMaster->value(kTypeId) : QVariant();
    edtTypeId->setText(id.isNull() ? QString() : id.toString());
    QString name = row ? ADOQueryMaster->value(kTypeName).toString() : QString();
    // A new term's category is not in the lookup yet when it was made since the list opened.
    if (name.isEmpty() && !id.isNull())
        for (const TermDictionary::Category &c : m_categories)
            if (c.id == id.toLongLong())
                name = c.name;
    edtTypeName->setText(name);
}

void TfmZySy::addTerm()
{
    // Both conditions matter: the new row is written to the open record set, and it takes
    // m_categoryId as its category, where -1 means none is selected.
    if (!ADOQueryMaster->isOpen() || m_categoryId < 0) {
        ctx().prompter.MsgWarn(kNoCategory);
        return;
    }
    // The focus moves only if the record set really entered the new row.
    if (ADOQueryMaster->append())
        edtTerm->setFocus();
}

void TfmZySy::editTerm()
{
    if (ADOQueryMaster->edit())
        edtTerm->setFocus();
}

void TfmZySy::cancelTerm() { ADOQueryMaster->cancel(); }

void TfmZySy::deleteTerm()
{
    if (ADOQueryMaster->currentRow() < 0)
        return;
    if (ctx().prompter.MsgAskOKCancel(QStringLiteral("您确认要删除该记录吗?"), QStringLiteral("删除提示")) != PromptButton::Ok)
        return;
    runGuarded(ctx().prompter, [&] { ADOQueryMaster->deleteCurrent(); });
    updateButtons();
}

// The checks registered in the constructor run inside post. The buttons are refreshed afterwards
// whether or not the term was stored.
void TfmZySy::saveTerm()
{
    runGuarded(ctx().prompter, [&] { ADOQueryMaster->post(); });
    updateButtons();
}

// Stores the new category under the target node, or with parent 0 when there is none, then refills
// the tree and highlights it. The selected category and its term list do not change, as only a
// click switches them.
void TfmZySy::addNodeConfirmed()
{
    const QString name = edtNewNode->text().trimmed();
    if (name.isEmpty()) {
        ctx().prompter.MsgWarn(TermDictionary::kEmptyName);
        return;
    }
    const qint64 parent = m_target ? m_target->data(0, Qt::UserRole).toLongLong() : 0;
    qint64 id = 0;
    // On failure the panel stays open with its text, so the user can try again.
    if (!runGuarded(ctx().prompter, [&] { id = m_dict.addCategory(name, parent); }))
        return;
    pnlNewNode->hide();
    fillTree();
    // The node is looked up by its new id because the refill made new items. Its ancestors are
    // expanded so that it can be seen.
    if (QTreeWidgetItem *item = nodeOf(id)) {
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tvType->setCurrentItem(item);
    }
}

// Opens the tree's editor on the target node. renameCommitted then receives the new text, and
// endRename clears up when the editor closes.
void TfmZySy::startRename()
{
    if (!m_target)
        return;
    m_renaming = m_target;
    m_oldName = m_target->text(0);
    // Changing the flags also raises itemChanged, which would reach renameCommitted before
    // anything was typed. The flag has to be set before editItem, which opens no editor on a node
    // that is not editable.
    const QSignalBlocker block(tvType);
    m_target->setFlags(m_target->flags() | Qt::ItemIsEditable);
    tvType->editItem(m_target, 0);
}

// itemChanged fires for other changes to a node too, so all but the node being renamed are
// ignored. The store is written first; the tree and the cache take the new name only if that
// succeeds.
void TfmZySy::renameCommitted(QTreeWidgetItem *item)
{
    if (!item || item != m_renaming)
        return;
    const QString name = item->text(0).trimmed();
    // The comparison uses the trimmed text, so adding only spaces around an already trimmed name
    // writes nothing to the store.
    if (name == m_oldName)
        return;
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    QString failure;
    if (name.isEmpty()) {
        failure = TermDictionary::kEmptyName;
    } else {
        try {
            m_dict.renameCategory(id, name);
        } catch (const DbError &e) {
            failure = e.message();
        }
    }
    // From here setText would raise itemChanged and call this method again, both when the old name
    // is put back and when the trimmed one is set.
    const QSignalBlocker block(tvType);
    if (!failure.isEmpty()) {
        item->setText(0, m_oldName);
        ctx().prompter.MsgWarn(failure);
        return;
    }
    item->setText(0, name);
    m_oldName = name;
    // The cached list must carry the new name too, because showCategoryOf falls back on it.
    for (TermDictionary::Category &c : m_categories)
        if (c.id == id)
            c.name = name;
    // The open list shows category names in a column, so it is reopened when the selected category
    // was renamed.
    if (id == m_categoryId && ADOQueryMaster->isOpen())
        listTerms(id, name);
}

// Takes back the editable flag given by startRename. Signals are blocked because this flag change
// raises itemChanged as well.
void TfmZySy::endRename()
{
    if (!m_renaming)
        return;
    const QSignalBlocker block(tvType);
    m_renaming->setFlags(m_renaming->flags() & ~Qt::ItemIsEditable);
    m_renaming = nullptr;
}

void TfmZySy::deleteNode()
{
    if (!m_target)
        return;
    const qint64 id = m_target->data(0, Qt::UserRole).toLongLong();
    TermDictionary::DeleteResult r;
    // r is assigned only when the call succeeds, so this return must stay ahead of the switch.
    if (!runGuarded(ctx().prompter, [&] { r = m_dict.deleteCategory(id); }))
        return;
    switch (r) {
    case TermDictionary::DeleteResult::Root:
        // The root category is left alone without a message.
        return;
    case TermDictionary::DeleteResult::HasChildren:
        ctx().prompter.MsgWarn(TermDictionary::kHasChildren);
        return;
    case TermDictionary::DeleteResult::Missing:
        // Gone already (another workstation): show the categories as they are now.
        fillTree();
        return;
    case TermDictionary::DeleteResult::Deleted:
        break;
    }
    // When the selected category is the one deleted, its list is closed and the id goes back to
    // -1, so addTerm cannot file a term under an id that is gone.
    if (id == m_categoryId) {
        m_categoryId = -1;
        ADOQueryMaster->close();
        updateButtons();
    }
    // Deleting the item also takes it out of the tree, so no refill is needed and the other nodes
    // stay expanded as they were. The pointer is cleared at once, since the commands test it.
    delete m_target;
    m_target = nullptr;
    // The cache is reread so that later listings no longer take in the deleted id.
    m_categories = m_dict.categories();
    ctx().prompter.MsgWarn(TermDictionary::kDeleted);
}
