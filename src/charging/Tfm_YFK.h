#pragma once

#include "common/Money.h"
#include "framework/TfmBase.h"

class AmountEdit;
class GridView;
class PatientBand;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RecordSet;

// "预付款处理": recharges and refunds of a patient's advance account, every
// movement of it (the bills' deductions included) and grouped statistics.
class Tfm_YFK : public TfmBase {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("预付款处理");
    static inline const QString kNoPatient = QStringLiteral("您还没有选择患者!");
    static inline const QString kBadAmount = QStringLiteral("请正确填写金额!");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");
    static inline const QString kNoAmount = QStringLiteral("您没有录入充值金额,新数据不能被保存!");
    static inline const QString kOverRefund = QStringLiteral("当前的退款已经超出现有余款,不能继续!");
    static inline const QString kAskDelete = QStringLiteral("您确认删除该记录吗?");
    static inline const QString kDeleteWhileEditing = QStringLiteral("您目前处于数据修改或添加状态下,不能执行删除操作!");
    static inline const QString kAskSaveOnTab = QStringLiteral("还有数据没有保存,在您切换离开前是否保存数据?");

    // patientId 0: no patient until one is picked.
    Tfm_YFK(AppContext &ctx, QWidget *owner, qint64 patientId = 0);
    ~Tfm_YFK() override;

    static void openWindow(AppContext &ctx, QWidget *owner) { openModal<Tfm_YFK>(ctx, owner, qint64(0)); }
    static void openForPatient(AppContext &ctx, QWidget *owner, qint64 patientId)
    {
        openModal<Tfm_YFK>(ctx, owner, patientId);
    }

    enum class Entry { None, Recharge, Refund };
    Entry entry() const { return m_entry; }
    qint64 patientId() const { return m_patientId; }

    PatientBand *band;
    QTabWidget *pcMain;
    // 患者预付款
    AmountEdit *edtAmount;
    QLineEdit *edtDocument, *edtMemo;
    QComboBox *cbMethod;
    QPushButton *btnAdd, *btnDelete, *btnCancel, *btnRecharge;
    GridView *grdMoves;
    // 预付退款
    AmountEdit *edtRefund;
    QLineEdit *edtRefundMemo;
    QPushButton *btnAddRefund, *btnCancelRefund, *btnRefund;
    GridView *grdRefundMoves;
    // 预付款查询统计
    QPushButton *btnByMethod, *btnByDate, *btnByDocument;
    GridView *grdStats;
    RecordSet *qyYsk;

    void addRecharge();
    void confirmRecharge();
    void addRefund();
    void confirmRefund();
    void deleteMovement();
    void cancelEntry();
    // The patient picker's choice.
    void showPatient(qint64 patientId);
    void findPatient();
    void groupStats(const QString &field);

protected:
    bool checksRights() const override { return true; }
    void prepare() override;
    void reject() override;

private:
    void readMovements();
    void setEntry(Entry e);
    // 添加预付款 / 添加退款: only when nothing is being entered and the user may add.
    bool beginEntry(Entry e);
    // 确定充值 / 确定退款 for the entry of that kind.
    void confirm(Entry e);
    bool storeEntry(bool fromTab);
    void tabChanging(int index);

    qint64 m_patientId;
    Entry m_entry = Entry::None;
    int m_tab = 0;
    bool m_switching = false;
};
