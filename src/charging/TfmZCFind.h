#pragma once

#include "charging/ChargeQueries.h"
#include "charging/ChargeQueryParts.h"
#include "framework/TfmBaseChildBrowse.h"

#include <optional>

class AmountEdit;
class BillLinesView;
class FloatingPanel;
class GroupSumChart;
class QCheckBox;
class QDateEdit;
class QTabWidget;

// "主明细方式收费查询": one row per bill with the current bill's lines below,
// statistics with a chart of the takings, and the panel "患者收款" that
// corrects a bill's amounts.
class TfmZCFind : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmZCFind(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("主明细方式收费查询");
    static inline const QString kNoEditRight = QStringLiteral("您无修改数据的权限。请与管理员联系!");
    static inline const QString kNoDeleteRight = QStringLiteral("您没有删除数据的权限。请与管理员联系!");
    static inline const QString kChangedElsewhere =
        QStringLiteral("该单据已被其他工作站修改或删除,您的修改没有保存,请重新查询后再修改!");
    // The navigation's 主表/明细表查询.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QTabWidget *tabs;
    QDateEdit *dtFrom, *dtTo;
    QLineEdit *edtDoctor, *edtInitials, *edtName;
    QCheckBox *cbInstant, *cbArrears;
    QPushButton *btnToday, *btnYesterday, *btnAll, *btnUngroup;
    QPushButton *btnByDate, *btnByPatient, *btnByDoctor, *btnByNumber, *btnByMonth;
    QDateEdit *dtMonthFrom, *dtMonthTo;
    QCheckBox *cbExpand;
    GroupSumChart *chart;
    BillLinesView *pnlLines;
    RecordSet *qyLines;
    GridView *gridLines;

    // The edit panel "患者收款".
    FloatingPanel *pnlEdit;
    QLineEdit *edtPatient, *edtDoctorName, *edtNumber;
    AmountEdit *edtReceivable, *edtReduced, *edtPaid, *edtRate;
    QLineEdit *edtOwed;
    QLineEdit *edtMemo;
    QPushButton *btnSave, *btnCancel;

    // The commands (controls call these).
    bool runFilter(const ChargeFilter &f);
    void day(int daysBack);
    void showAllInRange();
    void byMonth();
    void groupOn(const QString &field);
    // The panel: open it on the current bill, a discount entered, save, cancel.
    void openEditPanel();
    void rateEntered();
    bool saveEdit();
    void cancelEdit();
    // 修改 opens the panel and 删除 deletes the whole bill, each with this window's own rights message.
    void editClicked() override { openEditPanel(); }
    void deleteClicked() override;
    const std::optional<BillCorrection> &correction() const { return m_edit; }

    // On the statistics tab the chart prints after the grid.
    void printTo(QPrinter *printer) override;

protected:
    void prepare() override;
    void ShowAll() override;
    void editRecord() override { openEditPanel(); }
    void openRecord() override { openEditPanel(); }

private:
    // The floating "患者收款" panel: the bill's amounts, discount and memo.
    void buildEditPanel();
    // What each box, button and tab does.
    void connectCommands();
    void textQuery(QLineEdit *typed);
    ChargeFilter rangeFilter() const;
    ChargeQueryParts::SearchRow searchBoxes() const;
    void loadLines();
    void showCorrection();
    bool takeTyped();

    ChargeStatement m_opening;
    std::optional<BillCorrection> m_edit;
};
