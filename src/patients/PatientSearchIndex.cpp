#include "patients/PatientSearchIndex.h"
#include "data/Database.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

const char *const kColumns[] = {"hz_Name", "hz_SP", "hz_Tel", "hz_Moblie", "hz_blh"};

// Keys of one unit are the unit itself; pairs live above 0xFFFF so the two never collide.
uint64_t unitKey(char16_t a) { return a; }
uint64_t pairKey(char16_t a, char16_t b) { return (uint64_t(a) << 16 | b) + 0x10000u; }

void insertSorted(std::vector<uint32_t> &v, uint32_t x)
{
    if (v.empty() || v.back() < x) {
        v.push_back(x);
        return;
    }
    auto it = std::lower_bound(v.begin(), v.end(), x);
    if (it == v.end() || *it != x)
        v.insert(it, x);
}

void eraseSorted(std::vector<uint32_t> &v, uint32_t x)
{
    auto it = std::lower_bound(v.begin(), v.end(), x);
    if (it != v.end() && *it == x)
        v.erase(it);
}

// Intersection of two sorted lists; gallops through the longer one.
std::vector<uint32_t> intersect(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    const auto &small = a.size() <= b.size() ? a : b;
    const auto &large = a.size() <= b.size() ? b : a;
    std::vector<uint32_t> out;
    out.reserve(small.size());
    auto it = large.begin();
    for (uint32_t x : small) {
        it = std::lower_bound(it, large.end(), x);
        if (it == large.end())
            break;
        if (*it == x)
            out.push_back(x);
    }
    return out;
}

} // namespace

PatientSearchIndex::PatientSearchIndex(Database &db) : m_db(db) {}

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
        bytes += f.text.capacity() * 2 + f.start.capacity() * 4 + f.length.capacity() * 4 + f.present.capacity() * 4;
        bytes += f.grams.bucket_count() * 8;
        for (const auto &[k, p] : f.grams)
            bytes += 48 + p.capacity() * sizeof(Slot);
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
        for (size_t i = 0; i < v.size(); ++i) {
            for (uint64_t key : {unitKey(v[i]), i + 1 < v.size() ? pairKey(v[i], v[i + 1]) : uint64_t(-1)}) {
                if (key == uint64_t(-1))
                    continue;
                auto it = f.grams.find(key);
                if (it != f.grams.end()) {
                    eraseSorted(it->second, slot);
                    if (it->second.empty())
                        f.grams.erase(it);
                }
            }
        }
        eraseSorted(f.present, slot);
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
        insertSorted(f.present, slot);
        const char16_t *p = reinterpret_cast<const char16_t *>(norm.utf16());
        for (qsizetype i = 0; i < norm.size(); ++i) {
            insertSorted(f.grams[unitKey(p[i])], slot);
            if (i + 1 < norm.size())
                insertSorted(f.grams[pairKey(p[i], p[i + 1])], slot);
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
    // The log position first: a change made while we read is then read again, never missed.
    m_lastSeq = m_db.scalar(QStringLiteral("SELECT max(seq) FROM patient_change")).toLongLong();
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
    }
    m_loaded = true;
}

void PatientSearchIndex::reload()
{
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
    if (!m_loaded) {
        loadAll();
        return;
    }
    QString sql = QStringLiteral("SELECT seq, pid FROM patient_change WHERE seq > ?");
    QVariantList binds{m_lastSeq};
    if (!m_gaps.isEmpty()) {
        QStringList marks;
        for (qint64 g : m_gaps) {
            marks << QStringLiteral("?");
            binds << g;
        }
        sql += QStringLiteral(" OR seq IN (") + marks.join(u',') + u')';
    }
    QSqlQuery q = m_db.query(sql + QStringLiteral(" ORDER BY seq"), binds);
    std::vector<qint64> changed;
    while (q.next()) {
        const qint64 seq = q.value(0).toLongLong();
        if (!m_gaps.remove(seq)) {
            // On PostgreSQL a change numbered lower may commit later: remember the holes.
            for (qint64 s = m_lastSeq + 1; s < seq && m_gaps.size() < 1000; ++s)
                m_gaps.insert(s);
            m_lastSeq = std::max(m_lastSeq, seq);
        }
        changed.push_back(q.value(1).toLongLong());
    }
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

void PatientSearchIndex::searchField(int field, const std::u16string &needle, Postings &out) const
{
    const FieldData &f = m_fields[field];
    if (needle.empty()) {
        out = f.present;
        return;
    }
    if (needle.size() == 1) {
        auto it = f.grams.find(unitKey(needle[0]));
        out = it == f.grams.end() ? Postings{} : it->second;
        return;
    }
    // Candidates hold every pair of the needle; for longer needles check each one.
    std::vector<const Postings *> pairs;
    for (size_t i = 0; i + 1 < needle.size(); ++i) {
        auto it = f.grams.find(pairKey(needle[i], needle[i + 1]));
        if (it == f.grams.end()) {
            out.clear();
            return;
        }
        pairs.push_back(&it->second);
    }
    std::sort(pairs.begin(), pairs.end(), [](auto *a, auto *b) { return a->size() < b->size(); });
    if (needle.size() == 2) {
        out = *pairs.front();
        return;
    }
    Postings cand = pairs.size() > 1 ? intersect(*pairs[0], *pairs[1]) : *pairs[0];
    for (size_t i = 2; i < pairs.size() && cand.size() > 64; ++i)
        cand = intersect(cand, *pairs[i]);
    out.clear();
    out.reserve(cand.size());
    for (Slot s : cand)
        if (value(field, s).find(needle) != std::u16string_view::npos)
            out.push_back(s);
}

std::vector<qint64> PatientSearchIndex::search(const QString &text, Fields fields)
{
    refresh();
    const QString norm = normalise(text);
    const std::u16string needle(reinterpret_cast<const char16_t *>(norm.utf16()), size_t(norm.size()));
    Postings merged;
    Postings one, tmp;
    for (int k = 0; k < kFieldCount; ++k) {
        if (!(fields & Field(1 << k)))
            continue;
        searchField(k, needle, one);
        if (merged.empty()) {
            merged.swap(one);
            continue;
        }
        tmp.clear();
        tmp.reserve(merged.size() + one.size());
        std::set_union(merged.begin(), merged.end(), one.begin(), one.end(), std::back_inserter(tmp));
        merged.swap(tmp);
    }
    std::vector<qint64> ids;
    ids.reserve(merged.size());
    for (Slot s : merged)
        ids.push_back(m_ids[s]);
    if (!m_idsSorted)
        std::sort(ids.begin(), ids.end());
    return ids;
}
