#include "charging/ChargeQueryParts.h"

#include "charging/ChargeQueries.h"
#include "common/WindowRoutines.h"
#include "framework/RecordSet.h"
#include "framework/GridView.h"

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
    label->setBuddy(e);
    row->addWidget(label);
    row->addWidget(e);
    return e;
}

void groupOnly(GridView *grid, QCheckBox *expand, const QString &field)
{
    grid->ungroup();
    grid->setExpandGroups(true);
    grid->groupBy(field);
    grid->expandAll();
    if (expand && !expand->isChecked()) {
        const QSignalBlocker block(expand);
        expand->setChecked(true);
    }
}

} // namespace ChargeQueryParts

BillLinesView::BillLinesView(AppContext &ctx, QWidget *parent) : QWidget(parent)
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
