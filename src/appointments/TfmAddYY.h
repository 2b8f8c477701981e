#pragma once

#include "appointments/AppointmentBook.h"
#include "appointments/AppointmentCalendar.h"
#include "framework/TfmBase.h"
#include "patients/PatientPickPanel.h"

#include <QFrame>
#include <QHash>

class FloatingPanel;
class GridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class RecordSet;

// One day of the month sheet: its number and, in the calendar view, the names
// booked that day. It lights up under the mouse.
class DayCell : public QFrame {
    Q_OBJECT
public:
    DayCell(int cell, QWidget *parent);
    int cell() const { return m_cell; }
    QDate date;            // invalid: no day in this cell
    QList<qint64> ids;     // calendar view: the day's appointments
    QLabel *label;

signals:
    void clicked(int cell);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_cell;
};

// The month sheet's background: the year and month in large faint letters.
class CalendarSheet : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setBackgroundText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// Booking on a month calendar ("添加预约"): click a day from today on, pick a
// half-hour start time, the doctor and the patient, say what it is for and how
// long it takes, save. With a parameter the same calendar is the calendar view
// ("日历型预约查看"): the names booked on each day; a click lists the day.
// Beside the start times it shows the chosen doctor's other appointments of
// the day, so a clash is seen before saving (two at one time stay allowed).
class TfmAddYY : public TfmBase {
    Q_OBJECT
public:
    TfmAddYY(AppContext &ctx, QWidget *owner, const QString &param = {});

    static inline const QString kEntryTitle = QStringLiteral("添加预约");
    static inline const QString kViewTitle = QStringLiteral("日历型预约查看");

    // Entry mode, modally.
    static void openEntry(AppContext &ctx, QWidget *owner);
    // Entry mode for one patient (the recall list's "登记预约"), modally.
    static int openEntryFor(AppContext &ctx, QWidget *owner, qint64 patientId, const QString &name);
    // Calendar view, modally; only the presence of param matters.
    static void openCalendar(AppContext &ctx, QWidget *owner, const QString &param);

    bool isViewMode() const { return m_viewMode; }
    const AppointmentCalendar &calendar() const { return m_calendar; }
    DayCell *cellAt(int cell) const { return m_cells.at(cell - 1); } // 1 … 42
    const AppointmentDraft &draft() const { return m_draft; }
    QDate chosenDay() const { return m_day; }

    // The user's steps, as the controls run them.
    void showMonth(int year, int month);
    void chooseCell(int cell);
    void chooseStart(const QTime &start);
    void takePatient();
    // The patient of the appointment, as if picked in the search panel.
    void setPatient(qint64 id, const QString &name);
    void openDuration();
    void applyDuration();
    void openPatientSearch();
    // A patient not registered yet: the small form, and storing him as the
    // appointment's patient.
    void openNewPatient();
    bool registerPatient();
    bool save();

    QComboBox *cbYear;
    QComboBox *cbMonth;
    QLabel *lblMonthHint;
    CalendarSheet *pnlCalendar;
    FloatingPanel *pnlTime;
    QLabel *lblDay;
    QList<QPushButton *> btnTimes;
    QComboBox *cbDoctor;
    QComboBox *cbPatient;
    QToolButton *btnFindPatient;
    QPlainTextEdit *edtContent;
    QLineEdit *edtDate;
    QLineEdit *edtInterval;
    QPushButton *btnDuration;
    QPushButton *btnSave;
    QLabel *lblDoctorDay;
    QListWidget *lstDoctorDay;
    FloatingPanel *pnlDuration;
    QSpinBox *seHours;
    QSpinBox *seMinutes;
    QPushButton *btnDurationOk;
    PatientPickPanel *pnlPatient;
    QLineEdit *edtSearch;
    GridView *grdPatients;
    RecordSet *qyPatients;
    QPushButton *btnPatientOk;
    QPushButton *btnNewPatient; // "新患者登记", beside the search
    FloatingPanel *pnlNewPatient;
    QLineEdit *edtNewName;
    QComboBox *cbNewSex;
    QLineEdit *edtNewMobile;
    QPushButton *btnRegister;
    FloatingPanel *pnlDetail;
    GridView *grdDetail;
    RecordSet *mtDetail;

protected:
    void prepare() override;

private:
    void buildTimePanel();
    void buildDurationPanel();
    void buildPatientPanel();
    void buildNewPatientPanel();
    void buildDetailPanel();
    void fillDoctors();
    void fillEntryCells();
    void fillViewCells();
    void showDetail(const QList<qint64> &ids);
    void showDoctorDay();

    bool m_viewMode;
    AppointmentCalendar m_calendar;
    AppointmentBook &m_book;
    QList<DayCell *> m_cells;
    QDate m_day;
    AppointmentDraft m_draft;
};
