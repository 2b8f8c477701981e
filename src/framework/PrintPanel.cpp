/*
 * Lets the user choose the columns, alignments and page texts for printing a grid. Ticks and
 * alignment commands act at once on the grid and its model, while the page texts stay in the edits
 * until texts() reads them. Preview, print and close are only passed on as signals for the owner
 * to carry out. The column list is empty until fillColumns() is called, and its row c must stay
 * column c of the grid, because the tick handler uses the row as the column number.
 */
#include "framework/PrintPanel.h"

#include "framework/GridView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

PrintPanel::PrintPanel(GridView *grid, QWidget *parent) : QFrame(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("rzPrint"));
    setAccessibleName(QStringLiteral("打印设置"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#rzPrint { background: #f7f7f7; border: 1px solid #8a9bb5; }"));

    auto *title = new QLabel(QStringLiteral("打印设置"), this);
    QFont bf = title->font();
    bf.setBold(true);
    title->setFont(bf);
    btnClose = new QPushButton(QStringLiteral("×"), this);
    btnClose->setObjectName(QStringLiteral("btnPrintClose"));
    btnClose->setAccessibleName(QStringLiteral("关闭"));
    btnClose->setToolTip(QStringLiteral("关闭"));
    btnClose->setFlat(true);
    btnClose->setFixedWidth(28);

    auto *listCaption = new QLabel(QStringLiteral(" 勾选需要打印的列名"), this);
    columnList = new QListWidget(this);
    columnList->setObjectName(QStringLiteral("columnList"));
    columnList->setAccessibleName(QStringLiteral(" 勾选需要打印的列名"));
    columnList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    columnList->setContextMenuPolicy(Qt::CustomContextMenu);
    columnList->setMinimumWidth(170);

    alignMenu = new QMenu(this);
    // One menu command: header picks the column heading or the cells, all picks every column or
    // just the selected ones.
    struct Cmd {
        const char *caption;
        bool header, all;
        Qt::Alignment a;
    };
    const Cmd cmds[] = {
        {"列头左对齐", true, false, Qt::AlignLeft},       {"列头居中对齐", true, false, Qt::AlignHCenter},
        {"列头右对齐", true, false, Qt::AlignRight},      {"所有列头左对齐", true, true, Qt::AlignLeft},
        {"所有列头居中对齐", true, true, Qt::AlignHCenter}, {"所有列头右对齐", true, true, Qt::AlignRight},
        {"内容左对齐", false, false, Qt::AlignLeft},      {"内容居中对齐", false, false, Qt::AlignHCenter},
        {"内容右对齐", false, false, Qt::AlignRight},     {"所有内容左对齐", false, true, Qt::AlignLeft},
        {"所有内容居中对齐", false, true, Qt::AlignHCenter}, {"所有内容右对齐", false, true, Qt::AlignRight},
    };
    for (const Cmd &c : cmds) {
        QAction *a = alignMenu->addAction(QString::fromUtf8(c.caption));
        // Copied by value for the lambda, which runs long after the local table is gone.
        const bool header = c.header, all = c.all;
        const Qt::Alignment al = c.a;
        connect(a, &QAction::triggered, this, [this, header, all, al] { align(header, all, al); });
        m_alignActions << a;
        // Separators follow commands 3, 6 and 9, and none ends the menu. They are not put in
        // m_alignActions, so they do not upset the count.
        if (m_alignActions.size() % 3 == 0 && m_alignActions.size() < 12)
            alignMenu->addSeparator();
    }
    // The position comes in viewport coordinates, as with every Qt scroll area, so it is mapped
    // from the viewport and not from the list.
    connect(columnList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { alignMenu->popup(columnList->viewport()->mapToGlobal(pos)); });
    // A tick changes the column in the grid itself, not just on paper. The signal comes for any
    // change to an item, which is why fillColumns() blocks it.
    connect(columnList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_grid->setColumnVisible(columnList->row(item), item->checkState() == Qt::Checked);
    });

    // The caption here only names the edit for accessibility tools; the visible label comes from
    // the form rows below and has to be kept the same by hand.
    auto edit = [this](const char *name, const char *caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(QString::fromUtf8(caption));
        e->setMinimumWidth(260);
        return e;
    };
    tL = edit("tL", "页眉左:");
    tC = edit("tC", "页眉中:");
    tR = edit("tR", "页眉右:");
    dL = edit("dL", "页脚左:");
    dZ = edit("dZ", "页脚中:");
    dR = edit("dR", "页脚右:");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("页眉左:"), tL);
    form->addRow(QStringLiteral("页眉中:"), tC);
    form->addRow(QStringLiteral("页眉右:"), tR);
    form->addRow(QStringLiteral("页脚左:"), dL);
    form->addRow(QStringLiteral("页脚中:"), dZ);
    form->addRow(QStringLiteral("页脚右:"), dR);

    btnPreview = new QPushButton(QStringLiteral("打印预览"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setAccessibleName(QStringLiteral("打印预览"));
    btnPrint = new QPushButton(QStringLiteral("打印"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setAccessibleName(QStringLiteral("打印"));
    auto *hint = new QLabel(QStringLiteral("请在左侧框中选中要改变对齐方式\n的列名-->右击-->按提示操作"), this);
    hint->setStyleSheet(QStringLiteral("color: #555;"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint, 1);
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnPrint);

    auto *left = new QVBoxLayout;
    left->addWidget(listCaption);
    left->addWidget(columnList, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *head = new QHBoxLayout;
    head->addWidget(title);
    head->addStretch();
    head->addWidget(btnClose);
    // Only this outer layout is given the panel; the inner ones get their owner when they are
    // added to it.
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addLayout(body, 1);

    connect(btnPreview, &QPushButton::clicked, this, &PrintPanel::previewRequested);
    connect(btnPrint, &QPushButton::clicked, this, &PrintPanel::printRequested);
    connect(btnClose, &QPushButton::clicked, this, &PrintPanel::closeRequested);
}

void PrintPanel::fillColumns()
{
    // The list is filled once. Later calls return here, so ticks are not read from the grid again.
    if (columnList->count() > 0)
        return;
    // Without the block, each tick set below would raise itemChanged and send the visibility just
    // read back to the grid.
    const QSignalBlocker block(columnList);
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        // Giving the list as parent appends the item and hands over its ownership, so the rows
        // follow the column order.
        auto *item = new QListWidgetItem(m_grid->tableModel()->captionOf(c), columnList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_grid->isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
    }
}

// Works on the selected rows, not the ticked ones; with nothing selected and all false, nothing
// changes.
void PrintPanel::align(bool header, bool all, Qt::Alignment a)
{
    QStringList selected;
    for (QListWidgetItem *item : columnList->selectedItems())
        selected << item->text();
    RecordSetModel *m = m_grid->tableModel();
    for (int c = 0; c < m->columnCount(); ++c) {
        // Columns are matched by caption, so two columns with the same caption are aligned
        // together even if one is selected.
        if (!all && !selected.contains(m->captionOf(c)))
            continue;
        // Cells get vertical centring added to the horizontal flag, so AlignRight is passed as
        // AlignRight | AlignVCenter; headings get the horizontal flag alone.
        if (header)
            m->setHeaderAlignment(c, a);
        else
            m->setAlignment(c, a | Qt::AlignVCenter);
    }
}

PageTexts PrintPanel::texts() const
{
    // The values are matched by position: header left, centre, right, then footer left, centre,
    // right. Two swapped edits would still compile, so keep this order in step with PageTexts and
    // setTexts().
    return PageTexts{tL->text(), tC->text(), tR->text(), dL->text(), dZ->text(), dR->text()};
}

// Replaces all six texts; an empty field clears its edit.
void PrintPanel::setTexts(const PageTexts &t)
{
    tL->setText(t.headerLeft);
    tC->setText(t.headerCenter);
    tR->setText(t.headerRight);
    dL->setText(t.footerLeft);
    dZ->setText(t.footerCenter);
    dR->setText(t.footerRight);
}
