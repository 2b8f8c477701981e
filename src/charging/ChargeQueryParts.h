#pragma once

#include <QString>
#include <QWidget>

struct AppContext;
class RecordSet;

class GridView;
class QBoxLayout;
class QCheckBox;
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

} // namespace ChargeQueryParts

// The lines of one bill under a bill list: 单号, 明细项目, 单价, 数量 and 合计金额
// with their sums, 备注.
class BillLinesView : public QWidget {
    Q_OBJECT
public:
    BillLinesView(AppContext &ctx, QWidget *parent);
    // Shows the lines of that bill (none for an empty number). Throws DbError.
    void showBill(const QString &number);

    RecordSet *qyLines;
    GridView *gridLines;
};
