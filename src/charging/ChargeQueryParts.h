#pragma once

#include "charging/ChargeQueries.h"

#include <QString>
#include <QWidget>
#include <optional>

struct AppContext;
class RecordSet;

class GridView;
class QBoxLayout;
class QCheckBox;
class QDate;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The controls the charge query windows share: their date boxes, buttons and
// captioned search boxes, and the statistics grouping.
namespace ChargeQueryParts {

QDateEdit *dateEdit(QWidget *parent, const char *name, const QString &caption);
// A button Enter does not press; its accessible name is the caption without "&".
QPushButton *button(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption);
// A label with its buddy search box.
QLineEdit *searchBox(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption, int width);
// Groups the grid by one column alone with every group open, and ticks 展开/折叠.
void groupOnly(GridView *grid, QCheckBox *expand, const QString &field);

// Deletes the bill of the list's current row whole (header, lines and its advance
// deduction) after the listing question; false when nothing was deleted.
bool deleteCurrentBill(AppContext &ctx, RecordSet &list);

// A from/"到"/to pair added to a row (the statistics tab's ranges).
void dateRange(QWidget *parent, QBoxLayout *row, QDateEdit *&from, QDateEdit *&to, const char *fromName,
               const char *toName);

// The start of a 常规查询 tab both bill queries share: "收费日期&B" from/"至"/to, "经手医生&T",
// the two patient boxes in the window's order, and "即时查询" ticked.
struct SearchRow {
    QDateEdit *from, *to;
    QLineEdit *doctor, *name, *initials;
    QCheckBox *instant;
};
enum class PatientBoxes { NameFirst, InitialsFirst };
SearchRow searchRow(QWidget *page, QBoxLayout *row, PatientBoxes order, int textWidth);
// Text typed into one of the row's boxes clears the other two (one search at a
// time) and, with 即时查询 ticked, narrows base by it; unticked, nothing is searched.
std::optional<ChargeFilter> typedFilter(const SearchRow &row, QLineEdit *typed, ChargeFilter base);
// base narrowed by what the row's search boxes hold.
ChargeFilter withTyped(const SearchRow &row, ChargeFilter base);
// Both date boxes to one day, without their change signals.
void setDay(QDateEdit *from, QDateEdit *to, const QDate &day);
// "今天", "昨天", "全部显示 &Q".
struct DayButtons {
    QPushButton *today, *yesterday, *all;
};
DayButtons dayButtons(QWidget *page, QBoxLayout *row);

} // namespace ChargeQueryParts

// The lines of one bill under a bill list: 单号, 明细项目, 单价, 数量 and 合计金额
// with their sums, 备注.
class BillLinesView : public QWidget {
    Q_OBJECT
public:
    BillLinesView(AppContext &ctx, QWidget *parent);
    // Shows the lines of that bill (none for an empty number). Throws DbError.
    void showBill(const QString &number);
    // Shows the lines of the bill list's current row; a store error is reported, not thrown.
    void showCurrentBill(const RecordSet &bills);

    RecordSet *qyLines;
    GridView *gridLines;

private:
    AppContext &m_ctx;
};
