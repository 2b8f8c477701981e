/*
 * Builds the widgets and receipt reports that the charging windows share, and carries a bill's
 * details from the widgets into a Bill. Fields get their caption as accessible name first, and the
 * layout code reads it back to make the visible label. In the details row, prepare picks the
 * starting doctor and date, startBill resets the row for each new bill, and fill copies it out.
 * The doctor is held as an ID beside the displayed name, and the two change together.
 */
#include "charging/ChargeParts.h"

#include "catalogues/Doctors.h"
#include "charging/Bills.h"
#include "charging/ChargeLookups.h"
#include "common/AccessibleNames.h"
#include "common/AppContext.h"
#include "common/AppIcon.h"
#include "common/TextRoutines.h"
#include "framework/AmountEdit.h"
#include "framework/DateBox.h"
#include "framework/GridView.h"
#include "framework/Report.h"
#include "framework/WindowLinks.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ChargeParts {

// The order matters: index 0 is what refuseEmptyAdvance and startBill fall back to. The wording
// matters too, since refuseEmptyAdvance compares an entry's text with Bill::kDeductAdvance and
// fill stores the text itself in the bill.
const QStringList &paymentMethods()
{
    static const QStringList m{QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("会员卡"),
                               QStringLiteral("银行卡"), QStringLiteral("医保卡"), QStringLiteral("扣减预付款"),
                               QStringLiteral("其他")};
    return m;
}

const QStringList &rates()
{
    // Built once, on the first call, so the returned reference stays valid. Counting in whole
    // hundredths avoids rounding drift: 100, 95 … 10 gives 19 entries, and the first, 1.00, is
    // what a new rateBox shows.
    static const QStringList r = [] {
        QStringList out;
        for (int h = 100; h >= 10; h -= 5)
            out << rateText(h);
        return out;
    }();
    return r;
}

QString rateText(int hundredths)
{
    return Money::text2(hundredths);
}

// Reuses the money parser because a rate also has two decimals: "0.85" gives 85. Text that does
// not parse counts as 100, which is no discount.
int rateHundredths(const QString &rateText)
{
    return int(Money::parse(rateText).value_or(100));
}

AmountEdit *amountField(QWidget *parent, const QString &name, const QString &caption, bool readOnly, int minimumWidth,
                        const AmountRule &rule)
{
    auto *e = new AmountEdit(rule, parent);
    e->setObjectName(name);
    e->setAccessibleName(caption);
    e->setReadOnly(readOnly);
    e->setMinimumWidth(minimumWidth);
    return e;
}

bool refuseEmptyAdvance(AppContext &ctx, QComboBox *methods, int index, Money::Fen balance)
{
    // Any other method passes whatever the balance. For the deduction, a balance of 1 fen is
    // enough, while 0 or a negative one is refused.
    if (methods->itemText(index) != Bill::kDeductAdvance || balance > 0)
        return true;
    ctx.prompter.MsgWarn(kNoAdvance);
    // Changing the index makes the box emit its change signal again; a handler that calls back
    // here then sees the first method and passes at the test above.
    methods->setCurrentIndex(0);
    return false;
}

QComboBox *rateBox(QWidget *parent, const QString &caption)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cbRate"));
    c->setAccessibleName(caption);
    c->addItems(rates());
    return c;
}

// Each field must have its accessible name before it comes here, because the label copies the text
// once. The layout is returned uninstalled, so the caller has to add it to a widget or another
// layout.
QGridLayout *captionedRow(QWidget *parent, std::initializer_list<QWidget *> fields)
{
    auto *row = new QGridLayout;
    int col = 0;
    for (QWidget *w : fields) {
        row->addWidget(new QLabel(w->accessibleName(), parent), 0, col);
        // The column advances only here, after the label and its field have both used it.
        row->addWidget(w, 1, col++);
    }
    return row;
}

QPushButton *addButton(QBoxLayout *row, QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Inside a QDialog a push button is auto-default, so without this Enter in a field could click
    // it.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

namespace {

QString receiptTitle(AppContext &ctx)
{
    return ctx.login.CurrentCompanyName + QStringLiteral("收费单据");
}

} // namespace

std::unique_ptr<Report> receipt(AppContext &ctx, const QString &templateName, const QString &billNumber, Money::Fen owed)
{
    // The column name has to suit the template: only the itemised one gets 明细项目, and every other
    // name gets 项目名称.
    const QString lineName = templateName == Report::kItemisedReceipt ? QStringLiteral("明细项目") : QStringLiteral("项目名称");
    const ReceiptRows rows = ChargeLookups::receipt(ctx.db, billNumber, lineName, owed);
    auto r = std::make_unique<Report>(ctx, templateName);
    r->setDataset(Report::kMaster, rows.header);
    r->setDataset(Report::kLines, rows.lines);
    r->setVariable(QStringLiteral("Title"), receiptTitle(ctx));
    // The amount in words comes from the stored payment, not from owed, and is worded from 0 when
    // the bill is not found.
    r->setVariable(QStringLiteral("ssje"), MoneyToChinese(Money::toDouble(rows.paid)));
    return r;
}

// Sets only the title; no dataset is attached and ssje is left unset.
std::unique_ptr<Report> emptyReceipt(AppContext &ctx, const QString &templateName)
{
    auto r = std::make_unique<Report>(ctx, templateName);
    r->setVariable(QStringLiteral("Title"), receiptTitle(ctx));
    return r;
}

} // namespace ChargeParts

PatientBand::PatientBand(QWidget *parent, const QString &findTip) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPatientBand"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    auto value = [this](const QString &name, const QString &caption) {
        auto *l = new QLabel(this);
        l->setObjectName(name);
        AccessibleNames::giveCaption(l, caption);
        l->setMinimumWidth(90);
        l->setStyleSheet(QStringLiteral("color: #0b3d91; font-weight: bold"));
        return l;
    };
    lblName = value(QStringLiteral("lblName"), QStringLiteral("患者姓名:"));
    lblMember = value(QStringLiteral("lblMember"), QStringLiteral("会员等级:"));
    lblBalance = value(QStringLiteral("lblBalance"), QStringLiteral("预付款还剩:"));
    btnFind = new QToolButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(AppIcon::findIcon());
    btnFind->setToolTip(findTip);
    btnFind->setAccessibleName(findTip);
    // giveCaption must have run on the value label before this, as the visible caption is read
    // back from its accessible description.
    m_row->addWidget(new QLabel(lblName->accessibleDescription() + u':', this));
    m_row->addWidget(lblName);
    m_row->addWidget(btnFind);
    for (QLabel *l : {lblMember, lblBalance}) {
        m_row->addSpacing(20);
        m_row->addWidget(new QLabel(l->accessibleDescription() + u':', this));
        m_row->addWidget(l);
    }
    m_row->addStretch(1);
}

void PatientBand::addAfterFind(QWidget *w)
{
    // The position is looked up on each call, so with several calls the widget added last stands
    // closest to the magnifier.
    m_row->insertWidget(m_row->indexOf(btnFind) + 1, w);
}

BillDetailsRow::BillDetailsRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlDetails"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    edtMemo = new QLineEdit(this);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setAccessibleName(QStringLiteral("备注"));
    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->setAccessibleName(QStringLiteral("支付方式"));
    cbMethod->addItems(ChargeParts::paymentMethods());
    edtDoctor = new QLineEdit(this);
    edtDoctor->setObjectName(QStringLiteral("edtDoctor"));
    edtDoctor->setAccessibleName(QStringLiteral("经手医生："));
    // Typing is blocked because the bill stores m_doctorId; a typed name would not change that ID.
    edtDoctor->setReadOnly(true);
    btnDoctor = new QToolButton(this);
    btnDoctor->setObjectName(QStringLiteral("btnDoctor"));
    btnDoctor->setText(QStringLiteral("…"));
    deDate = new DateBox(this);
    deDate->setObjectName(QStringLiteral("deDate"));
    deDate->setAccessibleName(QStringLiteral("收费日期"));
    // The list type is spelled out since the fields are pointers to different classes, from which
    // no common type can be deduced. The memo alone gets stretch, so it takes the spare width.
    for (QWidget *w : std::initializer_list<QWidget *>{edtMemo, cbMethod, edtDoctor, deDate}) {
        row->addWidget(new QLabel(w->accessibleName(), this));
        row->addWidget(w, w == edtMemo ? 1 : 0);
        if (w == edtDoctor)
            row->addWidget(btnDoctor);
    }
}

void BillDetailsRow::prepare(AppContext &ctx)
{
    const QList<Doctor> doctors = Doctors::all(ctx.db);
    // With no doctors the ID is 0 and the name empty, and fill then writes 0 into the bill.
    m_doctorId = doctors.isEmpty() ? 0 : doctors.first().id;
    edtDoctor->setText(doctors.isEmpty() ? QString() : doctors.first().name);
    deDate->setToday(ctx.clock.today());
}

// Leaves the doctor as it is, so the last choice carries over to the next bill.
void BillDetailsRow::startBill(const Bill &bill)
{
    edtMemo->clear();
    cbMethod->setCurrentIndex(0);
    deDate->setNullableDate(bill.date);
}

bool BillDetailsRow::pickDoctor(AppContext &ctx, QWidget *owner, const std::function<bool()> &mayChange)
{
    // The current doctor's ID is appended when there is one: 7 gives "Medical_sp-7", none gives
    // "Medical_sp-".
    const std::optional<PickedRow> row = WindowLinks::get().pickDoctor(
        ctx, owner, QStringLiteral("Medical_sp-") + (m_doctorId > 0 ? QString::number(m_doctorId) : QString()));
    // mayChange is asked last, so it does not run when the picker was cancelled or returned a
    // negative ID. On false, both the ID and the shown name stay as they were.
    if (!row || row->id() < 0 || !mayChange())
        return false;
    m_doctorId = row->id();
    edtDoctor->setText(row->value(QStringLiteral("Medical_Name")).toString());
    return true;
}

void BillDetailsRow::checkMethod(AppContext &ctx, int index, Money::Fen balance)
{
    // The result can be dropped because a refusal has already reset cbMethod.
    ChargeParts::refuseEmptyAdvance(ctx, cbMethod, index, balance);
}

void BillDetailsRow::fill(Bill &bill, const QDate &today) const
{
    bill.doctorId = m_doctorId;
    bill.method = cbMethod->currentText();
    bill.memo = edtMemo->text();
    // A cleared date box gives an invalid date, which is replaced by today so the bill gets a
    // date.
    bill.date = deDate->nullableDate().isValid() ? deDate->nullableDate() : today;
}
