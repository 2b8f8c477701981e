#pragma once

#include "charging/BillAmounts.h"
#include "charging/BillWindow.h"

#include <QList>
#include <QStringList>

class AmountEdit;
class QComboBox;
class QLabel;
class QLineEdit;

// "简明收费": one amount field per charge item, the amount band, and one bill
// saved with its lines and any advance deduction together.
class Tfm_JmsfNew : public BillWindow {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("简明收费");

    // patientId 0: the user picks the patient first.
    Tfm_JmsfNew(AppContext &ctx, QWidget *owner, qint64 patientId = 0);
    ~Tfm_JmsfNew() override;

    static void openWindow(AppContext &ctx, QWidget *owner) { openModal<Tfm_JmsfNew>(ctx, owner); }
    static void openForPatient(AppContext &ctx, QWidget *owner, qint64 patientId)
    {
        openModal<Tfm_JmsfNew>(ctx, owner, patientId);
    }

    enum class Mode { NoPatient, Entering, Saved, Editing };
    Mode mode() const { return m_mode; }
    const BillAmounts &amounts() const { return m_amounts; }

    QLabel *lblArrow;
    // Item panel: one field per item, in table order
    QList<AmountEdit *> itemFields;
    // Amount band
    QLineEdit *edtPrior, *edtDue, *edtTotal, *edtOwedNow, *edtOwedTotal;
    AmountEdit *edtReduced, *edtPaid;
    QComboBox *cbRate;

    void choosePatient(qint64 patientId);
    bool save();
    std::unique_ptr<Report> receipt() override;

protected:
    void prepare() override;
    bool headerTouched() override;

private:
    void itemsChanged();
    void rateChosen(int index);
    void reducedEdited();
    void paidEdited();
    void methodChosen(int index);
    void findClicked();
    void showAmounts();
    void updateButtons();

    Mode m_mode = Mode::NoPatient;
    BillAmounts m_amounts;
    // The item fields as the stored bill's lines were made from them.
    QStringList m_storedItems;
};
