#include "patients/PatientSearchIndex.h"
#include "common/Startup.h"
#include "data/Database.h"
#include "patients/PatientChangeLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>

namespace {

const char *const kColumns[] = {"hz_Name", "hz_SP", "hz_Tel", "hz_Moblie", "hz_blh"};

// Keys of one unit are the unit itself; pairs live above 0xFFFF so the two never collide.
uint64_t unitKey(char16_t a) { return a; }
uint64_t pairKey(char16_t a, char16_t b) { return (uint64_t(a) << 16 | b) + 0x10000u; }
// Three digits in a row also have a key (above every pair's): with ten digits
// every pair is common, so in telephone and record numbers only three narrow a search.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
template <class Char>
char16_t unitAt(const Char *p) { return char16_t(std::make_unsigned_t<Char>(*p)); }
template <class Char>
bool digitTriple(const Char *p) { return isDigit(unitAt(p)) && isDigit(unitAt(p + 1)) && isDigit(unitAt(p + 2)); }
template <class Char>
uint64_t tripleKey(const Char *p)
{
    return 0x200000000ull + uint64_t((unitAt(p) - u'0') * 100 + (unitAt(p + 1) - u'0') * 10 + (unitAt(p + 2) - u'0'));
}

// Values are kept in bytes (Latin-1) or in UTF-16; their pieces are the same units either way.
template <class Char, class Fn>
void forEachPiece(std::basic_string_view<Char> v, Fn fn)
{
    for (size_t i = 0; i < v.size(); ++i) {
        fn(unitKey(unitAt(&v[i])));
        if (i + 1 < v.size())
            fn(pairKey(unitAt(&v[i]), unitAt(&v[i + 1])));
        if (i + 2 < v.size() && digitTriple(v.data() + i))
            fn(tripleKey(v.data() + i));
    }
}

size_t varintSize(uint32_t x)
{
    size_t n = 1;
    for (; x >= 0x80; x >>= 7)
        ++n;
    return n;
}

uint8_t *putVarint(uint8_t *p, uint32_t x)
{
    for (; x >= 0x80; x >>= 7)
        *p++ = uint8_t(x | 0x80);
    *p++ = uint8_t(x);
    return p;
}

// Reads a delta-coded list one slot at a time.
struct Decoder {
    const uint8_t *p;
    uint32_t left;
    uint32_t slot = 0;
    bool first = true;

    bool next()
    {
        if (left == 0)
            return false;
        --left;
        uint32_t x = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t b = *p++;
            x |= uint32_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        slot = first ? x : slot + x;
        first = false;
        return true;
    }
};

void setBit(std::vector<uint64_t> &bits, uint32_t x) { bits[x >> 6] |= uint64_t(1) << (x & 63); }
bool testBit(const std::vector<uint64_t> &bits, uint32_t x)
{
    return (x >> 6) < bits.size() && (bits[x >> 6] >> (x & 63) & 1);
}

// What a search asks the change log first: how far it was pruned, then the
// changes since the last one read, in one statement and one round trip. The
// statement is prepared once per connection; only while holes are followed
// (PostgreSQL) is a statement naming them made each time.
const QString kChangesSince = QStringLiteral(
    "SELECT 0 AS part, (SELECT max(seq) FROM patient_change_mark WHERE pruned = 1) AS seq, NULL AS pid "
    "UNION ALL SELECT 1, seq, pid FROM patient_change WHERE seq > ? ORDER BY 1, 2");

struct ChangeCheck {
    explicit ChangeCheck(Database &db) : query(db.connection()) {}
    QSqlQuery query;
    bool prepared = false;
};

} // namespace

// A build on a worker: its own connection and index, handed over once done.
struct PatientSearchIndex::Build {
    std::unique_ptr<QThread> thread;
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::unique_ptr<PatientSearchIndex> index; // loaded on the worker's connection, data only used after
    bool ok = false;
};

namespace {
// Thrown inside the worker's loadAll when the build is called off.
struct BuildCancelled {};
} // namespace

PatientSearchIndex::PatientSearchIndex(Database &db) : m_db(db) {}

PatientSearchIndex::~PatientSearchIndex() { dropBuild(); }

void PatientSearchIndex::dropBuild()
{
    if (!m_build)
        return;
    m_build->cancel = true;
    m_build->thread->wait();
    m_build.reset();
}

void PatientSearchIndex::buildInBackground()
{
    if (m_loaded || m_build)
        return;
    startBuild();
}

void PatientSearchIndex::startBuild()
{
    auto build = std::make_shared<Build>();
    const DatabaseOptions options = m_db.options();
    Build *b = build.get();
    build->thread.reset(QThread::create([b, options] {
        {
            Database db; // a connection serves only the thread that opened it
            QString error;
            if (db.open(options, &error)) {
                auto index = std::make_unique<PatientSearchIndex>(db);
                index->m_cancel = &b->cancel;
                try {
                    index->loadAll();
                    b->ok = true;
                } catch (const DbError &) {
                } catch (const BuildCancelled &) {
                }
                index->m_cancel = nullptr;
                b->index = std::move(index); // its connection is not used again
            }
        }
        b->done = true;
    }));
    m_build = std::move(build);
    m_build->thread->start(QThread::LowPriority);
}

bool PatientSearchIndex::isReady() const { return m_loaded || (m_build && m_build->done); }

void PatientSearchIndex::waitUntilReady()
{
    if (m_build) {
        m_build->thread->wait();
        adoptBuild();
    }
}

bool PatientSearchIndex::adoptBuild()
{
    m_build->thread->wait();
    std::shared_ptr<Build> b = std::move(m_build);
    if (!b->ok || !b->index)
        return false;
    PatientSearchIndex &o = *b->index;
    m_lastSeq = o.m_lastSeq;
    m_gaps = std::move(o.m_gaps);
    m_ids = std::move(o.m_ids);
    m_frozen = o.m_frozen;
    m_addedSlotOf = std::move(o.m_addedSlotOf);
    m_changed = std::move(o.m_changed);
    m_changedBits = std::move(o.m_changedBits);
    m_idsSorted = o.m_idsSorted;
    m_maxId = o.m_maxId;
    m_deleted = o.m_deleted;
    for (int k = 0; k < kFieldCount; ++k)
        m_fields[k] = std::move(o.m_fields[k]);
    m_loaded = true;
    // The build's scratch and the index replaced stay with the heap
    // (keepFreedMemory) unless handed back: tens of megabytes at a big clinic.
    b.reset();
    Startup::giveBackFreedMemory();
    return true;
}

std::vector<qint64> PatientSearchIndex::searchStore(Database &db, const QString &text, Fields fields)
{
    QStringList terms;
    QVariantList values;
    const QString pattern = Dialect::containsPattern(text);
    for (int k = 0; k < kFieldCount; ++k)
        if (fields & Field(1 << k)) {
            terms << db.dialect().like(QString::fromLatin1(kColumns[k]), QStringLiteral("?"));
            values << pattern;
        }
    std::vector<qint64> ids;
    if (terms.isEmpty())
        return ids;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID FROM Oral_Patient WHERE ") + terms.join(QStringLiteral(" OR "))
                               + QStringLiteral(" ORDER BY ID"),
                           values);
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    return ids;
}

QString PatientSearchIndex::normalise(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

size_t PatientSearchIndex::memoryUsage() const
{
    size_t bytes = m_ids.capacity() * sizeof(qint64) + m_changedBits.capacity() * 8 + m_addedSlotOf.size() * 32
        + m_addedSlotOf.bucket_count() * 8 + m_changed.bucket_count() * 8;
    for (const auto &[slot, c] : m_changed) {
        bytes += sizeof(Changed) + 16;
        for (const auto &v : c.value)
            bytes += v.capacity() > 7 ? (v.capacity() + 1) * 2 : 0; // beyond what fits in the string itself
    }
    for (const auto &f : m_fields)
        bytes += f.narrow.capacity() + f.wide.capacity() * 2 + f.end.capacity() * 4 + f.nulls.capacity() * 8
            + f.keys.capacity() * 8 + f.pieces.capacity() * sizeof(Piece) + f.coded.capacity() + f.bitmaps.capacity() * 8;
    return bytes;
}

QString PatientSearchIndex::memoryReport() const
{
    auto mb = [](double b) { return QString::number(b / 1048576.0, 'f', 2); };
    QString r = QStringLiteral("ids %1, changed slots %2, added %3\n").arg(mb(m_ids.capacity() * 8.0)).arg(m_changed.size()).arg(m_addedSlotOf.size());
    for (int k = 0; k < kFieldCount; ++k) {
        const FieldData &f = m_fields[k];
        size_t dense = 0, entries = 0;
        for (const Piece &p : f.pieces) {
            dense += p.dense;
            entries += p.count;
        }
        r += QStringLiteral("%1: text %2 (%3) ends %4 nulls %5 | %6 pieces (%7 bitmaps) %8 entries: keys %9 coded %10 bitmaps %11\n")
                 .arg(QString::fromLatin1(kColumns[k]), mb(f.narrow.capacity() + f.wide.capacity() * 2.0),
                      f.isWide ? QStringLiteral("UTF-16") : QStringLiteral("Latin-1"), mb(f.end.capacity() * 4.0),
                      mb(f.nulls.capacity() * 8.0))
                 .arg(f.keys.size())
                 .arg(dense)
                 .arg(entries)
                 .arg(mb(f.keys.capacity() * 8.0 + f.pieces.capacity() * sizeof(Piece)), mb(f.coded.capacity()),
                      mb(f.bitmaps.capacity() * 8.0));
    }
    return r;
}

// Values as read, in slot order: the texts, ends and NULL bits of each field.
struct PatientSearchIndex::Columns {
    std::vector<qint64> ids;
    FieldData fields[kFieldCount];

    // Room for what is about to come, so that nothing is copied while it grows.
    void reserve(size_t rows, const size_t *units)
    {
        ids.reserve(rows);
        for (int k = 0; k < kFieldCount; ++k) {
            fields[k].narrow.reserve(units[k]);
            fields[k].end.reserve(rows);
            fields[k].nulls.reserve((rows + 63) / 64);
        }
    }

    void add(qint64 id, const std::u16string_view *values, uint8_t nullMask)
    {
        const size_t slot = ids.size();
        ids.push_back(id);
        for (int k = 0; k < kFieldCount; ++k) {
            FieldData &f = fields[k];
            if (slot % 64 == 0)
                f.nulls.push_back(0);
            const std::u16string_view v = values[k];
            if (nullMask >> k & 1) {
                f.nulls.back() |= uint64_t(1) << (slot & 63);
            } else if (f.isWide) {
                f.wide.append(v);
            } else if (std::all_of(v.begin(), v.end(), [](char16_t u) { return u < 0x100; })) {
                for (char16_t u : v)
                    f.narrow.push_back(char(u));
            } else {
                f.wide.reserve(std::max(f.narrow.capacity(), f.narrow.size() + v.size()));
                for (char c : f.narrow)
                    f.wide.push_back(char16_t(uint8_t(c)));
                f.narrow = std::string();
                f.isWide = true;
                f.wide.append(v);
            }
            f.end.push_back(uint32_t(f.isWide ? f.wide.size() : f.narrow.size()));
        }
    }
};

// What is searched for, in both widths the values are kept in.
struct PatientSearchIndex::Needle {
    std::u16string wide;
    std::string narrow;
    bool fitsNarrow = true;

    explicit Needle(const QString &normalised)
        : wide(reinterpret_cast<const char16_t *>(normalised.utf16()), size_t(normalised.size()))
    {
        narrow.reserve(wide.size());
        for (char16_t c : wide) {
            fitsNarrow = fitsNarrow && c < 0x100;
            narrow.push_back(char(c));
        }
    }
};

void PatientSearchIndex::freeze(Columns &&c)
{
    const size_t slotCount = c.ids.size();
    const size_t words = (slotCount + 63) / 64;
    for (int k = 0; k < kFieldCount; ++k) {
        FieldData f = std::move(c.fields[k]);
        auto eachValue = [&](auto fn) {
            for (size_t s = 0; s < slotCount; ++s)
                if (!(f.nulls[s >> 6] >> (s & 63) & 1)) {
                    const uint32_t from = s ? f.end[s - 1] : 0;
                    if (f.isWide)
                        fn(Slot(s), std::u16string_view(f.wide).substr(from, f.end[s] - from));
                    else
                        fn(Slot(s), std::string_view(f.narrow).substr(from, f.end[s] - from));
                }
        };
        // Two passes over the pieces: the first sizes every list, the second
        // writes them in place, so nothing is built only to be copied.
        struct KeyState {
            uint64_t key;
            size_t bytes = 0; // coded size, then the write position
            uint32_t last = 0;
            uint32_t count = 0;
        };
        std::unordered_map<uint64_t, uint32_t> keyIndex;
        std::vector<KeyState> st;
        eachValue([&](Slot s, auto v) {
            forEachPiece(v, [&](uint64_t key) {
                const auto [it, added] = keyIndex.try_emplace(key, uint32_t(st.size()));
                if (added)
                    st.push_back({key});
                KeyState &ks = st[it->second];
                if (ks.count && ks.last == s)
                    return;
                ks.bytes += varintSize(ks.count ? s - ks.last : s);
                ks.last = s;
                ++ks.count;
            });
        });
        keyIndex.clear();
        std::vector<uint32_t> order(st.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return st[a].key < st[b].key; });
        f.keys.reserve(st.size());
        f.pieces.reserve(st.size());
        std::vector<uint32_t> pieceOf(st.size());
        size_t codedBytes = 0, bitmapWords = 0;
        for (uint32_t i : order) {
            KeyState &ks = st[i];
            const bool dense = ks.bytes > words * 8;
            pieceOf[i] = uint32_t(f.pieces.size());
            f.keys.push_back(ks.key);
            f.pieces.push_back({uint32_t(dense ? bitmapWords : codedBytes), ks.count, dense});
            (dense ? bitmapWords : codedBytes) += dense ? words : ks.bytes;
            ks.bytes = 0;
            ks.count = 0;
        }
        for (uint32_t i = 0; i < st.size(); ++i)
            keyIndex.emplace(st[i].key, i);
        f.coded.resize(codedBytes);
        f.bitmaps.assign(bitmapWords, 0);
        eachValue([&](Slot s, auto v) {
            forEachPiece(v, [&](uint64_t key) {
                const uint32_t i = keyIndex.find(key)->second;
                KeyState &ks = st[i];
                if (ks.count && ks.last == s)
                    return;
                const Piece &p = f.pieces[pieceOf[i]];
                if (p.dense) {
                    f.bitmaps[p.at + (s >> 6)] |= uint64_t(1) << (s & 63);
                } else {
                    uint8_t *at = f.coded.data() + p.at + ks.bytes;
                    ks.bytes = size_t(putVarint(at, ks.count ? s - ks.last : s) - (f.coded.data() + p.at));
                }
                ks.last = s;
                ++ks.count;
            });
        });
        keyIndex = {};
        st = {};
        f.narrow.shrink_to_fit();
        f.wide.shrink_to_fit();
        f.end.shrink_to_fit();
        f.nulls.shrink_to_fit();
        m_fields[k] = std::move(f);
    }
    m_ids = std::move(c.ids);
    m_ids.shrink_to_fit();
    m_frozen = Slot(m_ids.size());
    m_addedSlotOf = {};
    m_changed = {};
    m_changedBits.assign(words, 0);
    m_changedBits.shrink_to_fit();
    m_deleted = 0;
    m_idsSorted = true;
    m_maxId = m_ids.empty() ? 0 : m_ids.back();
}

void PatientSearchIndex::frozenValue(int field, Slot slot, std::u16string &out, bool &null) const
{
    const FieldData &f = m_fields[field];
    out.clear();
    null = f.nulls[slot >> 6] >> (slot & 63) & 1;
    const uint32_t from = slot ? f.end[slot - 1] : 0;
    if (f.isWide)
        out.assign(f.wide, from, f.end[slot] - from);
    else
        out.assign(f.narrow.begin() + from, f.narrow.begin() + f.end[slot]);
}

bool PatientSearchIndex::frozenContains(int field, Slot slot, const Needle &needle) const
{
    const FieldData &f = m_fields[field];
    const uint32_t from = slot ? f.end[slot - 1] : 0;
    if (f.isWide)
        return std::u16string_view(f.wide).substr(from, f.end[slot] - from).find(needle.wide) != std::u16string_view::npos;
    return needle.fitsNarrow
        && std::string_view(f.narrow).substr(from, f.end[slot] - from).find(needle.narrow) != std::string_view::npos;
}

void PatientSearchIndex::merge()
{
    // Every live patient in ID order, with the values it has now.
    std::vector<Slot> order;
    order.reserve(m_ids.size() - size_t(m_deleted));
    for (Slot s = 0; s < Slot(m_ids.size()); ++s) {
        const auto it = m_changed.find(s);
        if (it == m_changed.end() || !it->second.deleted)
            order.push_back(s);
    }
    if (!m_idsSorted)
        std::sort(order.begin(), order.end(), [this](Slot a, Slot b) { return m_ids[a] < m_ids[b]; });
    Columns c;
    size_t units[kFieldCount];
    for (int k = 0; k < kFieldCount; ++k) {
        units[k] = m_fields[k].narrow.size() + m_fields[k].wide.size();
        for (const auto &[slot, changed] : m_changed)
            units[k] += changed.value[k].size();
    }
    c.reserve(order.size(), units);
    std::u16string buf[kFieldCount];
    std::u16string_view values[kFieldCount];
    for (Slot s : order) {
        uint8_t nulls = 0;
        const auto it = m_changed.find(s);
        for (int k = 0; k < kFieldCount; ++k) {
            if (it != m_changed.end()) {
                values[k] = it->second.value[k];
                continue;
            }
            bool null;
            frozenValue(k, s, buf[k], null);
            nulls |= uint8_t(null) << k;
            values[k] = buf[k];
        }
        if (it != m_changed.end())
            nulls = it->second.nulls;
        c.add(m_ids[s], values, nulls);
    }
    freeze(std::move(c));
}

bool PatientSearchIndex::slotOf(qint64 id, Slot &slot) const
{
    const auto frozenEnd = m_ids.begin() + m_frozen;
    const auto it = std::lower_bound(m_ids.begin(), frozenEnd, id);
    if (it != frozenEnd && *it == id) {
        slot = Slot(it - m_ids.begin());
        return true;
    }
    const auto added = m_addedSlotOf.find(id);
    if (added == m_addedSlotOf.end())
        return false;
    slot = added->second;
    return true;
}

PatientSearchIndex::Changed &PatientSearchIndex::change(Slot slot)
{
    if (slot < m_frozen)
        setBit(m_changedBits, slot);
    return m_changed[slot];
}

void PatientSearchIndex::loadAll()
{
    for (auto &f : m_fields)
        f = FieldData{};
    m_ids.clear();
    m_frozen = 0;
    m_addedSlotOf.clear();
    m_changed.clear();
    m_changedBits.clear();
    m_gaps.clear();
    m_deleted = 0;
    m_maxId = 0;
    m_idsSorted = true;
    // Whoever reads everything anyway keeps the log small; a failure (another
    // workstation writing) leaves that to the next one.
    try {
        PatientChangeLog::prune(m_db, QDateTime::currentDateTime());
    } catch (const DbError &) {
    }
    // The log position first: a change made while we read is then read again, never missed.
    const qint64 pruned = PatientChangeLog::prunedUpTo(m_db);
    const qint64 newest = m_db.scalar(QStringLiteral("SELECT max(seq) FROM patient_change")).toLongLong();
    m_lastSeq = std::max(newest, pruned);
    if (m_db.dialect().engine() != Engine::SQLite && newest > pruned) {
        // Numbers below the newest whose rows are not there yet may belong to
        // transactions still running: they are followed like any later hole.
        const qint64 floor = std::max(pruned, newest - 1000);
        QSet<qint64> present;
        QSqlQuery seen = m_db.query(QStringLiteral("SELECT seq FROM patient_change WHERE seq > ?"), {floor});
        while (seen.next())
            present.insert(seen.value(0).toLongLong());
        for (qint64 s = floor + 1; s < newest; ++s)
            if (!present.contains(s))
                m_gaps.insert(s);
    }
    Columns c;
    {
        // The sizes are only a hint: a row added meanwhile just grows the columns.
        QSqlQuery sizes = m_db.query(QStringLiteral("SELECT count(*), sum(length(hz_Name)), sum(length(hz_SP)), "
                                                          "sum(length(hz_Tel)), sum(length(hz_Moblie)), sum(length(hz_blh)) "
                                                          "FROM Oral_Patient"));
        if (sizes.next()) {
            size_t units[kFieldCount];
            for (int k = 0; k < kFieldCount; ++k)
                units[k] = size_t(sizes.value(k + 1).toLongLong());
            c.reserve(size_t(sizes.value(0).toLongLong()), units);
        }
    }
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, hz_Name, hz_SP, hz_Tel, hz_Moblie, hz_blh FROM Oral_Patient ORDER BY ID"));
    QString norm[kFieldCount];
    std::u16string_view values[kFieldCount];
    while (q.next()) {
        uint8_t nulls = 0;
        for (int k = 0; k < kFieldCount; ++k) {
            const QVariant v = q.value(k + 1);
            nulls |= uint8_t(v.isNull()) << k;
            norm[k] = v.isNull() ? QString() : normalise(v.toString());
            values[k] = std::u16string_view(reinterpret_cast<const char16_t *>(norm[k].utf16()), size_t(norm[k].size()));
        }
        c.add(q.value(0).toLongLong(), values, nulls);
        if (m_cancel && (c.ids.size() & 4095) == 0 && m_cancel->load())
            throw BuildCancelled{};
    }
    freeze(std::move(c));
    m_loaded = true;
}

void PatientSearchIndex::reload()
{
    dropBuild();
    m_loaded = false;
    ensureLoaded();
}

void PatientSearchIndex::ensureLoaded()
{
    if (!m_loaded)
        loadAll();
}

void PatientSearchIndex::refresh()
{
    // A build started to fold in many changes replaces this index once done;
    // what changed since it read is caught up with below. Failed: this one goes on.
    if (m_loaded && m_build && m_build->done)
        adoptBuild();
    if (!m_loaded && m_build) {
        if (!m_build->done)
            return; // still reading: search() asks the store meanwhile
        if (!adoptBuild()) {
            loadAll();
            return;
        }
    }
    if (!m_loaded) {
        loadAll();
        return;
    }
    QSqlQuery gapQuery;
    QSqlQuery *q = nullptr;
    if (m_gaps.isEmpty()) {
        ChangeCheck &check = m_db.service<ChangeCheck>();
        if (!check.prepared) {
            check.query.setForwardOnly(true);
            if (!check.query.prepare(kChangesSince))
                throw DbError(check.query.lastError().text(), kChangesSince);
            check.prepared = true;
        }
        check.query.bindValue(0, m_lastSeq);
        if (!check.query.exec())
            throw DbError(check.query.lastError().text(), kChangesSince);
        q = &check.query;
    } else {
        QString sql = kChangesSince;
        QVariantList binds{m_lastSeq};
        QStringList marks;
        for (qint64 g : m_gaps) {
            marks << QStringLiteral("?");
            binds << g;
        }
        sql.replace(QStringLiteral("WHERE seq > ?"), QStringLiteral("WHERE seq > ? OR seq IN (") + marks.join(u',') + u')');
        gapQuery = m_db.query(sql, binds);
        q = &gapQuery;
    }
    // The log was pruned past what this index has read (or past a hole it still
    // waits for): what was deleted cannot be caught up with, so read everything.
    const qint64 pruned = q->next() ? q->value(1).toLongLong() : 0;
    if (pruned > m_lastSeq || std::any_of(m_gaps.cbegin(), m_gaps.cend(), [pruned](qint64 g) { return g <= pruned; })) {
        q->finish();
        loadAll();
        return;
    }
    std::vector<qint64> changed;
    while (q->next()) {
        const qint64 seq = q->value(1).toLongLong();
        if (!m_gaps.remove(seq)) {
            // On PostgreSQL a change numbered lower may commit later: remember the holes.
            for (qint64 s = m_lastSeq + 1; s < seq && m_gaps.size() < 1000; ++s)
                m_gaps.insert(s);
            m_lastSeq = std::max(m_lastSeq, seq);
        }
        changed.push_back(q->value(2).toLongLong());
    }
    q->finish();
    if (m_db.dialect().engine() == Engine::SQLite)
        m_gaps.clear(); // writers are serialised there: numbers commit in order
    if (!changed.empty())
        applyChanges(changed);
}

void PatientSearchIndex::applyChanges(const std::vector<qint64> &idsIn)
{
    std::vector<qint64> ids = idsIn;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > 5000) { // a bulk change: reading everything is quicker
        loadAll();
        return;
    }
    for (qint64 id : ids) {
        QSqlQuery q = m_db.query(QStringLiteral("SELECT hz_Name, hz_SP, hz_Tel, hz_Moblie, hz_blh FROM Oral_Patient WHERE ID = ?"),
                                 {id});
        Slot slot;
        const bool known = slotOf(id, slot);
        if (!q.next()) {
            if (known) {
                Changed &c = change(slot);
                m_deleted += !c.deleted;
                c = Changed{};
                c.nulls = (1 << kFieldCount) - 1;
                c.deleted = true;
            }
            continue;
        }
        if (!known) {
            slot = Slot(m_ids.size());
            if (id < m_maxId)
                m_idsSorted = false;
            m_maxId = std::max(m_maxId, id);
            m_ids.push_back(id);
            m_addedSlotOf.emplace(id, slot);
        }
        Changed &c = change(slot);
        m_deleted -= c.deleted;
        c.deleted = false;
        c.nulls = 0;
        for (int k = 0; k < kFieldCount; ++k) {
            const QVariant v = q.value(k);
            c.nulls |= uint8_t(v.isNull()) << k;
            const QString norm = v.isNull() ? QString() : normalise(v.toString());
            c.value[k].assign(reinterpret_cast<const char16_t *>(norm.utf16()), size_t(norm.size()));
        }
    }
    // Each search checks the changed slots one by one: past a few thousand the
    // index is built again on a worker (laying it out takes seconds at a million
    // patients) and this one answers meanwhile; only when changes come faster
    // than that are they folded in here and now.
    const size_t many = std::clamp<size_t>(m_frozen / 64, 256, 4096);
    if (m_changed.size() > 2 * many)
        merge();
    else if (m_changed.size() > many && !m_build)
        startBuild();
}

const PatientSearchIndex::Piece *PatientSearchIndex::piece(const FieldData &f, uint64_t key) const
{
    const auto it = std::lower_bound(f.keys.begin(), f.keys.end(), key);
    return it != f.keys.end() && *it == key ? &f.pieces[size_t(it - f.keys.begin())] : nullptr;
}

void PatientSearchIndex::addPiece(const FieldData &f, const Piece &p, std::vector<uint64_t> &out) const
{
    if (p.dense) {
        const uint64_t *bits = f.bitmaps.data() + p.at;
        const size_t words = std::min(out.size(), (size_t(m_frozen) + 63) / 64);
        for (size_t w = 0; w < words; ++w)
            out[w] |= bits[w];
        return;
    }
    Decoder d{f.coded.data() + p.at, p.count};
    while (d.next())
        setBit(out, d.slot);
}

void PatientSearchIndex::searchField(int field, const Needle &needle, std::vector<uint64_t> &out) const
{
    const FieldData &f = m_fields[field];
    const std::u16string &n = needle.wide;
    if (n.empty()) {
        for (size_t w = 0; w < f.nulls.size(); ++w) {
            uint64_t present = ~f.nulls[w];
            if (w + 1 == f.nulls.size() && m_frozen % 64) // bits past the last frozen slot are no patients
                present &= (uint64_t(1) << (m_frozen % 64)) - 1;
            out[w] |= present;
        }
        return;
    }
    // One or two characters, or three digits, are a piece of their own: exact.
    if (n.size() <= 2 || (n.size() == 3 && digitTriple(n.data()))) {
        const uint64_t key = n.size() == 1 ? unitKey(n[0]) : n.size() == 2 ? pairKey(n[0], n[1]) : tripleKey(n.data());
        if (const Piece *p = piece(f, key))
            addPiece(f, *p, out);
        return;
    }
    // Longer: a match holds every pair of the needle and every three digits in a row; candidates are checked.
    std::vector<const Piece *> pieces;
    auto need = [&](uint64_t key) {
        const Piece *p = piece(f, key);
        if (p)
            pieces.push_back(p);
        return p != nullptr;
    };
    for (size_t i = 0; i + 1 < n.size(); ++i) {
        if (!need(pairKey(n[i], n[i + 1])))
            return;
        if (i + 2 < n.size() && digitTriple(n.data() + i) && !need(tripleKey(n.data() + i)))
            return;
    }
    std::sort(pieces.begin(), pieces.end(), [](auto *a, auto *b) { return a->count < b->count; });
    auto check = [&](Slot s) {
        if (!testBit(out, s) && frozenContains(field, s, needle))
            setBit(out, s);
    };
    if (pieces[0]->dense && pieces[1]->dense) {
        // Common pieces (digits of telephone numbers): their bitmaps are and-ed a
        // word at a time rather than testing each slot of the rarer one.
        const uint64_t *a = f.bitmaps.data() + pieces[0]->at, *b = f.bitmaps.data() + pieces[1]->at;
        const size_t words = (size_t(m_frozen) + 63) / 64;
        for (size_t w = 0; w < words; ++w)
            for (uint64_t m = a[w] & b[w] & ~out[w]; m; m &= m - 1)
                check(Slot(w * 64 + size_t(__builtin_ctzll(m))));
        return;
    }
    std::vector<Slot> cand;
    cand.reserve(pieces[0]->count);
    Decoder first{f.coded.data() + pieces[0]->at, pieces[0]->count};
    while (first.next())
        cand.push_back(first.slot);
    // The next rarest pieces narrow the candidates, walked alongside them.
    for (size_t i = 1; i < pieces.size() && i < 3 && cand.size() > 16; ++i) {
        const Piece &p = *pieces[i];
        if (p.dense) {
            const uint64_t *bits = f.bitmaps.data() + p.at;
            std::erase_if(cand, [bits](Slot s) { return !(bits[s >> 6] >> (s & 63) & 1); });
            continue;
        }
        Decoder d{f.coded.data() + p.at, p.count};
        bool more = d.next();
        std::erase_if(cand, [&](Slot s) {
            while (more && d.slot < s)
                more = d.next();
            return !more || d.slot != s;
        });
    }
    for (Slot s : cand)
        check(s);
}

std::vector<qint64> PatientSearchIndex::search(const QString &text, Fields fields)
{
    std::vector<qint64> ids;
    search(text, fields, ids);
    return ids;
}

void PatientSearchIndex::search(const QString &text, Fields fields, std::vector<qint64> &ids)
{
    refresh();
    if (!m_loaded) {
        ids = searchStore(m_db, text, fields);
        return;
    }
    const Needle needle(normalise(text));
    // Each field's matches are or-ed into one bitmap; its bits come out in slot order.
    std::vector<uint64_t> hits((m_ids.size() + 63) / 64, 0);
    for (int k = 0; k < kFieldCount; ++k)
        if (fields & Field(1 << k))
            searchField(k, needle, hits);
    // What the frozen part says of a changed slot is stale: those are checked by their values now.
    for (size_t w = 0; w < m_changedBits.size(); ++w)
        hits[w] &= ~m_changedBits[w];
    for (const auto &[slot, c] : m_changed)
        for (int k = 0; k < kFieldCount && !c.deleted; ++k)
            if ((fields & Field(1 << k)) && !(c.nulls >> k & 1) && c.value[k].find(needle.wide) != std::u16string::npos) {
                setBit(hits, slot);
                break;
            }
    // Counted first: one allocation at most, not a doubling vector's copies.
    size_t found = 0;
    for (uint64_t w : hits)
        found += size_t(__builtin_popcountll(w));
    ids.clear();
    ids.reserve(found);
    for (size_t w = 0; w < hits.size(); ++w)
        for (uint64_t b = hits[w]; b; b &= b - 1)
            ids.push_back(m_ids[w * 64 + size_t(__builtin_ctzll(b))]);
    if (!m_idsSorted)
        std::sort(ids.begin(), ids.end());
}
