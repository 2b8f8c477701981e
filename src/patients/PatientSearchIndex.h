#pragma once

#include <QFlags>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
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
    // Waits for a background build and takes it over (benchmarks, tests).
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

    static QString normalise(const QString &text); // ASCII letters to lower case

private:
    static constexpr int kFieldCount = 5;
    using Slot = uint32_t;

    // The slots holding one piece: a sorted list while rare, a bitmap once a
    // piece is common (digits, frequent surnames), which is then both smaller and faster.
    struct Postings {
        std::vector<Slot> list;
        std::vector<uint64_t> bits; // used when dense
        uint32_t count = 0;
        bool dense = false;

        bool empty() const { return count == 0; }
        bool contains(Slot s) const;
        void add(Slot s);
        void remove(Slot s);
        void makeDense(size_t slotCount);
        void toList(std::vector<Slot> &out) const;
        size_t bytes() const { return list.capacity() * sizeof(Slot) + bits.capacity() * sizeof(uint64_t); }
    };

    struct FieldData {
        std::u16string text;            // every slot's normalised value, back to back
        std::vector<uint32_t> start;    // per slot
        std::vector<int32_t> length;    // per slot; -1 for NULL
        Postings present;               // slots whose value is not NULL
        std::unordered_map<uint64_t, Postings> grams; // one or two UTF-16 units, three digits
    };

    struct Build;

    void ensureLoaded();
    void loadAll();
    // Takes over what a finished background build read; false when it failed.
    bool adoptBuild();
    void dropBuild();
    void applyChanges(const std::vector<qint64> &ids);
    void setSlot(Slot slot, const QVariant *values); // values[kFieldCount]; nullptr clears
    void clearSlot(Slot slot);
    std::u16string_view value(int field, Slot slot) const;
    void compact();
    // Slots of one field containing needle, as a bitmap over all slots.
    void searchField(int field, const std::u16string &needle, std::vector<uint64_t> &out) const;

    Database &m_db;
    bool m_loaded = false;
    qint64 m_lastSeq = 0;
    QSet<qint64> m_gaps;             // change numbers not yet seen (PostgreSQL commits out of order)
    std::vector<qint64> m_ids;       // slot -> patient ID (0 when deleted)
    std::unordered_map<qint64, Slot> m_slotOf;
    bool m_idsSorted = true;         // slot order is ID order
    qint64 m_maxId = 0;
    int m_deleted = 0;
    FieldData m_fields[kFieldCount];
    std::shared_ptr<Build> m_build;     // a background build under way or finished
    const std::atomic<bool> *m_cancel = nullptr; // set on the worker's own index
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PatientSearchIndex::Fields)
