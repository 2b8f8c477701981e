#pragma once

#include "charging/Bills.h"
#include "framework/TfmBase.h"
#include "patients/PatientPickPanel.h"

#include <memory>
#include <optional>

class BillDetailsRow;
class PatientBand;
class QPushButton;
class Report;
struct ChargePatient;

// What the two bill windows (简明收费, 价目表明细收费) share: the patient band,
// the details row, the patient picker, the bill being entered, its save and
// its receipt. Each window lays the parts out and keeps its own amounts.
class BillWindow : public TfmBase {
    Q_OBJECT
public:
    static inline const QString kNoPatient = QStringLiteral("您还没有选择患者(点击放大镜按钮),没有数据可供保存!");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");
    // A discount chosen while an amount it is taken from is not a number.
    static inline const QString kNotReal = QStringLiteral("实数错误,继续操作不会影响!");

    const std::optional<Bill> &bill() const { return m_bill; }

    PatientBand *band = nullptr;
    BillDetailsRow *details = nullptr;
    PatientPickPanel *pnlPatient = nullptr;
    QPushButton *sbSave = nullptr, *sbPrint = nullptr, *sbClose = nullptr, *sbDesign = nullptr;

    // The receipt of the saved bill as it prints; nullptr before a save.
    virtual std::unique_ptr<Report> receipt() = 0;
    void print();
    void designReport();
    bool pickDoctor();

protected:
    // receiptTemplate: the template "修改报表" opens before a save. The window
    // makes band, details and pnlPatient where its layout (and tab order) has them.
    BillWindow(AppContext &ctx, QWidget *owner, qint64 patientId, const QString &receiptTemplate);
    bool checksRights() const override { return true; }
    // A change of the header; on a saved bill it begins an edit when the user may edit.
    // False when the change is not taken.
    virtual bool headerTouched() = 0;

    // A new bill for the patient: the band shows him and his advance balance,
    // the details are reset. Returns his arrears. Throws DbError; nothing changes then.
    Money::Fen startBill(const ChargePatient &patient);
    // Stores b with the details row's values; it becomes the window's bill and
    // the band shows the balance left. False when the store refused (the error
    // or the refusal was shown).
    bool storeBill(Bill &b);
    // The bill shown is stored: its lines are fixed, and the user is told so.
    bool linesFixed();

    qint64 m_startPatient;
    std::optional<Bill> m_bill;
    Money::Fen m_balance = 0;
    bool m_filling = false;

private:
    QString m_receiptTemplate;
};
