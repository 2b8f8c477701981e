#pragma once

#include "charging/Bills.h"
#include "framework/TfmBase.h"

#include <QHash>
#include <memory>
#include <optional>

class DateBox;
class GridView;
class PatientPickPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
class RecordSet;
class Report;

// "价目表明细收费": bill lines picked from the price list with quantity and
// unit price, the amounts below them, and one bill saved with its lines and
// any advance deduction together. The lines are kept in the window until the
// bill is saved, so a bill that is dropped leaves nothing behind.
class TfmJMB_Mx : public TfmBase {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("价目表明细收费");
    static inline const QString kNoPatient = QStringLiteral("您还没有选择患者(点击放大镜按钮),没有数据可供保存!");
    static inline const QString kNoPaid = QStringLiteral("您没有录入实付款!");
    static inline const QString kNoLines = QStringLiteral("目前没有需要保存的记录!");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");
    static inline const QString kAskDeleteLine = QStringLiteral("您确认要删除当前选中记录吗?");
    static inline const QString kAskSaveOnClose = QStringLiteral("目前有数据没有保存!您是否要保存?");
    static inline const QString kNoAdvance = QStringLiteral("预付款为零,请选用其他支付方式!");

    TfmJMB_Mx(AppContext &ctx, QWidget *owner, qint64 patientId = 0);
    ~TfmJMB_Mx() override;

    static void openWindow(AppContext &ctx, QWidget *owner) { openModal<TfmJMB_Mx>(ctx, owner); }
    static void openForPatient(AppContext &ctx, QWidget *owner, qint64 patientId)
    {
        openModal<TfmJMB_Mx>(ctx, owner, patientId);
    }

    bool entering() const { return m_entering; }
    const std::optional<Bill> &bill() const { return m_bill; }

    QLineEdit *edtPy;
    GridView *grdItems;
    RecordSet *qyItems;
    QLabel *lblName, *lblMember, *lblBalance;
    QToolButton *btnFind;
    QTableWidget *twLines;
    QLabel *lblLineTotal, *lblCountTotal;
    QMenu *pmLines;
    QLineEdit *edtPrior, *edtDue, *edtTotal, *edtReduced, *edtPaid, *edtOwed;
    QComboBox *cbRate;
    QLineEdit *edtMemo;
    QComboBox *cbMethod;
    QLineEdit *edtDoctor;
    QToolButton *btnDoctor;
    DateBox *deDate;
    QPushButton *sbSave, *sbDesign, *sbPrint, *sbClose;
    PatientPickPanel *pnlPatient;

    void choosePatient(qint64 patientId);
    // Double-click on an item of the price list.
    void addLine(int itemRow);
    void deleteLine();
    bool save();
    std::unique_ptr<Report> receipt();
    void print();
    void designReport();
    bool pickDoctor();

protected:
    bool checksRights() const override { return true; }
    void prepare() override;
    void reject() override;

private:
    void locateItem(const QString &text);
    void showLines();
    void lineEdited(int row, int column);
    void linesChanged();
    void rateChosen(int index);
    void paidEdited();
    void reducedEdited();
    void methodChosen(int index);
    bool headerTouched();
    bool storeBill(bool quiet);
    void updateButtons();

    qint64 m_startPatient;
    std::optional<Bill> m_bill;
    bool m_entering = false;
    bool m_filling = false;
    qint64 m_doctorId = 0;
    Money::Fen m_prior = 0;
    Money::Fen m_balance = 0;
    Money::Fen m_due = 0;
    std::optional<int> m_rate;
    std::optional<Money::Fen> m_receivable;
    QHash<qint64, QString> m_itemNames;
};
