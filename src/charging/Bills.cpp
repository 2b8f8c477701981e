/*
 * Stores bills and advance payments, and works out arrears and balances by summing their rows each
 * time. A bill gets its number from start; save then inserts header, lines and any deduction
 * together, or, for a bill already stored, checks the change and updates only the header. Saves,
 * recharges and refunds lock the patient's row first, so that a balance cannot change between
 * being read and being used. Leaving a transaction without commit rolls it back, which is why the
 * checks can simply throw.
 */
#include "charging/Bills.h"

#include "common/Clock.h"
#include "data/Database.h"

#include <QVariantMap>

namespace {

// An ID of 0 or less means none was chosen and is stored as NULL.
QVariant orNull(qint64 id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant rateValue(const std::optional<int> &rate)
{
    // A rate of 80 is stored as 0.8; a rate never picked stays NULL, which keeps it apart from a
    // real rate.
    return rate ? QVariant(double(*rate) / 100.0) : QVariant(QMetaType(QMetaType::Double));
}

// The header columns a save and an edit both write.
QVariantMap headerValues(const Bill &bill)
{
    // CREATEDATE is the bill's own date, so an edit writes it too. The number, the patient and
    // Memo_bz are absent here because only the first save writes them.
    return {
        {QStringLiteral("Patient_Handing"), orNull(bill.doctorId)},
        {QStringLiteral("Charge_Yskx"), Money::toStore(bill.receivable)},
        {QStringLiteral("Charge_zk"), rateValue(bill.rate)},
        {QStringLiteral("Charge_YH"), Money::toStore(bill.reduced)},
        {QStringLiteral("Charge_Sskx"), Money::toStore(bill.paid)},
        {QStringLiteral("Charge_Fkfs"), bill.method},
        {QStringLiteral("Charge_Memo"), bill.memo},
        {QStringLiteral("CREATEDATE"), bill.date},
    };
}

// Takes the patient for the rest of the transaction: bills, refunds and deletes
// of one patient then run one after the other (see BillStore::save).
void takePatient(Database &db, qint64 patientId)
{
    // The lock lasts only as long as the transaction, so the caller must have opened one. No row
    // to lock means the patient was deleted.
    if (!db.lockRow(QStringLiteral("Oral_Patient"), patientId))
        throw DbError(BillStore::kPatientGone);
}

// The lines as stored for a bill, in the order they were written.
QList<BillLine> storedLines(Database &db, const QString &number)
{
    // A NULL count stays empty and does not become 0, so a simple bill's line compares equal to
    // the line it was stored from.
    QList<BillLine> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT Charge_ID, Charge_Price, Charge_Count, Charge_Memo FROM Oral_Charge "
                                          "WHERE Charge_dh = ? ORDER BY ID"),
                           {number});
    while (q.next())
        out << BillLine{q.value(0).toLongLong(), Money::fromStore(q.value(1)),
                        q.value(2).isNull() ? std::nullopt : std::optional<int>(q.value(2).toInt()), q.value(3).toString()};
    return out;
}

bool sameLines(const QList<BillLine> &a, const QList<BillLine> &b)
{
    if (a.size() != b.size())
        return false;
    // Lines are compared by position, so the same lines in another order count as changed. An
    // empty memo is stored as NULL and reads back as a null string, which Qt treats as equal to an
    // empty one.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].itemId != b[i].itemId || a[i].price != b[i].price || a[i].count != b[i].count || a[i].memo != b[i].memo)
            return false;
    return true;
}

} // namespace

Money::Fen Bill::linesTotal() const
{
    // A line of 5.00 with count 3 adds 15.00; a line without a count adds its price as it stands.
    Money::Fen t = 0;
    for (const BillLine &l : lines)
        t += l.amount();
    return t;
}

// The login is copied, but the database and the clock are kept as references and must outlive the
// store.
BillStore::BillStore(Database &db, const LoginContext &login, const Clock &clock)
    : m_db(db), m_login(login), m_clock(clock)
{
}

// Without padding two moments can share a number: 11 January and 1 November 2011 both begin
// "2011111". The number is therefore only a proposal until save has checked it.
QString BillStore::numberAt(const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    QString s;
    for (int part : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
        s += QString::number(part);
    return s;
}

Money::Fen BillStore::arrears(Database &db, qint64 patientId)
{
    // Two sums, not one sum of differences: an amount never written counts as 0
    // on its own side only.
    QSqlQuery q = db.query(QStringLiteral("SELECT SUM(Charge_YH), SUM(Charge_Sskx) FROM Oral_ChargeMain WHERE Patient_id=?"),
                           {patientId});
    if (!q.next())
        return 0;
    // Take one bill of 80.00 with 60.00 paid and another of 50.00 with the payment NULL: 130.00
    // less 60.00 gives 70.00. Summing differences would skip the second bill and give 20.00.
    return Money::fromStore(q.value(0)) - Money::fromStore(q.value(1));
}

Money::Fen BillStore::advanceBalance(Database &db, qint64 patientId)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT SUM(Yfk_je), SUM(Yfk_zc) FROM Oral_Ysk WHERE Hz_ID=?"), {patientId});
    if (!q.next())
        return 0;
    // Refunds are negative Yfk_je and lower the first sum, while bill deductions raise the second.
    // A recharge of 500.00, a refund of 100.00 and a deduction of 150.00 leave 400.00 less 150.00,
    // so 250.00.
    return Money::fromStore(q.value(0)) - Money::fromStore(q.value(1));
}

bool BillStore::numberTaken(Database &db, const QString &number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_ChargeMain WHERE Charge_dh=?"), {number}).toLongLong() > 0;
}

Bill BillStore::start(qint64 patientId) const
{
    Bill b;
    // The clock is read once, so number and date cannot fall on different sides of midnight.
    // Nothing is stored yet and the number is not reserved.
    b.started = m_clock.now();
    b.number = numberAt(b.started);
    b.patientId = patientId;
    b.date = b.started.date();
    return b;
}

// The answer holds only while the patient is locked, so save calls this inside the transaction
// that also writes the header.
void BillStore::checkPaymentChange(Database &db, qint64 billId, const std::optional<Money::Fen> &paid,
                                   const QString *method)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT Charge_dh, Patient_id, Charge_Sskx, Charge_Fkfs FROM Oral_ChargeMain "
                                          "WHERE ID = ?"),
                           {billId});
    if (!q.next())
        return; // gone: the update finds nothing to write
    const QString storedMethod = q.value(3).toString();
    // Only a switch to the advance method is refused here; a bill stored with that method passes
    // on to the next check.
    if (method && *method != storedMethod && *method == Bill::kDeductAdvance)
        throw BillRefused(kNoLateDeduction);
    // The deduction row decides, not the payment method: a bill paid from an empty balance has the
    // method but no such row, and its payment can still be changed.
    const bool deducted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Oral_Ysk WHERE ") + kDeductionOf,
                                    {q.value(0), q.value(1)})
                              .toLongLong()
        > 0;
    if (!deducted)
        return;
    const std::optional<Money::Fen> storedPaid =
        q.value(2).isNull() ? std::nullopt : std::optional<Money::Fen>(Money::fromStore(q.value(2)));
    // An unchanged payment and method pass, so the doctor, memo or date of such a bill can still
    // be edited.
    if (paid != storedPaid || (method && *method != storedMethod))
        throw BillRefused(kAdvancePaidFixed);
}

Money::Fen BillStore::save(Bill &bill)
{
    if (bill.isStored()) {
        // Checked and written in one transaction under the patient, so no desk's
        // change slips between the checks and the header they allowed.
        Database::Transaction tx(m_db);
        takePatient(m_db, bill.patientId);
        // Another desk's correction or delete is told as such, before the lines
        // are compared with what may no longer be there.
        const QVariant stored =
            m_db.scalar(QStringLiteral("SELECT RowVersion FROM Oral_ChargeMain WHERE ID = ?"), {bill.id});
        // A null version means the header is gone; a different one means it was changed since this
        // bill was read.
        if (stored.isNull() || stored.toLongLong() != bill.version)
            throw LostEditError(m_db.lostEditText(QStringLiteral("Oral_ChargeMain"), bill.id));
        if (!sameLines(bill.lines, storedLines(m_db, bill.number)))
            throw BillRefused(kLinesFixed);
        checkPaymentChange(m_db, bill.id, bill.paid, &bill.method);
        updateHeader(bill);
        tx.commit();
        // An edit never takes money from the advance balance.
        return 0;
    }
    // These defaults serve bills not made by start. The start time must be valid, because adding
    // milliseconds to an invalid QDateTime leaves it invalid and the number search below could not
    // move on.
    if (!bill.started.isValid())
        bill.started = m_clock.now();
    if (bill.number.isEmpty())
        bill.number = numberAt(bill.started);
    if (!bill.date.isValid())
        bill.date = m_clock.today();

    for (int attempt = 0;; ++attempt) {
        // A number already stored takes the next millisecond's number.
        while (numberTaken(m_db, bill.number)) {
            // After 9:05:07.999 on 3 January 2011, "201113957999", comes 9:05:08.000,
            // "2011139580". The bill's date is not touched.
            bill.started = bill.started.addMSecs(1);
            bill.number = numberAt(bill.started);
        }
        try {
            Database::Transaction tx(m_db);
            // Before the balance is read: another desk's deduction for this patient ends first.
            takePatient(m_db, bill.patientId);
            const QDateTime now = m_clock.now();
            Money::Fen deducted = 0;
            // Kept in a local so that a failed attempt leaves the bill's memo alone and a retry
            // does not carry the rejected number.
            QString systemMemo = bill.systemMemo;
            if (bill.method == Bill::kDeductAdvance) {
                // The balance as stored now, not as a window showed it a while ago.
                const Money::Fen balance = advanceBalance(m_db, bill.patientId);
                const Money::Fen paid = bill.paid.value_or(0);
                // A payment of 300.00 against a balance of 200.00 deducts 200.00. A negative
                // balance or payment deducts nothing, and then neither the memo nor a deduction
                // row is written.
                deducted = paid > balance ? balance : paid;
                if (deducted < 0)
                    deducted = 0;
                if (deducted > 0)
                    systemMemo = QStringLiteral("扣减预付款:") + bill.number;
            }
            // The header first: the unique number index refuses a clash before any line is written.
            QVariantMap header = headerValues(bill);
            header.insert({
                {QStringLiteral("Charge_dh"), bill.number},
                {QStringLiteral("Patient_id"), orNull(bill.patientId)},
                {QStringLiteral("Memo_bz"), systemMemo},
                {QStringLiteral("COMPANYID"), m_login.CurrentCompanyID.toLongLong()},
                {QStringLiteral("CREATEMAN"), m_login.CurrentUserName},
                {QStringLiteral("CREATETIME"), now},
                {QStringLiteral("MODIFYMAN"), QString(10, u' ')},
            });
            const qint64 id = m_db.insertRow(QStringLiteral("Oral_ChargeMain"), header);
            // Every line carries its bill's date: the line queries find a bill's lines by day.
            for (const BillLine &l : bill.lines) {
                // Lines point to their header by number, not by ID, so the number must be final by
                // now. Missing counts, empty memos and unwanted audit values go in as NULL.
                m_db.exec(QStringLiteral("INSERT INTO Oral_Charge (Charge_dh,Charge_ID,Charge_Price,Charge_Count,Charge_Memo,"
                                         "Patient_id,COMPANYID,CREATEMAN,CREATEDATE) VALUES (?,?,?,?,?,?,?,?,?)"),
                          {bill.number, l.itemId, Money::toDouble(l.price),
                           l.count ? QVariant(*l.count) : QVariant(QMetaType(QMetaType::Int)),
                           l.memo.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(l.memo),
                           orNull(bill.patientId),
                           bill.lineAudit ? QVariant(m_login.CurrentCompanyID.toLongLong()) : QVariant(QMetaType(QMetaType::LongLong)),
                           bill.lineAudit ? QVariant(m_login.CurrentUserName) : QVariant(QMetaType(QMetaType::QString)),
                           bill.date});
            }
            // The row names the bill and leaves Yfk_je unset, which is how kDeductionOf recognises
            // it later; changing these columns would let a deducted payment be edited.
            if (deducted > 0)
                m_db.exec(QStringLiteral("INSERT INTO Oral_Ysk (Hz_ID,Yfk_zc,Yfk_date,Yfk_ysdj,Yfk_Memo) VALUES (?,?,?,?,?)"),
                          {bill.patientId, Money::toDouble(deducted), now, bill.number,
                           QString(QStringLiteral("为") + bill.number + QStringLiteral("单付款!"))});
            tx.commit();
            // Set only after the commit, because a positive ID makes isStored true and sends the
            // next save down the edit path.
            bill.id = id;
            bill.version = 0; // the store's default
            bill.systemMemo = systemMemo;
            return deducted;
        } catch (const DbError &) {
            // Another workstation stored the same number between the check and
            // the insert: everything was rolled back, try the next number.
            if (attempt < 100 && numberTaken(m_db, bill.number))
                continue;
            // Errors other than a number clash end here, such as a deleted patient, and so does a
            // clash after a hundred retries.
            throw;
        }
    }
}

void BillStore::updateHeader(Bill &bill)
{
    const QDateTime now = m_clock.now();
    QVariantMap header = headerValues(bill);
    header.insert({
        {QStringLiteral("MODIFYMAN"), m_login.CurrentUserName},
        {QStringLiteral("MODIFYDATE"), now.date()},
        {QStringLiteral("MODIFYTIME"), now},
    });
    const QVariant version(bill.version);
    // The update matches both ID and version, so no row written means another workstation got
    // there first.
    if (m_db.updateRow(QStringLiteral("Oral_ChargeMain"), bill.id, header, &version) == 0)
        throw LostEditError(m_db.lostEditText(QStringLiteral("Oral_ChargeMain"), bill.id));
    // Keeps the bill in step with the stored header, so the same object can be edited again.
    ++bill.version;
}

qint64 AdvanceAccount::recharge(qint64 patientId, Money::Fen amount, const QString &method, const QString &document,
                                const QString &memo)
{
    Database::Transaction tx(m_db);
    takePatient(m_db, patientId);
    // Yfk_zc is not set, so a recharge is not taken for a deduction even if its document equals a
    // bill number.
    const qint64 id = m_db.insertRow(QStringLiteral("Oral_Ysk"), {
        {QStringLiteral("Hz_ID"), patientId},
        {QStringLiteral("Yfk_je"), Money::toDouble(amount)},
        {QStringLiteral("Yfk_fs"), method},
        {QStringLiteral("Yfk_date"), m_clock.now()},
        {QStringLiteral("Yfk_ysdj"), document},
        {QStringLiteral("Yfk_Memo"), memo},
    });
    tx.commit();
    return id;
}

std::optional<qint64> AdvanceAccount::refund(qint64 patientId, Money::Fen amount, const QString &memo)
{
    Database::Transaction tx(m_db);
    // The lock comes before the balance is read. Of two refunds of 80.00 from a balance of 100.00,
    // the second then sees 20.00 and is refused.
    takePatient(m_db, patientId);
    if (amount > BillStore::advanceBalance(m_db, patientId))
        return std::nullopt;
    const qint64 id = m_db.insertRow(QStringLiteral("Oral_Ysk"), {
        {QStringLiteral("Hz_ID"), patientId},
        {QStringLiteral("Yfk_je"), Money::toDouble(amount > 0 ? -amount : amount)},
        {QStringLiteral("Yfk_fs"), QStringLiteral("现金")},
        {QStringLiteral("Yfk_date"), m_clock.now()},
        {QStringLiteral("Yfk_Memo"), memo},
    });
    tx.commit();
    return id;
}

void AdvanceAccount::remove(qint64 rowId)
{
    // Balances are summed from the rows, so there is no stored total to correct after a delete.
    m_db.deleteRow(QStringLiteral("Oral_Ysk"), rowId);
}
