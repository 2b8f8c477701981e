/*
 * Builds the controls of the charge query pages, turns typed search text into a filter and shows
 * the lines of a single bill. The builder functions create and name controls and, dateEdit apart,
 * add them to the caller's row; connecting signals is left to the caller. Search text passes
 * through typedFilter and withTyped into a ChargeFilter, from which the caller makes its query.
 * Where a helper changes an existing control it blocks that control's signals, so a caller that
 * wants a new query has to start it itself. BillLinesView stands apart: it owns a record set and
 * reopens it for whichever bill it is given.
 */
#include "charging/ChargeQueryParts.h"

#include "charging/ChargeQueries.h"
#include "common/AppContext.h"
#include "common/WindowRoutines.h"
#include "data/Database.h"
#include "framework/RecordSet.h"
#include "framework/GridView.h"
#include "common/StoreGuard.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ChargeQueryParts {

QDateEdit *dateEdit(QWidget *parent, const char *name, const QString &caption)
{
    auto *e = Named(new QDateEdit(parent), QString::fromLatin1(name), caption);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

QPushButton *button(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption)
{
    auto *b = Named(new QPushButton(caption, parent), QString::fromLatin1(name), QString(caption).remove(u'&'));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

QLineEdit *searchBox(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption, int width)
{
    auto *label = new QLabel(caption, parent);
    auto *e = Named(new QLineEdit(parent), QString::fromLatin1(name), QString(caption).remove(u'&'));
    e->setFixedWidth(width);
    // The buddy link lets the "&" letter of the caption, such as Alt+T for "经手医生&T", move the
    // focus into the box.
    label->setBuddy(e);
    row->addWidget(label);
    row->addWidget(e);
    return e;
}

bool deleteCurrentBill(AppContext &ctx, RecordSet &list)
{
    if (list.currentRow() < 0)
        return false;
    // Number and version are read before the question is asked, so the deletion goes by the row
    // the user was asked about.
    const QString number = list.value(QStringLiteral("Charge_dh")).toString();
    // The header's version as listed: a bill corrected or deleted since is not deleted.
    const QVariant version =
        list.value(list.hasField(QStringLiteral("Bill_Version")) ? QStringLiteral("Bill_Version") : QStringLiteral("RowVersion"));
    // The whole bill goes: a header without its lines (or lines without their
    // header) would count in no query and in no arrears.
    if (ctx.prompter.MsgAskOKCancel(QStringLiteral("您确认要删除单号为") + number + QStringLiteral("记录吗?该单号可能关联多笔收费记录!"),
                                    QStringLiteral("删除确认"))
        != PromptButton::Ok)
        return false;
    // A store error is reported and gives false. The list is not reopened here, so after true the
    // caller has to reload it.
    return runGuarded(ctx.prompter, [&] { ChargeQueries::deleteBill(ctx.db, number, version); });
}

void dateRange(QWidget *parent, QBoxLayout *row, QDateEdit *&from, QDateEdit *&to, const char *fromName,
               const char *toName)
{
    from = dateEdit(parent, fromName, QStringLiteral("开始日期"));
    to = dateEdit(parent, toName, QStringLiteral("到"));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("到"), parent));
    row->addWidget(to);
}

SearchRow searchRow(QWidget *page, QBoxLayout *row, PatientBoxes order, int textWidth)
{
    SearchRow r{};
    auto *dateLabel = new QLabel(QStringLiteral("收费日期&B"), page);
    r.from = dateEdit(page, "dtFrom", QStringLiteral("收费日期"));
    r.to = dateEdit(page, "dtTo", QStringLiteral("至"));
    dateLabel->setBuddy(r.from);
    row->addWidget(dateLabel);
    row->addWidget(r.from);
    row->addWidget(new QLabel(QStringLiteral("至"), page));
    row->addWidget(r.to);
    r.doctor = searchBox(page, row, "edtDoctor", QStringLiteral("经手医生&T"), textWidth);
    r.doctor->setToolTip(QStringLiteral("可录入医生的首拼或姓名!"));
    // The boxes are created in the order they are shown because Qt's default tab order follows
    // creation. Creating both first and placing them later would make Tab run against the layout
    // in one of the two orders.
    if (order == PatientBoxes::NameFirst) {
        r.name = searchBox(page, row, "edtName", QStringLiteral("患者姓名&X"), textWidth);
        r.initials = searchBox(page, row, "edtInitials", QStringLiteral("患者首拼&P"), 70);
    } else {
        r.initials = searchBox(page, row, "edtInitials", QStringLiteral("患者首拼&P"), 70);
        r.name = searchBox(page, row, "edtName", QStringLiteral("患者姓名&X"), textWidth);
    }
    r.instant = Named(new QCheckBox(QStringLiteral("即时查询"), page), QStringLiteral("cbInstant"), QStringLiteral("即时查询"));
    r.instant->setChecked(true);
    row->addWidget(r.instant);
    return r;
}

std::optional<ChargeFilter> typedFilter(const SearchRow &row, QLineEdit *typed, ChargeFilter base)
{
    for (QLineEdit *e : {row.doctor, row.name, row.initials})
        if (e != typed) {
            // Without the blocker clear() would emit textChanged, and a handler connected to it
            // would start a search for the box being emptied. The clearing happens even when the
            // instant box is unticked.
            const QSignalBlocker block(e);
            e->clear();
        }
    if (!row.instant->isChecked())
        return std::nullopt;
    // By now just the typed box can hold text: with "wang" in doctor and "li" then typed as the
    // name, the filter gets an empty doctor and patientName "li".
    return withTyped(row, base);
}

ChargeFilter withTyped(const SearchRow &row, ChargeFilter base)
{
    // These three fields are overwritten even by empty text, so a search value already in base
    // does not survive; the rest of base passes through unchanged.
    base.doctor = row.doctor->text();
    base.patientName = row.name->text();
    base.patientInitials = row.initials->text();
    return base;
}

void setDay(QDateEdit *from, QDateEdit *to, const QDate &day)
{
    // Both blockers last until the function returns, so a range with one new and one old end never
    // sets off a query.
    const QSignalBlocker b1(from), b2(to);
    from->setDate(day);
    to->setDate(day);
}

DayButtons dayButtons(QWidget *page, QBoxLayout *row)
{
    // Braced initialisers are evaluated left to right, which fixes the order of the buttons in the
    // row; as plain function arguments their order would be unspecified.
    return {button(page, row, "btnToday", QStringLiteral("今天")), button(page, row, "btnYesterday", QStringLiteral("昨天")),
            button(page, row, "btnAll", QStringLiteral("全部显示 &Q"))};
}

void groupOnly(GridView *grid, QCheckBox *expand, const QString &field)
{
    // Earlier groupings are dropped first so that field becomes the single level.
    grid->ungroup();
    grid->setExpandGroups(true);
    grid->groupBy(field);
    grid->expandAll();
    if (expand && !expand->isChecked()) {
        // The tick mirrors what was just done to the grid, so its signals are held back. expand
        // may be null for a grid without such a box.
        const QSignalBlocker block(expand);
        expand->setChecked(true);
    }
}

} // namespace ChargeQueryParts

BillLinesView::BillLinesView(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("pnlLines"));
    qyLines = new RecordSet(ctx, this);
    qyLines->setObjectName(QStringLiteral("qyLines"));
    qyLines->setFieldType(QStringLiteral("Item_Name"), ColumnType::Text);
    qyLines->setFieldType(QStringLiteral("Amount"), ColumnType::Double);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("该患者的收费详细构成↓"), this);
    label->setContentsMargins(8, 4, 8, 0);
    lay->addWidget(label);
    gridLines = Named(new GridView(this), QStringLiteral("gridLines"), QStringLiteral("收费详细构成"));
    gridLines->setRecordSet(qyLines);
    const QString money = QStringLiteral("0.00");
    gridLines->setColumns({GridColumn(QStringLiteral("Charge_dh"), QStringLiteral("单号")),
                           GridColumn(QStringLiteral("Item_Name"), QStringLiteral("明细项目")),
                           GridColumn(QStringLiteral("Charge_Price"), QStringLiteral("单价")).fmt(money),
                           GridColumn(QStringLiteral("Charge_Count"), QStringLiteral("数量")).sum(),
                           GridColumn(QStringLiteral("Amount"), QStringLiteral("合计金额")).fmt(money).sum(),
                           GridColumn(QStringLiteral("Charge_Memo"), QStringLiteral("备注")).wide(200)});
    gridLines->setFooterVisible(true);
    gridLines->setMinimumHeight(150);
    lay->addWidget(gridLines, 1);
}

void BillLinesView::showBill(const QString &number)
{
    const ChargeStatement s = ChargeQueries::billLines(number);
    qyLines->setSql(s.sql, s.values);
    qyLines->open();
}

void BillLinesView::showCurrentBill(const RecordSet &bills)
{
    // With no current row the number is empty and the query still runs, which takes the previous
    // bill's lines off the grid.
    const QString number = bills.currentRow() >= 0 ? bills.value(QStringLiteral("Charge_dh")).toString() : QString();
    runGuarded(m_ctx.prompter, [&] { showBill(number); });
}
