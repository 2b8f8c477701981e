#pragma once

#include <QDate>
#include <QString>
#include <functional>

struct AppContext;
class Database;

// Patients' record numbers (病历号): an optional date prefix chosen in the
// settings (year, year and month, or year, month and day), an underscore and
// a running sequence that carries on across days ("2011415_17" is followed the
// next day by "2011416_18"), and the renumbering of every patient.
class RecordNumbers {
public:
    // Which date parts the prefix holds. They are nested: the day implies the
    // month, the month implies the year.
    struct Prefix {
        bool year = false;
        bool month = false;
        bool day = false;
        // What the settings panel shows and the next new patient uses: the
        // prefix followed by "_1" ("2011415_1"), "_1" once everything was
        // unticked, empty when nothing is set.
        QString sample;
        bool operator==(const Prefix &) const = default;
    };
    enum class Part { Year, Month, Day };

    // dentra.dll [blhqz] keys "年", "月", "日": "0" leaves the part out; any other
    // value, or no key at all, uses it.
    static Prefix fromSettings(const AppContext &ctx, const QDate &today);
    static Prefix fromKeys(const QString &year, const QString &month, const QString &day, const QDate &today);
    // Writes the three keys as "-1" (used) or "0".
    static bool saveSettings(const AppContext &ctx, const Prefix &prefix);
    // Ticking or unticking one part; the others follow so the parts stay nested.
    static Prefix toggled(const Prefix &prefix, Part part, bool on, const QDate &today);
    // "2011415" for 15 April 2011: plain numbers, no leading zeros, no separators.
    static QString datePart(const QDate &today, Part upTo);

    // The number a new patient gets: the sample's text before its first "_",
    // "_" and the sequence; the sequence alone when the sample is empty.
    static QString newNumber(const QString &sample, qint64 sequence);

    // The sequence number for the next patient, from the most recently created
    // patient's number: the whole number after its first "_", or the number
    // itself when it has no "_" and fewer than 10 characters; a longer number
    // without "_" (a date and time written as digits) gives the patient count
    // plus 1. When that number holds no whole number, the largest whole-number
    // sequence of all patients plus 1 is used, so one odd number never blocks
    // registering. Throws DbError.
    static qint64 nextSequence(Database &db);

    // The sequence a number carries: Whole (value set), None (a long number
    // without "_") or Bad (no whole number where one belongs).
    enum class Kind { Whole, Long, Bad };
    static Kind sequenceOf(const QString &number, qint64 *value);

    enum class RenumberMode {
        Sequence,       // every number becomes 1, 2, 3 ... in the order patients were created
        AppendSequence, // "_1", "_2" ... is added after every existing number
    };
    enum class Outcome {
        Done,
        AlreadyAppended, // the first number holds "_" already: refused
        SequenceOnly,    // the first number is a plain sequence (fewer than 10 characters): refused
        Failed,          // the store refused; nothing was changed
        Cancelled,       // stopped on request; nothing was changed
    };
    struct RenumberResult {
        Outcome outcome = Outcome::Done;
        int rows = 0;
        QString error;
    };
    // Renumbers every patient in one transaction. progress(done, total) is
    // called now and then; cancelled() is asked between batches and a yes rolls
    // everything back.
    static RenumberResult renumber(Database &db, RenumberMode mode,
                                   const std::function<void(int done, int total)> &progress = {},
                                   const std::function<bool()> &cancelled = {});
};
