#pragma once

#include "charging/BillAmounts.h"
#include "charging/Bills.h"
#include "framework/TfmBase.h"

#include <QList>
#include <memory>
#include <optional>

class DateBox;
class PatientPickPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Report;

// "简明收费": one amount field per charge item, the amount band, and one bill
// saved with its lines and any advance deduction together.
class Tfm_JmsfNew : public TfmBase {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("简明收费");
    static inline const QString kNoPatient = QStringLiteral("您还没有选择患者(点击放大镜按钮),没有数据可供保存!");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");
    static inline const QString kNoAdvance = QStringLiteral("预付款为零,请选用其他支付方式!");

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
    const std::optional<Bill> &bill() const { return m_bill; }
    const BillAmounts &amounts() const { return m_amounts; }

    // Patient band
    QLabel *lblName, *lblMember, *lblBalance, *lblArrow;
    QToolButton *btnFind;
    // Item panel: one field per item, in table order
    QList<QLineEdit *> itemFields;
    // Amount band
    QLineEdit *edtPrior, *edtDue, *edtTotal, *edtReduced, *edtPaid, *edtOwedNow, *edtOwedTotal;
    QComboBox *cbRate;
    QLineEdit *edtMemo;
    QComboBox *cbMethod;
    QLineEdit *edtDoctor;
    QToolButton *btnDoctor;
    DateBox *deDate;
    QPushButton *sbSave, *sbPrint, *sbClose, *sbDesign;
    PatientPickPanel *pnlPatient;

    void choosePatient(qint64 patientId);
    bool save();
    // The receipt of the saved bill as it prints; nullptr before a save.
    std::unique_ptr<Report> receipt();
    void print();
    void designReport();
    bool pickDoctor();

protected:
    bool checksRights() const override { return true; }
    void prepare() override;

private:
    void itemsChanged();
    void rateChosen(int index);
    void reducedEdited();
    void paidEdited();
    void methodChosen(int index);
    void findClicked();
    bool headerTouched();
    void showAmounts();
    void updateButtons();

    qint64 m_startPatient;
    Mode m_mode = Mode::NoPatient;
    std::optional<Bill> m_bill;
    BillAmounts m_amounts;
    qint64 m_doctorId = 0;
    Money::Fen m_balance = 0;
    bool m_filling = false;
    std::unique_ptr<Report> m_lastReport;
};
