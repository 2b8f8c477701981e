#pragma once

#include "framework/WindowLinks.h"

// The links between the modules' windows, as the program opens them.
class AppLinks : public WindowLinks {
public:
    void openForPatient(PatientCommand command, AppContext &ctx, QWidget *owner, qint64 patientId) override;
    std::optional<PickedRow> pickPatient(AppContext &ctx, QWidget *owner, const QString &pickParam) override;
    std::optional<PickedRow> pickDoctor(AppContext &ctx, QWidget *owner, const QString &pickParam) override;

    // Installs the program's links once (main, and the tests that cross modules).
    static void installOnce();
};
