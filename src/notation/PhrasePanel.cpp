/*
 * Shows disease categories as a tree and the chosen category's phrases as lists, and pastes a
 * double-clicked phrase into the owner's text box. reload fills the tree and selects the
 * remembered category again; selectCategory then loads that category's phrases and spreads them
 * over the lists by column name. m_categoryId ties the two together and is -1 while no category is
 * chosen. The constructor leaves the tree empty, so the owner has to call reload before there is
 * anything to pick.
 */
#include "notation/PhrasePanel.h"

#include "common/AppContext.h"
#include "common/WindowRoutines.h"
#include "data/Database.h"
#include "common/StoreGuard.h"
#include "notation/PhraseSets.h"
#include "notation/TrmJB_typeNew.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegion>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

QList<PhrasePanel::Page> PhrasePanel::examPages()
{
    // Each name must match an entry of PhraseSets::columns() exactly, because selectCategory looks
    // the text up by it; a misspelt name would give a list that stays empty.
    return {{QStringLiteral("检查项目"),
             {QStringLiteral("检查_部位"), QStringLiteral("检查_症状"), QStringLiteral("检查_诊法"), QStringLiteral("检查_程度")}},
            {QStringLiteral("治疗项目"),
             {QStringLiteral("治疗_备牙"), QStringLiteral("治疗_药物"), QStringLiteral("治疗_充填"), QStringLiteral("治疗_其它")}}};
}

PhrasePanel::PhrasePanel(AppContext &ctx, const QList<Page> &pages, QWidget *parent)
    : FloatingPanel(QStringLiteral("类别编辑"), parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("pnlPhrases"));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);

    auto *left = new QVBoxLayout;
    tvJB = Named(new QTreeWidget(this), QStringLiteral("tvJB"), QStringLiteral("疾病分类"));
    tvJB->setHeaderLabel(QStringLiteral("疾病分类"));
    tvJB->setMinimumWidth(170);
    lblEdit = Named(new QLabel(QStringLiteral("<a href=\"edit\">添加/修改</a>"), this), QStringLiteral("lblEdit"),
                    QStringLiteral("添加/修改"));
    lblEdit->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    left->addWidget(tvJB, 1);
    left->addWidget(lblEdit, 0, Qt::AlignRight);
    row->addLayout(left);

    pcPhrases = Named(new QTabWidget(this), QStringLiteral("pcPhrases"));
    for (const Page &page : pages) {
        auto *tab = new QWidget;
        auto *lay = new QHBoxLayout(tab);
        lay->setContentsMargins(4, 4, 4, 4);
        for (const QString &column : page.columns) {
            auto *col = new QVBoxLayout;
            // "检查_部位" gives the caption "部位". A name without "_", such as "医嘱内容", gives an empty
            // section and is shown whole.
            const QString caption = column.section(u'_', 1);
            col->addWidget(new QLabel(caption.isEmpty() ? column : caption, tab));
            auto *list = Named(new QListWidget(tab), QStringLiteral("lst") + column, column);
            list->setMinimumWidth(80);
            connect(list, &QListWidget::itemDoubleClicked, this,
                    [this](QListWidgetItem *item) { choosePhrase(item->text()); });
            col->addWidget(list, 1);
            lay->addLayout(col);
            // Keyed by column, so a column may stand on one page only: a second list for it would
            // replace the first here, and the first would stay empty.
            lists.insert(column, list);
        }
        pcPhrases->addTab(tab, page.caption);
    }
    row->addWidget(pcPhrases, 1);
    body()->addLayout(row);
    resize(sizeHint());

    // itemClicked comes from the user's clicks only, so setCurrentItem in reload loads nothing by
    // itself and reload calls selectCategory explicitly.
    connect(tvJB, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        selectCategory(item->data(0, Qt::UserRole).toLongLong());
    });
    connect(lblEdit, &QLabel::linkActivated, this, [this] { editCategories(); });
}

void PhrasePanel::resizeEvent(QResizeEvent *event)
{
    FloatingPanel::resizeEvent(event);
    // Rounded corners, as the other floating note panels have.
    QPainterPath path;
    // The mask has a fixed shape, so it is built again from the new size at each resize; otherwise
    // a grown panel would stay cut to its old outline.
    path.addRoundedRect(QRectF(0, 0, width(), height()), 5, 6);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void PhrasePanel::reload()
{
    // The tree is read before FillPhraseTree is entered, so a failed read leaves the shown
    // categories and lists as they were.
    if (!runGuarded(m_ctx.prompter, [&] { TrmJB_typeNew::FillPhraseTree(tvJB, PhraseSets(m_ctx.db).tree()); }))
        return;
    if (QTreeWidgetItem *item = nodeOf(m_categoryId)) {
        // Opens each ancestor, so that the selected category is visible in the tree.
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tvJB->setCurrentItem(item);
        selectCategory(m_categoryId);
    } else {
        // The remembered category is gone, or none was chosen; the lists must not go on showing
        // its phrases.
        m_categoryId = -1;
        clearLists();
    }
}

QTreeWidgetItem *PhrasePanel::nodeOf(qint64 id) const
{
    for (QTreeWidgetItemIterator it(tvJB); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == id)
            return *it;
    return nullptr;
}

void PhrasePanel::clearLists()
{
    for (QListWidget *l : std::as_const(lists))
        l->clear();
}

void PhrasePanel::selectCategory(qint64 id)
{
    QTreeWidgetItem *item = nodeOf(id);
    // An id that is not in the tree counts as no choice. A top-level category is remembered too,
    // though its lists stay empty. Clearing comes before the load, so a failed read can't leave
    // another category's phrases on view.
    m_categoryId = item ? id : -1;
    clearLists();
    // Phrase sets hang under the categories below the top level only.
    if (!item || !item->parent())
        return;
    QVariantMap phrases;
    if (!runGuarded(m_ctx.prompter, [&] { phrases = PhraseSets(m_ctx.db).load(id); }))
        return;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        // Accepts both line endings, so no phrase ends in a stray carriage return. "A\r\n\r\nB"
        // splits into three parts, and the blank one is dropped below. A column missing from the
        // map gives one empty line and thus no item.
        const QStringList lines = phrases.value(it.key()).toString().split(QRegularExpression(QStringLiteral("\r?\n")));
        for (const QString &line : lines)
            if (!line.trimmed().isEmpty())
                it.value()->addItem(line);
    }
}

bool PhrasePanel::choosePhrase(const QString &phrase)
{
    QWidget *target = m_target ? m_target() : nullptr;
    // Set even when there is no box to paste into, so the user can still paste the phrase by hand.
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(phrase);
    bool pasted = false;
    // The three box classes need separate casts, as none derives from another. A null target fails
    // them all, and a read-only box is refused, so both end in false.
    if (auto *rich = qobject_cast<QTextEdit *>(target); rich && !rich->isReadOnly()) {
        rich->paste();
        pasted = true;
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(target); memo && !memo->isReadOnly()) {
        memo->paste();
        pasted = true;
    } else if (auto *line = qobject_cast<QLineEdit *>(target); line && !line->isReadOnly()) {
        line->paste();
        pasted = true;
    }
    if (pasted) {
        // The double-click moved the focus to the list; giving it back lets the user type on in
        // the note.
        target->setFocus();
        emit phraseChosen(phrase);
    }
    return pasted;
}

void PhrasePanel::editCategories()
{
    TrmJB_typeNew::openWindow(m_ctx, window());
    // Categories added or renamed there are offered at once.
    reload();
}
