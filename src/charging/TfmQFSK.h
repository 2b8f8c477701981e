#pragma once

#include "charging/Bills.h"
#include "framework/TFormNoarMal.h"
#include "patients/PatientPickPanel.h"

#include <optional>

class AmountEdit;
class DateBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class WidgetPrinter;

// "收缴欠费": a payment towards a patient's arrears, stored as a bill without
// lines and without an amount due, on a window laid out as the receipt it prints.
// Paid by "扣减预付款", the payment comes out of the advance balance by the
// rule every bill follows (BillStore::save): never more than the balance.
class TfmQFSK : public TFormNoarMal {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("收缴欠费");
    static inline const QString kNotEditing = QStringLiteral("需要在添加编辑状态下进行操作!");
    static inline const QString kNoPrint = QStringLiteral("您无打印数据的权限。请与管理员联系!");
    static inline const QString kSettingSaved = QStringLiteral("操作成功保存!");

    TfmQFSK(AppContext &ctx, QWidget *owner, qint64 patientId = 0);
    ~TfmQFSK() override;

    static void openWindow(AppContext &ctx, QWidget *owner) { openModal<TfmQFSK>(ctx, owner); }
    static void openForPatient(AppContext &ctx, QWidget *owner, qint64 patientId)
    {
        openModal<TfmQFSK>(ctx, owner, patientId);
    }

    bool entering() const { return m_entering; }
    const std::optional<Bill> &bill() const { return m_bill; }

    QFrame *pnlReceipt;
    QWidget *pnlTitle;
    QLabel *lblTitle;
    QSpinBox *seTitlePos;
    QToolButton *btnSaveSetting;
    QLineEdit *edtName;
    QToolButton *btnFind;
    QLineEdit *edtNumber;
    DateBox *deDate;
    QLineEdit *edtArrears, *edtOwed, *edtCapital;
    AmountEdit *edtPaid;
    QComboBox *cbDoctor, *cbMethod;
    QLineEdit *edtMemo;
    QPushButton *sbSave, *sbPrint;
    PatientPickPanel *pnlPatient;

    void choosePatient(qint64 patientId);
    bool save();
    // The receipt panel as it prints.
    std::unique_ptr<WidgetPrinter> printer();
    void print();
    void saveTitlePosition();

protected:
    bool checksRights() const override { return true; }
    void prepare() override;
    void showEvent(QShowEvent *event) override;

private:
    void paidChanged();
    void methodChosen(int index);
    bool headerTouched();
    void updateButtons();

    qint64 m_startPatient;
    std::optional<Bill> m_bill;
    bool m_entering = false;
    bool m_filling = false;
    Money::Fen m_arrears = 0;
};
