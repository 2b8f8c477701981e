/*
 * Carries a bill from the chosen patient to the store. startBill reads the patient's sums and
 * begins a fresh m_bill, and storeBill saves a filled bill and makes it the window's own. Once
 * that bill is stored, linesFixed reports its lines as closed.
 */
#include "charging/BillWindow.h"

#include "charging/ChargeLookups.h"
#include "charging/ChargeParts.h"
#include "framework/Report.h"
#include "common/StoreGuard.h"

#include <QLabel>

BillWindow::BillWindow(AppContext &ctx, QWidget *owner, qint64 patientId, const QString &receiptTemplate)
    : TfmBase(ctx, owner), m_startPatient(patientId), m_receiptTemplate(receiptTemplate)
{
}

void BillWindow::print()
{
    runGuarded(ctx().prompter, [&] {
        // There is no receipt before a save, so printing then does nothing.
        if (auto r = receipt())
            r->preview(this);
    });
}

void BillWindow::designReport()
{
    runGuarded(ctx().prompter, [&] {
        std::unique_ptr<Report> r = receipt();
        if (!r)
            r = ChargeParts::emptyReceipt(ctx(), m_receiptTemplate);
        r->edit(this);
    });
}

bool BillWindow::pickDoctor()
{
    return details->pickDoctor(ctx(), this, [this] { return headerTouched(); });
}

Money::Fen BillWindow::startBill(const ChargePatient &patient)
{
    // Both reads can throw, so they come before any change to the window.
    const Money::Fen balance = BillStore::advanceBalance(ctx().db, patient.id);
    const Money::Fen arrears = BillStore::arrears(ctx().db, patient.id);
    m_balance = balance;
    band->lblName->setText(patient.name);
    band->lblMember->setText(patient.member);
    band->lblBalance->setText(Money::text(m_balance));
    m_bill = BillStore(ctx().db, ctx().login, ctx().clock).start(patient.id);
    // The flag is put back to its former value, not to false, so a caller that had already raised
    // it finds it still raised.
    const bool filling = m_filling;
    m_filling = true;
    details->startBill(*m_bill);
    m_filling = filling;
    return arrears;
}

bool BillWindow::storeBill(Bill &b)
{
    details->fill(b, ctx().clock.today());
    // BillRefused derives from DbError and must be caught first, or a refusal would be shown as an
    // error. Either way m_bill keeps its former value.
    try {
        BillStore(ctx().db, ctx().login, ctx().clock).save(b);
    } catch (const BillRefused &e) {
        ctx().prompter.MsgWarn(e.message());
        return false;
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return false;
    }
    // Stored: a failed read of the balance below must not let the bill be saved twice.
    m_bill = b;
    runGuarded(ctx().prompter, [&] {
        m_balance = BillStore::advanceBalance(ctx().db, b.patientId);
        band->lblBalance->setText(Money::text(m_balance));
    });
    return true;
}

bool BillWindow::linesFixed()
{
    if (!m_bill || !m_bill->isStored())
        return false;
    ctx().prompter.MsgWarn(BillStore::kLinesFixed);
    return true;
}
