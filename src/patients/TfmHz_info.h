#pragma once

#include "framework/WindowLinks.h"
#include "patients/PatientBrowseBase.h"

class QMenu;
class QPushButton;

// The list of all patients ("患者信息"): letters typed on the list narrow it to
// the patients whose name or spelling code contains them; the way to the
// patient record, the revisits and the charging windows. Other windows let the
// user choose a patient with it: pickPatient().
class TfmHz_info : public PatientBrowseBase {
    Q_OBJECT
public:
    TfmHz_info(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("患者信息");

    // The main menu's "全部患者信息": the list, modally.
    static void openWindow(AppContext &ctx, QWidget *owner);
    // The patient picker of the other windows: the chosen patient's row (read
    // "ID", "hz_Name", "hz_blh" ... ignoring case), nothing when the list was
    // closed without choosing or may not be opened. pickParam as for every
    // list: "0-0-0", or "field-id-x" to start on the patient with that id.
    static std::optional<PickedRow> pickPatient(AppContext &ctx, QWidget *owner,
                                                const QString &pickParam = QStringLiteral("0-0-0"));

    QPushButton *btnAddPatient; // "添加患者"
    QPushButton *btnChargeMenu; // "收费管理"
    QMenu *pmCharge;
    // Edit menu, after the revisit command.
    QAction *nPrepay;      // "预付充值" (hidden)
    QAction *nSimpleCharge; // "简明收费"
    QAction *nItemCharge;  // "明细项目收费"
    // "收费管理" menu.
    QAction *nAdvance;           // "添加预付款" (hidden)
    QAction *nSimpleCharge2;     // "简明收费"
    QAction *nItemCharge2;       // "明细项目收费"

protected:
    // Opens a charging window for the current patient.
    void openCharging(WindowLinks::PatientCommand command);
    bool typeToSearch() const override { return true; }
    void searchTyped(const QString &text) override;
};
