#pragma once

#include <QFlags>
#include <QSet>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Database;

// Substring search over the patients' name, initials, telephones and record
// number that answers each keystroke in about a millisecond at any clinic size.
// It keeps the searched columns in memory with posting lists of every one- and
// two-character piece, and catches up with changes made anywhere (other
// workstations included) through the patient change log before each search.
// Results are exactly those of "column LIKE '%text%'" on SQLite: ASCII letters
// match without regard to case, everything else literally, NULL never matches.
class PatientSearchIndex {
public:
    enum Field : uint8_t { Name = 0x01, Initials = 0x02, Tel = 0x04, Mobile = 0x08, RecordNo = 0x10 };
    Q_DECLARE_FLAGS(Fields, Field)

    explicit PatientSearchIndex(Database &db);

    // Patient IDs, ascending, where any of the fields contains text. Throws DbError.
    std::vector<qint64> search(const QString &text, Fields fields);

    // Reads the change log and applies what changed since the last call.
    void refresh();
    // Drops everything and reads all patients again.
    void reload();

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
        std::unordered_map<uint64_t, Postings> grams; // one or two UTF-16 units
    };

    void ensureLoaded();
    void loadAll();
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
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PatientSearchIndex::Fields)
