#pragma once

#include "charging/Money.h"

#include <QFrame>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

struct AppContext;
class GridView;
class PatientListRows;
class QLineEdit;
class QPushButton;
class RecordSet;
class Report;

// What the charging windows share: the payment methods and discount rates,
// the patient's band, the patient picker panel and the receipts.
namespace ChargeParts {

// "现金", "转账", "会员卡", "银行卡", "医保卡", "扣减预付款", "其他".
const QStringList &paymentMethods();
// "1.00", "0.95" … "0.10".
const QStringList &rates();
int rateHundredths(const QString &rateText);

struct PatientInfo {
    qint64 id = 0;
    QString name;
    QString member;
};
// The patient's name and member level; an empty name when there is no such patient. Throws DbError.
PatientInfo patient(AppContext &ctx, qint64 id);
// The first doctor of Oral_Medical in table order (id 0 when there is none). Throws DbError.
QPair<qint64, QString> firstDoctor(AppContext &ctx);

// The receipt of a stored bill: sf.html (lines named 项目名称) or sf1.html
// (明细项目). owed is the 欠款 printed. Throws DbError.
std::unique_ptr<Report> receipt(AppContext &ctx, const QString &templateName, const QString &billNumber,
                                Money::Fen owed);
// The same template without a bill, for "修改报表" before anything was saved.
std::unique_ptr<Report> emptyReceipt(AppContext &ctx, const QString &templateName);

} // namespace ChargeParts

// The panel " 选择患者": a search over name and initials through the patient
// search index and a grid of the patients found. Double-clicking a row, or the
// panel's close button, chooses the current row.
class PatientPickPanel : public QFrame {
    Q_OBJECT
public:
    PatientPickPanel(AppContext &ctx, QWidget *parent, const QString &nameCaption, const QString &mobileCaption);
    // Shows the panel with the focus in the search box.
    void open();
    QLineEdit *edtSearch = nullptr;
    GridView *grid = nullptr;
    QPushButton *btnClose = nullptr;
    RecordSet *patients = nullptr;

signals:
    void chosen(qint64 patientId);

private:
    void search(const QString &text);
    void choose();
    AppContext &m_ctx;
    PatientListRows *m_rows = nullptr;
};
