#pragma once

#include "denture/ProcessOrders.h"
#include "framework/TfmBaseChildBrowse.h"
#include "patients/PatientPickPanel.h"

class SumBarChart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

// "义齿加工查询": the read-only query and statistics view over the processing
// orders. It finds orders by collecting person, doctor, object, shade, date or
// patient, lists one laboratory's or one doctor's orders in a month, lists what
// is due this week or overdue, and groups the orders with subtotals; a chart
// shows the profit per group of the grid (per laboratory when ungrouped).
class TfmYCJG_FIND : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmYCJG_FIND(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("义齿加工查询");

    // The main menu's "义齿加工查询".
    static void openWindow(AppContext &ctx, QWidget *owner);

    QTabWidget *pcPages;
    // "常规查询"
    QLineEdit *edtPatient;    // "患者姓名&P"
    QPushButton *btnFindPatient; // "查找患者"
    QLineEdit *edtTakeMan;    // "取件人&X"
    QLineEdit *edtDoctor;     // "经手医生&T"
    QLineEdit *edtObject;     // "加工内容&N"
    QLineEdit *edtColor;      // "加工色号&S"
    QDateEdit *dtFrom;        // "送加工日期&B"
    QDateEdit *dtTo;          // "至"
    QCheckBox *cbInstant;     // "即时查询"
    QPushButton *btnQuery;    // "查询 &A"
    QPushButton *btnAdvanced; // "高级查询 &A"
    QPushButton *btnShowAll;  // "全部显示 &Q"
    QPushButton *btnDue;      // "到期/超期"
    // "高级统计"
    QDateEdit *dtStatFrom;
    QDateEdit *dtStatTo;
    QCheckBox *cbDateLimit;   // "日期区段限制[送加日期]"
    QCheckBox *cbExpand;      // "展开/折叠"
    QList<QPushButton *> groupButtons; // "按送加工日期" … "按取件医生"
    SumBarChart *chartView;
    // Side panel
    QListWidget *lbUnits;
    QLabel *lnkRefreshUnits;  // "[刷新加工厂信息]"
    QComboBox *cbYear;
    QComboBox *cbMonth;
    QListWidget *lbDoctors;
    PatientPickPanel *pnlPatient;

    // The commands (buttons, boxes and lists call these).
    void runStatement(const ProcessOrders::Statement &s);
    void queryClicked();
    void showAllOrders();
    void showDue();
    void refreshUnits();
    void unitChosen(QListWidgetItem *item);
    void doctorChosen(QListWidgetItem *item);
    void patientChosen(qint64 patientId);
    void groupOn(const QString &field);
    void pageChanged(int page);
    // What the chart shows: profit per group of the grid's first grouping (per
    // laboratory when ungrouped), over the rows the grid shows.
    const QList<ProcessOrders::GroupSum> &chartSums() const { return m_sums; }
    QString chartField() const;

protected:
    void prepare() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildQueryPage();
    QWidget *buildStatisticsPage();
    QWidget *buildSidePanel();
    void instantSearch(QLineEdit *edit);
    void datesChanged();
    void fillYears();
    void updateChart();

    QList<QLineEdit *> m_searchEdits;
    QString m_groupField;
    QList<ProcessOrders::GroupSum> m_sums;
};
