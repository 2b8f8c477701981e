#pragma once

#include "charging/BillWindow.h"

#include <QHash>

class AmountEdit;
class GridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class RecordSet;

// "价目表明细收费": bill lines picked from the price list with quantity and
// unit price, the amounts below them, and one bill saved with its lines and
// any advance deduction together. The lines are kept in the window until the
// bill is saved, so a bill that is dropped leaves nothing behind.
class TfmJMB_Mx : public BillWindow {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("价目表明细收费");
    static inline const QString kNoPaid = QStringLiteral("您没有录入实付款!");
    static inline const QString kNoLines = QStringLiteral("目前没有需要保存的记录!");
    static inline const QString kAskDeleteLine = QStringLiteral("您确认要删除当前选中记录吗?");
    static inline const QString kAskSaveOnClose = QStringLiteral("目前有数据没有保存!您是否要保存?");

    TfmJMB_Mx(AppContext &ctx, QWidget *owner, qint64 patientId = 0);
    ~TfmJMB_Mx() override;

    static void openWindow(AppContext &ctx, QWidget *owner) { openModal<TfmJMB_Mx>(ctx, owner); }
    static void openForPatient(AppContext &ctx, QWidget *owner, qint64 patientId)
    {
        openModal<TfmJMB_Mx>(ctx, owner, patientId);
    }

    bool entering() const { return m_entering; }

    QLineEdit *edtPy;
    GridView *grdItems;
    RecordSet *qyItems;
    QTableWidget *twLines;
    QLabel *lblLineTotal, *lblCountTotal;
    QMenu *pmLines;
    QLineEdit *edtPrior, *edtDue, *edtTotal, *edtOwed;
    AmountEdit *edtReduced, *edtPaid;
    QComboBox *cbRate;

    void choosePatient(qint64 patientId);
    // Double-click on an item of the price list.
    void addLine(int itemRow);
    void deleteLine();
    bool save();
    std::unique_ptr<Report> receipt() override;

protected:
    void prepare() override;
    void reject() override;
    bool headerTouched() override;

private:
    void locateItem(const QString &text);
    void showLines();
    // 数量合计 and 金额合计 under the lines.
    void showTotals();
    void lineEdited(int row, int column);
    // A line may change: a bill is being entered and it is not stored yet.
    bool linesOpen() const;
    void linesChanged();
    void rateChosen(int index);
    void paidEdited();
    void reducedEdited();
    void methodChosen(int index);
    // Stores the bill being entered; quiet: without the "saved" message.
    bool storeEntered(bool quiet);
    void updateButtons();

    bool m_entering = false;
    Money::Fen m_prior = 0;
    Money::Fen m_due = 0;
    std::optional<int> m_rate;
    std::optional<Money::Fen> m_receivable;
    QHash<qint64, QString> m_itemNames;
};
