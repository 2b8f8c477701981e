#pragma once

#include "charging/ChargeQueries.h"
#include "framework/TfmBaseChildBrowse.h"

class GroupSumChart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QTabWidget;

// "收费信息查询": one row per bill line, searched by date, patient and doctor,
// grouped for statistics with a chart of the amounts beside the grid; a whole
// bill can be deleted from here.
class TfmSF_Find : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmSF_Find(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("收费信息查询");
    static inline const QString kDeleted = QStringLiteral("记录删除成功!");
    // The main menu's 收费信息查询 and the navigation's 明细收费查询.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QTabWidget *tabs;
    QDateEdit *dtFrom, *dtTo;
    QLineEdit *edtDoctor, *edtName, *edtInitials;
    QCheckBox *cbInstant;
    QPushButton *btnToday, *btnYesterday, *btnAll;
    QPushButton *btnByDate, *btnByPatient, *btnByItem, *btnByDoctor, *btnBySource, *btnByNumber;
    QCheckBox *cbExpand;
    QCheckBox *cbStatRange;
    QDateEdit *dtStatFrom, *dtStatTo;
    QComboBox *cbYear, *cbMonth;
    QListWidget *lbDoctors;
    GroupSumChart *chart;

    // The commands (controls call these).
    void today();
    void yesterday();
    void showAllLines();
    void doctorClicked(int row);
    void groupOn(const QString &field);
    // Deletes the whole bill of the current line.
    void deleteClicked() override;
    // Runs the query of a filter, replacing the grid's rows.
    bool runFilter(const ChargeFilter &f);

    // On the statistics tab the chart prints after the grid.
    void printTo(QPrinter *printer) override;

protected:
    void prepare() override;
    void ShowAll() override { showAllLines(); }

private:
    // What each box, button, list and tab does.
    void connectCommands();
    void textQuery(QLineEdit *typed);
    void dateQuery();
    void statRangeQuery();
    void tabChanged(int index);
    bool onStatistics() const;

    ChargeStatement m_opening;
};
