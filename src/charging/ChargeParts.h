#pragma once

#include "common/AmountRule.h"
#include "common/Money.h"

#include <QFrame>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct AppContext;
struct Bill;
class AmountEdit;
class DateBox;
class GridView;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RecordSet;
class Report;

// What the charging windows share: the payment methods and discount rates,
// the amount fields, the receipts, and the parts below (patient band, bill
// details, patient picker).
namespace ChargeParts {

inline const QString kNoAdvance = QStringLiteral("预付款为零,请选用其他支付方式!");

// "现金", "转账", "会员卡", "银行卡", "医保卡", "扣减预付款", "其他".
const QStringList &paymentMethods();
// "1.00", "0.95" … "0.10".
const QStringList &rates();
// "0.85" for 85.
QString rateText(int hundredths);
int rateHundredths(const QString &rateText);

// An amount box read through rule; its caption is its accessible name.
AmountEdit *amountField(QWidget *parent, const QString &name, const QString &caption, bool readOnly, int minimumWidth,
                        const AmountRule &rule = AmountRule::money());
// "扣减预付款" picked from methods while the advance balance is not above 0 is
// refused (kNoAdvance) and the first method, 现金, comes back. False when refused.
bool refuseEmptyAdvance(AppContext &ctx, QComboBox *methods, int index, Money::Fen balance);
// The discount drop-down with rates().
QComboBox *rateBox(QWidget *parent, const QString &caption);
// The fields in one row, each under its caption (the accessible name).
QGridLayout *captionedRow(QWidget *parent, std::initializer_list<QWidget *> fields);
// A bottom button that Enter does not press.
QPushButton *addButton(QBoxLayout *row, QWidget *parent, const QString &caption, const QString &name);

// The receipt of a stored bill: sf.html (lines named 项目名称) or sf1.html
// (明细项目). owed is the 欠款 printed. Throws DbError.
std::unique_ptr<Report> receipt(AppContext &ctx, const QString &templateName, const QString &billNumber,
                                Money::Fen owed);
// The same template without a bill, for "修改报表" before anything was saved.
std::unique_ptr<Report> emptyReceipt(AppContext &ctx, const QString &templateName);

} // namespace ChargeParts

// The band over a bill window: 患者姓名 with the magnifier, 会员等级 and 预付款还剩.
class PatientBand : public QWidget {
    Q_OBJECT
public:
    PatientBand(QWidget *parent, const QString &findTip);
    // A widget of the band shown right after the magnifier.
    void addAfterFind(QWidget *w);

    QLabel *lblName, *lblMember, *lblBalance;
    QToolButton *btnFind;

private:
    QHBoxLayout *m_row;
};

// The row under the amounts of a bill: 备注, 支付方式, 经手医生 (picked) and 收费日期.
class BillDetailsRow : public QWidget {
    Q_OBJECT
public:
    explicit BillDetailsRow(QWidget *parent);

    QLineEdit *edtMemo;
    QComboBox *cbMethod;
    QLineEdit *edtDoctor;
    QToolButton *btnDoctor;
    DateBox *deDate;

    // The first doctor and today, as a window opens. Throws DbError.
    void prepare(AppContext &ctx);
    // Empty memo, the first method and the bill's date, for a new bill.
    void startBill(const Bill &bill);
    // The doctor picker; the choice is taken when mayChange() allows it.
    bool pickDoctor(AppContext &ctx, QWidget *owner, const std::function<bool()> &mayChange);
    // "扣减预付款" chosen without a balance is refused (refuseEmptyAdvance).
    void checkMethod(AppContext &ctx, int index, Money::Fen balance);
    // Doctor, method, memo and date (today when none is shown) into the bill.
    void fill(Bill &bill, const QDate &today) const;

private:
    qint64 m_doctorId = 0;
};

