#pragma once

#include "appointments/AppointmentBook.h"
#include "framework/TfmBaseChildBrowse.h"

class AppointmentMovePanel;
class FloatingPanel;
class QComboBox;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The appointment centre ("预约中心"): today's, tomorrow's and a date range's
// appointments (optionally of one doctor and one patient), all of one doctor
// or one patient; the way to the booking window and the calendar view.
class TfmYYinfo : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmYYinfo(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("预约中心");

    // The main menu's "登记预约": the window, modally.
    static void openWindow(AppContext &ctx, QWidget *owner);

    // Top bar
    QPushButton *btnToday;    // "今日预约 &J"
    QPushButton *btnTomorrow; // "明日预约 &M"
    QPushButton *btnOther;    // "其他时间预约 &Q"
    QPushButton *btnCalendar; // "日历预约 &M"
    QButtonGroup *bgQuery;
    // Left panel
    RecordSet *qyDoctors;
    GridView *grdDoctors;
    RecordSet *qyPatients;
    GridView *grdPatients;
    QLineEdit *edtPatientSearch;
    // Date-range panel
    FloatingPanel *pnlRange;
    QDateEdit *dtFrom;
    QDateEdit *dtTo;
    QCheckBox *cbDoctor;
    QLineEdit *edtDoctor;
    QPushButton *btnPickDoctor;
    QCheckBox *cbPatient;
    QLineEdit *edtPatient;
    QPushButton *btnPickPatient;
    QPushButton *btnFind;
    // Bottom: the current appointment's status, and moving it
    QComboBox *cbStatus;
    QPushButton *btnSetStatus; // "设置状态"
    QPushButton *btnMove;      // "改约"
    AppointmentMovePanel *pnlMove;

    // The commands (buttons call these).
    void showToday();
    void showTomorrow();
    void openRangePanel();
    void findRange();
    void showDoctor(int doctorRow);
    void showPatient(int patientRow);
    void searchPatients(const QString &text);
    void openCalendar();
    void pickDoctor();
    void pickPatient();
    // The picked doctor and patient of the range panel (0: none picked).
    qint64 pickedDoctor() const { return m_doctor; }
    qint64 pickedPatient() const { return m_patient; }
    void setPickedDoctor(qint64 id, const QString &name);
    void setPickedPatient(qint64 id, const QString &name);
    // Sets the current appointment's status (edit right); the list is read again.
    bool setCurrentStatus(int status);
    // Opens "改约" on the current appointment (edit right).
    bool openMovePanel();

protected:
    void prepare() override;
    void addRecord() override;
    void ShowAll() override {}
    void resizeEvent(QResizeEvent *event) override;

private:
    void showList(const ListStatement &s);
    void placeCover();

    QWidget *m_cover;
    qint64 m_doctor = 0;
    qint64 m_patient = 0;
    QHash<qint64, int> m_patientRow;
};
