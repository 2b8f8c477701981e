#include "patients/PatientSearchIndex.h"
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
bool digitTriple(const char16_t *p) { return isDigit(p[0]) && isDigit(p[1]) && isDigit(p[2]); }
uint64_t tripleKey(const char16_t *p) { return 0x200000000ull + uint64_t((p[0] - u'0') * 100 + (p[1] - u'0') * 10 + (p[2] - u'0')); }

void orInto(std::vector<uint64_t> &bits, const std::vector<uint32_t> &members)
{
    for (uint32_t x : members)
        bits[x >> 6] |= uint64_t(1) << (x & 63);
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

bool PatientSearchIndex::Postings::contains(Slot x) const
{
    if (dense)
        return (x >> 6) < bits.size() && (bits[x >> 6] >> (x & 63) & 1);
    return std::binary_search(list.begin(), list.end(), x);
}

void PatientSearchIndex::Postings::add(Slot x)
{
    if (dense) {
        if ((x >> 6) >= bits.size())
            bits.resize((x >> 6) + 1, 0);
        uint64_t &w = bits[x >> 6];
        const uint64_t m = uint64_t(1) << (x & 63);
        count += (w & m) == 0;
        w |= m;
        return;
    }
    if (list.empty() || list.back() < x) {
        list.push_back(x);
        ++count;
        return;
    }
    auto it = std::lower_bound(list.begin(), list.end(), x);
    if (it == list.end() || *it != x) {
        list.insert(it, x);
        ++count;
    }
}

void PatientSearchIndex::Postings::remove(Slot x)
{
    if (dense) {
        if ((x >> 6) >= bits.size())
            return;
        uint64_t &w = bits[x >> 6];
        const uint64_t m = uint64_t(1) << (x & 63);
        count -= (w & m) != 0;
        w &= ~m;
        return;
    }
    auto it = std::lower_bound(list.begin(), list.end(), x);
    if (it != list.end() && *it == x) {
        list.erase(it);
        --count;
    }
}

void PatientSearchIndex::Postings::makeDense(size_t slotCount)
{
    if (dense)
        return;
    bits.assign((slotCount + 63) / 64, 0);
    orInto(bits, list);
    list.clear();
    list.shrink_to_fit();
    dense = true;
}

void PatientSearchIndex::Postings::toList(std::vector<Slot> &out) const
{
    out.clear();
    if (!dense) {
        out = list;
        return;
    }
    out.reserve(count);
    for (size_t w = 0; w < bits.size(); ++w)
        for (uint64_t b = bits[w]; b; b &= b - 1)
            out.push_back(Slot(w * 64 + size_t(__builtin_ctzll(b))));
}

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
    const std::shared_ptr<Build> b = std::move(m_build);
    if (!b->ok || !b->index)
        return false;
    PatientSearchIndex &o = *b->index;
    m_lastSeq = o.m_lastSeq;
    m_gaps = std::move(o.m_gaps);
    m_ids = std::move(o.m_ids);
    m_slotOf = std::move(o.m_slotOf);
    m_idsSorted = o.m_idsSorted;
    m_maxId = o.m_maxId;
    m_deleted = o.m_deleted;
    for (int k = 0; k < kFieldCount; ++k)
        m_fields[k] = std::move(o.m_fields[k]);
    m_loaded = true;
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
    size_t bytes = m_ids.capacity() * sizeof(qint64) + m_slotOf.size() * 32;
    for (const auto &f : m_fields) {
        bytes += f.text.capacity() * 2 + f.start.capacity() * 4 + f.length.capacity() * 4 + f.present.bytes();
        bytes += f.grams.bucket_count() * 8;
        for (const auto &[k, p] : f.grams)
            bytes += 80 + p.bytes();
    }
    return bytes;
}

std::u16string_view PatientSearchIndex::value(int field, Slot slot) const
{
    const FieldData &f = m_fields[field];
    if (f.length[slot] < 0)
        return {};
    return std::u16string_view(f.text).substr(f.start[slot], size_t(f.length[slot]));
}

void PatientSearchIndex::clearSlot(Slot slot)
{
    for (auto &f : m_fields) {
        if (f.length[slot] < 0)
            continue;
        const std::u16string_view v = std::u16string_view(f.text).substr(f.start[slot], size_t(f.length[slot]));
        auto drop = [&](uint64_t key) {
            auto it = f.grams.find(key);
            if (it != f.grams.end()) {
                it->second.remove(slot);
                if (it->second.empty())
                    f.grams.erase(it);
            }
        };
        for (size_t i = 0; i < v.size(); ++i) {
            drop(unitKey(v[i]));
            if (i + 1 < v.size())
                drop(pairKey(v[i], v[i + 1]));
            if (i + 2 < v.size() && digitTriple(v.data() + i))
                drop(tripleKey(v.data() + i));
        }
        f.present.remove(slot);
        f.length[slot] = -1;
    }
}

void PatientSearchIndex::setSlot(Slot slot, const QVariant *values)
{
    for (int k = 0; k < kFieldCount; ++k) {
        FieldData &f = m_fields[k];
        if (f.start.size() <= slot) {
            f.start.resize(slot + 1, 0);
            f.length.resize(slot + 1, -1);
        }
        if (!values || values[k].isNull())
            continue;
        const QString norm = normalise(values[k].toString());
        f.start[slot] = uint32_t(f.text.size());
        f.length[slot] = int32_t(norm.size());
        f.text.append(reinterpret_cast<const char16_t *>(norm.utf16()), size_t(norm.size()));
        f.present.add(slot);
        const char16_t *p = reinterpret_cast<const char16_t *>(norm.utf16());
        for (qsizetype i = 0; i < norm.size(); ++i) {
            f.grams[unitKey(p[i])].add(slot);
            if (i + 1 < norm.size())
                f.grams[pairKey(p[i], p[i + 1])].add(slot);
            if (i + 2 < norm.size() && digitTriple(p + i))
                f.grams[tripleKey(p + i)].add(slot);
        }
    }
}

void PatientSearchIndex::loadAll()
{
    for (auto &f : m_fields)
        f = FieldData{};
    m_ids.clear();
    m_slotOf.clear();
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
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, hz_Name, hz_SP, hz_Tel, hz_Moblie, hz_blh FROM Oral_Patient ORDER BY ID"));
    QVariant values[kFieldCount];
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const Slot slot = Slot(m_ids.size());
        m_ids.push_back(id);
        m_slotOf.emplace(id, slot);
        m_maxId = id;
        for (int k = 0; k < kFieldCount; ++k)
            values[k] = q.value(k + 1);
        setSlot(slot, values);
        if (m_cancel && (slot & 4095) == 0 && m_cancel->load())
            throw BuildCancelled{};
    }
    compact();
    m_loaded = true;
}

void PatientSearchIndex::compact()
{
    // A bitmap costs one bit per patient, a list 32 bits per entry.
    const size_t slotCount = m_ids.size();
    for (auto &f : m_fields) {
        for (auto &[key, p] : f.grams) {
            if (size_t(p.count) * 32 > slotCount)
                p.makeDense(slotCount);
            else
                p.list.shrink_to_fit();
        }
        if (size_t(f.present.count) * 32 > slotCount)
            f.present.makeDense(slotCount);
        f.text.shrink_to_fit();
    }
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
        const auto found = m_slotOf.find(id);
        if (found != m_slotOf.end())
            clearSlot(found->second);
        if (!q.next()) {
            if (found != m_slotOf.end()) {
                m_ids[found->second] = 0;
                m_slotOf.erase(found);
                ++m_deleted;
            }
            continue;
        }
        QVariant values[kFieldCount];
        for (int k = 0; k < kFieldCount; ++k)
            values[k] = q.value(k);
        Slot slot;
        if (found != m_slotOf.end()) {
            slot = found->second;
        } else {
            slot = Slot(m_ids.size());
            if (id < m_maxId)
                m_idsSorted = false;
            m_maxId = std::max(m_maxId, id);
            m_ids.push_back(id);
            m_slotOf.emplace(id, slot);
        }
        setSlot(slot, values);
    }
}

void PatientSearchIndex::searchField(int field, const std::u16string &needle, std::vector<uint64_t> &out) const
{
    const FieldData &f = m_fields[field];
    auto addAll = [&out](const Postings &p) {
        if (!p.dense) {
            orInto(out, p.list);
            return;
        }
        for (size_t w = 0; w < p.bits.size(); ++w)
            out[w] |= p.bits[w];
    };
    if (needle.empty()) {
        addAll(f.present);
        return;
    }
    if (needle.size() == 1) {
        auto it = f.grams.find(unitKey(needle[0]));
        if (it != f.grams.end())
            addAll(it->second);
        return;
    }
    // Two characters, or three digits, are a piece of their own: exact.
    if (needle.size() == 2 || (needle.size() == 3 && digitTriple(needle.data()))) {
        auto it = f.grams.find(needle.size() == 2 ? pairKey(needle[0], needle[1]) : tripleKey(needle.data()));
        if (it != f.grams.end())
            addAll(it->second);
        return;
    }
    // Longer: a match holds every pair of the needle and every three digits in a row; candidates are checked.
    std::vector<const Postings *> pieces;
    auto need = [&](uint64_t key) {
        auto it = f.grams.find(key);
        if (it == f.grams.end())
            return false;
        pieces.push_back(&it->second);
        return true;
    };
    for (size_t i = 0; i + 1 < needle.size(); ++i) {
        if (!need(pairKey(needle[i], needle[i + 1])))
            return;
        if (i + 2 < needle.size() && digitTriple(needle.data() + i) && !need(tripleKey(needle.data() + i)))
            return;
    }
    std::sort(pieces.begin(), pieces.end(), [](auto *a, auto *b) { return a->count < b->count; });
    if (pieces[0]->dense && pieces[1]->dense) {
        // Common pieces (digits of telephone numbers): their bitmaps are and-ed a
        // word at a time rather than testing each slot of the rarer one.
        const auto &a = pieces[0]->bits, &b = pieces[1]->bits;
        const size_t words = std::min({a.size(), b.size(), out.size()});
        for (size_t w = 0; w < words; ++w)
            for (uint64_t m = a[w] & b[w] & ~out[w]; m; m &= m - 1) {
                const Slot s = Slot(w * 64 + size_t(__builtin_ctzll(m)));
                if (value(field, s).find(needle) != std::u16string_view::npos)
                    out[w] |= uint64_t(1) << (s & 63);
            }
        return;
    }
    std::vector<Slot> cand;
    pieces.front()->toList(cand);
    for (size_t i = 1; i < pieces.size() && cand.size() > 16; ++i)
        std::erase_if(cand, [&](Slot s) { return !pieces[i]->contains(s); });
    for (Slot s : cand)
        if (value(field, s).find(needle) != std::u16string_view::npos)
            out[s >> 6] |= uint64_t(1) << (s & 63);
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
    const QString norm = normalise(text);
    const std::u16string needle(reinterpret_cast<const char16_t *>(norm.utf16()), size_t(norm.size()));
    // Each field's matches are or-ed into one bitmap; its bits come out in slot order.
    std::vector<uint64_t> hits((m_ids.size() + 63) / 64, 0);
    for (int k = 0; k < kFieldCount; ++k)
        if (fields & Field(1 << k))
            searchField(k, needle, hits);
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
