#pragma once

#include "appointments/AppointmentBook.h"
#include "framework/TfmBaseChildBrowse.h"

class QCheckBox;
class QChart;
class SumBarChart;
class QDateEdit;
class QPushButton;

// Appointment statistics ("预约统计"): appointments counted per patient, per
// doctor or per booking day, over a range of booking days, optionally without
// those whose time has passed. The counts stand in the group footers and in a
// bar chart beside the grid.
class TfmYYTotal : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmYYTotal(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("预约统计");

    // The main menu's "预约统计": the window, modally.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QPushButton *btnByPatient; // "按患者统计"
    QPushButton *btnByDoctor;  // "按接待医生"
    QPushButton *btnByDate;    // "按预约日期"
    QCheckBox *cbExpand;       // "展开/折叠"
    QCheckBox *cbHidePast;     // "不显示过期预约"
    QCheckBox *cbDateRange;    // "日期区段限制"
    QCheckBox *cbNoShows;      // "只统计爽约": the counts per patient and doctor become no-shows
    QDateEdit *dtFrom;
    QDateEdit *dtTo;
    SumBarChart *chartView;

    // The commands (buttons and boxes call these).
    void byPatient();
    void byDoctor();
    void byBookingDate();
    // Reads the rows the boxes and the range ask for, keeping the grouping.
    void runQuery();
    // The statement the boxes and the range ask for.
    ListStatement currentStatement() const;
    // The bars of the chart: rows per group of the current grouping (per doctor
    // when the grid is not grouped), most first.
    const QList<QPair<QString, int>> &counts() const { return m_counts; }
    QString countedField() const { return m_groupField.isEmpty() ? QStringLiteral("Doctor_Name") : m_groupField; }

private:
    void groupOn(const QString &field);
    void updateChart();

    QString m_groupField;
    QList<QPair<QString, int>> m_counts;
};
