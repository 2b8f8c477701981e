/*
 * Composes patient record numbers from an optional date part, an underscore and a sequence, and
 * finds the sequence for the next patient. The settings become a Prefix whose sample, such as
 * "202435_1", newNumber() cuts at the underscore and completes with the real sequence.
 * nextSequence() takes stored numbers apart again through sequenceOf(), so both sides must agree
 * on the underscore. renumber() works apart from these: it rewrites the numbers of all patients in
 * ID order within one transaction and reports a DbError in its result instead of passing it on.
 */
#include "patients/RecordNumbers.h"

#include "data/Database.h"
#include "common/AppContext.h"

#include <QSqlQuery>
#include <vector>

namespace {

const QString kSection = QStringLiteral("blhqz");
const QString kYear = QStringLiteral("年");
const QString kMonth = QStringLiteral("月");
const QString kDay = QStringLiteral("日");
const QString kSuffix = QStringLiteral("_1");

// A whole number of digits only (no sign, no blanks inside), small enough to count on.
bool wholeNumber(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    // Eighteen digits fit a qint64 with room to spare, so neither the conversion nor the later "+
    // 1" can overflow. The value is written only when the whole text passes.
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    *value = t.toLongLong();
    return true;
}

qint64 patientCount(Database &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toLongLong();
}

} // namespace

// Month and day are not padded with zeros: 5 March 2024 gives "2024", "20243" or "202435",
// depending on upTo.
QString RecordNumbers::datePart(const QDate &today, Part upTo)
{
    QString s = QString::number(today.year());
    if (upTo == Part::Month || upTo == Part::Day)
        s += QString::number(today.month());
    if (upTo == Part::Day)
        s += QString::number(today.day());
    return s;
}

RecordNumbers::Prefix RecordNumbers::fromKeys(const QString &year, const QString &month, const QString &day,
                                              const QDate &today)
{
    Prefix p;
    // A part is left out only when its key says "0"; later parts overwrite the sample.
    if (year.trimmed() != u"0") {
        p.year = true;
        p.sample = datePart(today, Part::Year) + kSuffix;
    }
    // The parts are nested: a month in use switches the year on, and a day in use switches on
    // both, whatever their own keys say. Keys "0", "0", "-1" therefore give all three parts.
    if (month.trimmed() != u"0") {
        p.year = p.month = true;
        p.sample = datePart(today, Part::Month) + kSuffix;
    }
    if (day.trimmed() != u"0") {
        p.year = p.month = p.day = true;
        p.sample = datePart(today, Part::Day) + kSuffix;
    }
    return p;
}

RecordNumbers::Prefix RecordNumbers::fromSettings(const AppContext &ctx, const QDate &today)
{
    // A missing key reads as "-1": used.
    const QString used = QStringLiteral("-1");
    return fromKeys(ctx.setting(kSection, kYear, used), ctx.setting(kSection, kMonth, used),
                    ctx.setting(kSection, kDay, used), today);
}

bool RecordNumbers::saveSettings(const AppContext &ctx, const Prefix &prefix)
{
    // The same two values fromKeys() tells apart: "0" leaves the part out, "-1" uses it.
    auto flag = [](bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); };
    return ctx.setSetting(kSection, kYear, flag(prefix.year)) && ctx.setSetting(kSection, kMonth, flag(prefix.month))
        && ctx.setSetting(kSection, kDay, flag(prefix.day));
}

// Keeps the parts nested as fromKeys() does: switching one on brings in the larger parts,
// switching one off drops the smaller ones. The sample is rebuilt to go with the change.
RecordNumbers::Prefix RecordNumbers::toggled(const Prefix &prefix, Part part, bool on, const QDate &today)
{
    Prefix p = prefix;
    switch (part) {
    case Part::Year:
        if (on) {
            p.year = true;
            p.sample = datePart(today, Part::Year) + kSuffix;
        } else {
            p.year = p.month = p.day = false;
            // With no date part the sample is just "_1", from which newNumber() makes "_7" for
            // sequence 7; sequenceOf() still reads that as 7.
            p.sample = kSuffix;
        }
        break;
    case Part::Month:
        if (on) {
            p.year = p.month = true;
            p.sample = datePart(today, Part::Month) + kSuffix;
        } else {
            p.month = p.day = false;
            p.sample = datePart(today, Part::Year) + kSuffix;
        }
        break;
    case Part::Day:
        if (on) {
            p.year = p.month = p.day = true;
            p.sample = datePart(today, Part::Day) + kSuffix;
        } else {
            p.day = false;
            p.sample = datePart(today, Part::Month) + kSuffix;
        }
        break;
    }
    return p;
}

QString RecordNumbers::newNumber(const QString &sample, qint64 sequence)
{
    const QString seq = QString::number(sequence);
    if (sample.isEmpty())
        return seq;
    // Only the text before the first underscore is kept: "202435_1" with sequence 12 gives
    // "202435_12".
    return sample.section(u'_', 0, 0) + u'_' + seq;
}

// With an underscore, the piece between the first and second one counts: "2024_12_3" gives 12, and
// "2024_" is Bad. Without one, a text under ten characters is taken as the sequence itself, and a
// longer one is Long without being parsed. The value may be null and is written only for Whole.
RecordNumbers::Kind RecordNumbers::sequenceOf(const QString &number, qint64 *value)
{
    qint64 v = 0;
    if (number.contains(u'_')) {
        if (!wholeNumber(number.section(u'_', 1, 1), &v))
            return Kind::Bad;
    } else if (number.size() < 10) {
        if (!wholeNumber(number, &v))
            return Kind::Bad;
    } else {
        return Kind::Long;
    }
    if (value)
        *value = v;
    return Kind::Whole;
}

qint64 RecordNumbers::nextSequence(Database &db)
{
    // The most recently created patient, not the largest number.
    QSqlQuery last = db.query(QStringLiteral("SELECT hz_blh FROM Oral_Patient ORDER BY ID DESC") + db.dialect().limit(1));
    if (!last.next())
        return 1;
    qint64 v = 0;
    switch (sequenceOf(last.value(0).toString(), &v)) {
    case Kind::Whole: return v + 1;
    // A long number without an underscore holds no sequence to carry on from, so the number of
    // patients stands in for it.
    case Kind::Long: return patientCount(db) + 1;
    case Kind::Bad: break;
    }
    // A number typed by hand: carry on after the largest sequence there is.
    QSqlQuery all = db.query(QStringLiteral("SELECT hz_blh FROM Oral_Patient"));
    bool found = false;
    qint64 largest = 0;
    while (all.next()) {
        // Long and Bad numbers are passed over: "A7", "2024_12" and "30" give 30 as the largest,
        // so 31 comes next. When no number qualifies, the patient count is used.
        if (sequenceOf(all.value(0).toString(), &v) == Kind::Whole) {
            largest = found ? std::max(largest, v) : v;
            found = true;
        }
    }
    return found ? largest + 1 : patientCount(db) + 1;
}

RecordNumbers::RenumberResult RecordNumbers::renumber(Database &db, RenumberMode mode,
                                                      const std::function<void(int, int)> &progress,
                                                      const std::function<bool()> &cancelled)
{
    RenumberResult result;
    try {
        QSqlQuery first = db.query(QStringLiteral("SELECT hz_blh FROM Oral_Patient ORDER BY ID") + db.dialect().limit(1));
        if (!first.next())
            return result; // nobody to renumber
        // The first patient by ID decides for the whole table: an underscore means sequences were
        // appended before, and fewer than ten characters means the number is a bare sequence with
        // nothing to append to.
        if (mode == RenumberMode::AppendSequence) {
            const QString number = first.value(0).toString();
            if (number.contains(u'_')) {
                result.outcome = Outcome::AlreadyAppended;
                return result;
            }
            if (number.size() < 10) {
                result.outcome = Outcome::SequenceOnly;
                return result;
            }
        }

        // The old numbers are read in full before the first update, as AppendSequence builds the
        // new ones from them.
        std::vector<qint64> ids;
        std::vector<QString> numbers;
        QSqlQuery rows = db.query(QStringLiteral("SELECT ID, hz_blh FROM Oral_Patient ORDER BY ID"));
        while (rows.next()) {
            ids.push_back(rows.value(0).toLongLong());
            numbers.push_back(rows.value(1).toString());
        }
        const int total = int(ids.size());
        if (progress)
            progress(0, total);

        Database::Transaction tx(db);
        // Many rows per statement: one round trip per batch, also on a server.
        constexpr int kBatch = 200;
        // Cancelling is asked before each batch, not after the last: 450 patients are asked about
        // at 0, 200 and 400, and progress reports 200, 400 and 450.
        for (int from = 0; from < total; from += kBatch) {
            if (cancelled && cancelled()) {
                result.outcome = Outcome::Cancelled; // tx rolls back
                return result;
            }
            const int to = std::min(total, from + kBatch);
            QString cases;
            QString marks;
            QVariantList values;
            for (int i = from; i < to; ++i) {
                // Counts on across batches, so the second batch starts at 201.
                const QString counter = QString::number(i + 1);
                cases += QStringLiteral(" WHEN ? THEN ?");
                values << ids[size_t(i)]
                       << (mode == RenumberMode::Sequence ? counter : numbers[size_t(i)] + u'_' + counter);
            }
            // The IDs are bound a second time, after all the CASE pairs, to follow the order of
            // the question marks; a full batch binds 600 values. The CASE has no ELSE, so without
            // this WHERE every patient outside the batch would get a NULL number.
            for (int i = from; i < to; ++i) {
                marks += i == from ? QStringLiteral("?") : QStringLiteral(",?");
                values << ids[size_t(i)];
            }
            db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_blh = CASE ID") + cases + QStringLiteral(" END WHERE ID IN (")
                        + marks + u')',
                    values);
            if (progress)
                progress(to, total);
        }
        tx.commit();
        // Set only once the commit has gone through; until then no row counts as renumbered.
        result.rows = total;
    } catch (const DbError &e) {
        result.outcome = Outcome::Failed;
        result.error = e.message();
        result.rows = 0;
    }
    return result;
}
