#pragma once

#include "framework/TfmBaseChildBrowse.h"

#include <QString>
#include <optional>

struct AppContext;
class QWidget;

// The windows of one module that another module opens: the patient record
// opens a charging window, a bill picks a patient, an order picks a doctor.
// A module asks these links instead of including the other module's windows;
// the top floor, which stands on every module, supplies them (app/AppLinks).
class WindowLinks {
public:
    // The windows opened for one patient from the patient list and record.
    enum class PatientCommand { Advance, SimpleCharge, ItemCharge, Arrears, Revisits };

    virtual ~WindowLinks() = default;

    virtual void openForPatient(PatientCommand command, AppContext &ctx, QWidget *owner, qint64 patientId) = 0;
    // The patient list as a picker; nothing when closed without choosing.
    // pickParam as for every list: "0-0-0", or "field-id-x" to start on that row.
    virtual std::optional<PickedRow> pickPatient(AppContext &ctx, QWidget *owner,
                                                 const QString &pickParam = QStringLiteral("0-0-0")) = 0;
    // The doctor list as a picker (read "ID" and "Medical_Name").
    virtual std::optional<PickedRow> pickDoctor(AppContext &ctx, QWidget *owner,
                                                const QString &pickParam = QStringLiteral("0-0-0")) = 0;

    // The links in use: the ones installed, else links that open nothing (a
    // module's own tests, built without the modules above it).
    static WindowLinks &get();
    static void install(WindowLinks *links);
};
