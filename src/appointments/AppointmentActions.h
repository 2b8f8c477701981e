#pragma once

#include "common/FloatingPanel.h"

#include <QDateTime>
#include <functional>

struct AppContext;
struct GridColumn;
class RecordSet;
class QComboBox;
class QDateTimeEdit;
class QPushButton;

// Setting a status and moving an appointment, as the appointment centre and the
// doctor's day both offer them: the window's edit right, the warning when the
// new time overlaps another appointment of the doctor (moving stays possible),
// a refusal or a store error in a box. True when stored.
namespace AppointmentActions {

inline const QString kNoAppointment = QStringLiteral("请先选择一个预约!");

bool setStatus(AppContext &ctx, bool canEdit, qint64 id, int status);
// The status name of an appointment list's row as the field Status_Name (the
// list reads Reservation_Status), and its grid column "状态": no-shows shaded.
void addStatusField(RecordSet &list);
GridColumn statusColumn();
bool move(AppContext &ctx, bool canEdit, qint64 id, const QDateTime &at, qint64 doctor);

} // namespace AppointmentActions

// "改约": the new start and doctor of one appointment, over its window.
class AppointmentMovePanel : public FloatingPanel {
    Q_OBJECT
public:
    // canEdit is asked when the panel opens and when it stores.
    AppointmentMovePanel(AppContext &ctx, std::function<bool()> canEdit, QWidget *parent);

    QDateTimeEdit *dtAt;
    QComboBox *cbDoctor;
    QPushButton *btnOk;

    // Opens on the appointment's start and doctor; refused without the right or an appointment.
    bool openFor(qint64 id, const QDateTime &at, qint64 doctor);
    // Moves it to what the panel shows; hides and tells moved() when stored.
    bool apply();
    qint64 appointment() const { return m_id; }

signals:
    void moved();

private:
    AppContext &m_ctx;
    std::function<bool()> m_canEdit;
    qint64 m_id = 0;
};
