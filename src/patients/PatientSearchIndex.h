#pragma once

#include <QFlags>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Database;
class QThread;

// Substring search over the patients' name, initials, telephones and record
// number that answers each keystroke in about a millisecond at any clinic size.
// It keeps the searched columns in memory with posting lists of every one- and
// two-character piece and of three digits in a row, and catches up with changes
// made anywhere (other workstations included) through the patient change log
// before each search.
// Results are exactly those of "column LIKE '%text%'" on SQLite: ASCII letters
// match without regard to case, everything else literally, NULL never matches.
class PatientSearchIndex {
public:
    enum Field : uint8_t { Name = 0x01, Initials = 0x02, Tel = 0x04, Mobile = 0x08, RecordNo = 0x10 };
    Q_DECLARE_FLAGS(Fields, Field)

    explicit PatientSearchIndex(Database &db);
    ~PatientSearchIndex();
    PatientSearchIndex(const PatientSearchIndex &) = delete;
    PatientSearchIndex &operator=(const PatientSearchIndex &) = delete;

    // Patient IDs, ascending, where any of the fields contains text. Throws DbError.
    // While a background build runs, the store answers instead (same rows).
    std::vector<qint64> search(const QString &text, Fields fields);
    // The same into ids, whose storage is used again: a search on every
    // keystroke need not ask for megabytes of fresh memory each time.
    void search(const QString &text, Fields fields, std::vector<qint64> &ids);

    // Reads every patient on a worker with a connection of its own, so that
    // nobody waits for it (the program starts it when the database opens).
    // Nothing happens when the index is loaded or being built already.
    void buildInBackground();
    // Loaded, or a background build has finished (taken over at the next search).
    bool isReady() const;
    // Waits for a background build (the first one, or one folding in many
    // changes) and takes it over (benchmarks, tests).
    void waitUntilReady();

    // Reads the change log and applies what changed since the last call.
    void refresh();
    // Drops everything and reads all patients again.
    void reload();

    // The same rows as search() straight from the store, with one
    // "column LIKE '%text%'" per field. Throws DbError.
    static std::vector<qint64> searchStore(Database &db, const QString &text, Fields fields);

    int patientCount() const { return int(m_ids.size()) - m_deleted; }
    // Bytes held by the index, for the benchmarks.
    size_t memoryUsage() const;
    QString memoryReport() const; // the same part by part

    static QString normalise(const QString &text); // ASCII letters to lower case

private:
    static constexpr int kFieldCount = 5;
    using Slot = uint32_t;

    // The index is a compact frozen part, laid out once in ID order, and the few
    // slots changed since, kept aside and checked one by one at each search;
    // once there are too many of those the index is built again.

    // Where one piece's slots are: delta-coded varints while that is smaller,
    // otherwise a bitmap over every frozen slot.
    struct Piece {
        uint32_t at;    // byte offset in coded, or word offset in bitmaps
        uint32_t count; // slots holding it
        bool dense;
    };

    struct FieldData {
        // Frozen values back to back: one byte a unit while every value fits
        // in Latin-1 (telephones, record numbers, initials), otherwise UTF-16.
        std::string narrow;
        std::u16string wide;
        bool isWide = false;
        std::vector<uint32_t> end;   // per frozen slot: where its value ends
        std::vector<uint64_t> nulls; // per frozen slot: a bit when NULL
        std::vector<uint64_t> keys;  // sorted: one or two UTF-16 units, three digits
        std::vector<Piece> pieces;   // per key
        std::vector<uint8_t> coded;
        std::vector<uint64_t> bitmaps;
    };

    // A slot's values since its frozen ones went stale (or since it was added).
    struct Changed {
        std::u16string value[kFieldCount];
        uint8_t nulls = 0; // bit k: field k is NULL
        bool deleted = false;
    };

    struct Columns; // values read, before they are frozen
    struct Needle;
    struct Build;

    void ensureLoaded();
    void loadAll();
    // Takes over what a finished background build read; false when it failed.
    bool adoptBuild();
    void startBuild();
    void dropBuild();
    void applyChanges(const std::vector<qint64> &ids);
    void freeze(Columns &&columns);
    // Lays out the frozen part again with the changed slots folded in.
    void merge();
    bool slotOf(qint64 id, Slot &slot) const;
    Changed &change(Slot slot);
    bool frozenContains(int field, Slot slot, const Needle &needle) const;
    void frozenValue(int field, Slot slot, std::u16string &out, bool &null) const;
    const Piece *piece(const FieldData &f, uint64_t key) const;
    void addPiece(const FieldData &f, const Piece &p, std::vector<uint64_t> &out) const;
    // Frozen slots of one field containing needle, or-ed into a bitmap over all slots.
    void searchField(int field, const Needle &needle, std::vector<uint64_t> &out) const;

    Database &m_db;
    bool m_loaded = false;
    qint64 m_lastSeq = 0;
    QSet<qint64> m_gaps;             // change numbers not yet seen (PostgreSQL commits out of order)
    std::vector<qint64> m_ids;       // slot -> patient ID; frozen slots first, ascending
    Slot m_frozen = 0;               // slots laid out in the frozen part
    std::unordered_map<qint64, Slot> m_addedSlotOf; // slots added since
    std::unordered_map<Slot, Changed> m_changed;
    std::vector<uint64_t> m_changedBits; // frozen slots whose frozen values are stale
    bool m_idsSorted = true;         // slot order is ID order
    qint64 m_maxId = 0;
    int m_deleted = 0;
    FieldData m_fields[kFieldCount];
    std::shared_ptr<Build> m_build;     // a background build under way or finished
    const std::atomic<bool> *m_cancel = nullptr; // set on the worker's own index
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PatientSearchIndex::Fields)
