#include "framework/ColumnStore.h"

#include <QDateTime>
#include <array>
#include <bit>
#include <cstring>

namespace {

// A text's place in its arena: where it starts, above its length.
constexpr int kLengthBits = 24;
constexpr qint64 kLongestText = (qint64(1) << kLengthBits) - 1;

bool isText(ColumnType t) { return t == ColumnType::Text || t == ColumnType::Memo; }

// Building a local date/time from its instant asks the time zone each time, the
// dearest part of reading a date cell. A list's dates repeat (a day's visits,
// a first-visit date per patient), and grouping or sorting reads every row, so
// each thread keeps the last ones built.
QDateTime localDateTime(qint64 msecs)
{
    struct Built {
        bool filled = false;
        qint64 msecs = 0;
        QDateTime value;
    };
    thread_local std::array<Built, 512> built;
    Built &b = built[size_t((quint64(msecs) * 0x9E3779B97F4A7C15ull) >> 55)];
    if (!b.filled || b.msecs != msecs) {
        b.value = QDateTime::fromMSecsSinceEpoch(msecs);
        b.msecs = msecs;
        b.filled = true;
    }
    return b.value;
}

} // namespace

void ColumnStore::reset(const std::vector<ColumnType> &types)
{
    m_columns.clear();
    m_columns.resize(types.size());
    for (size_t i = 0; i < types.size(); ++i)
        m_columns[i].type = types[i];
    m_rows = 0;
}

void ColumnStore::clear()
{
    std::vector<ColumnType> types;
    for (const Column &c : m_columns)
        types.push_back(c.type);
    reset(types);
}

void ColumnStore::setBit(std::vector<quint64> &bits, int row, bool on)
{
    const size_t word = size_t(row >> 6);
    if (word >= bits.size()) {
        if (!on)
            return;
        bits.resize(word + 1, 0);
    }
    const quint64 mask = quint64(1) << (row & 63);
    bits[word] = on ? bits[word] | mask : bits[word] & ~mask;
}

// Bits of another store after the first base rows of bits (those past base all clear).
static void appendBits(std::vector<quint64> &bits, int base, const std::vector<quint64> &more, int count)
{
    const size_t words = size_t((base + count + 63) >> 6);
    if (bits.size() < words)
        bits.resize(words, 0);
    const int shift = base & 63;
    const size_t at = size_t(base >> 6);
    for (size_t i = 0; i < more.size() && at + i < words; ++i) {
        bits[at + i] |= more[i] << shift;
        if (shift && at + i + 1 < words)
            bits[at + i + 1] |= more[i] >> (64 - shift);
    }
}

void ColumnStore::eraseBit(std::vector<quint64> &bits, int row, int rows)
{
    for (int r = row; r + 1 < rows; ++r)
        setBit(bits, r, bit(bits, r + 1));
    if (rows > 0)
        setBit(bits, rows - 1, false);
}

qint64 ColumnStore::putText(Column &c, const QString &s)
{
    const qint64 start = qint64(c.arena.size());
    c.arena.insert(c.arena.end(), s.utf16(), s.utf16() + s.size());
    return start << kLengthBits | qint64(s.size());
}

QString ColumnStore::text(const Column &c, qint64 cell)
{
    const qint64 length = cell & kLongestText;
    return QString(reinterpret_cast<const QChar *>(c.arena.data() + (cell >> kLengthBits)), qsizetype(length));
}

void ColumnStore::put(Column &c, int row, const QVariant &v)
{
    c.aside.remove(row);
    setBit(c.raw, row, false);
    qint64 cell = 0;
    bool held = false;
    if (!v.isValid()) {
        setBit(c.nulls, row, true);
        c.cells[size_t(row)] = 0;
        return;
    }
    switch (c.type) {
    case ColumnType::AutoId:
    case ColumnType::Integer:
        if ((held = v.typeId() == QMetaType::LongLong))
            cell = v.toLongLong();
        break;
    case ColumnType::Double:
        if ((held = v.typeId() == QMetaType::Double))
            cell = std::bit_cast<qint64>(v.toDouble());
        break;
    case ColumnType::Bool:
        if ((held = v.typeId() == QMetaType::Bool))
            cell = v.toBool() ? 1 : 0;
        break;
    case ColumnType::DateTime:
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (dt.isValid() && dt.timeSpec() == Qt::LocalTime) {
                cell = dt.toMSecsSinceEpoch();
                // A time that local time shows twice (clocks put back) must come back as it was.
                const QDateTime back = localDateTime(cell);
                held = back.date() == dt.date() && back.time() == dt.time();
            }
        } else if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            if ((held = !s.isNull() && s.size() <= kLongestText)) {
                cell = putText(c, s);
                setBit(c.raw, row, true);
            }
        }
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            if ((held = !s.isNull() && s.size() <= kLongestText))
                cell = putText(c, s);
        }
        break;
    case ColumnType::Blob:
        break;
    }
    c.cells[size_t(row)] = cell;
    setBit(c.nulls, row, !held);
    if (!held)
        c.aside.insert(row, v);
}

QVariant ColumnStore::value(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (bit(c.nulls, row))
        return c.aside.isEmpty() ? QVariant() : c.aside.value(row);
    const qint64 cell = c.cells[size_t(row)];
    switch (c.type) {
    case ColumnType::AutoId:
    case ColumnType::Integer: return qlonglong(cell);
    case ColumnType::Double: return std::bit_cast<double>(cell);
    case ColumnType::Bool: return cell != 0;
    case ColumnType::DateTime:
        if (bit(c.raw, row))
            return text(c, cell);
        return localDateTime(cell);
    case ColumnType::Text:
    case ColumnType::Memo: return text(c, cell);
    case ColumnType::Blob: break;
    }
    return {};
}

bool ColumnStore::isRawText(int row, int column) const { return bit(m_columns[size_t(column)].raw, row); }

void ColumnStore::setValue(int row, int column, const QVariant &v) { put(m_columns[size_t(column)], row, v); }

void ColumnStore::appendRow()
{
    for (Column &c : m_columns) {
        c.cells.push_back(0);
        setBit(c.nulls, m_rows, true);
    }
    ++m_rows;
}

void ColumnStore::appendRow(const QVariant *values)
{
    const int row = m_rows;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        c.cells.push_back(0);
        put(c, row, values[i]);
    }
    ++m_rows;
}

void ColumnStore::appendRows(ColumnStore &other)
{
    if (m_rows == 0 && other.m_columns.size() == m_columns.size()) {
        m_columns.swap(other.m_columns);
        std::swap(m_rows, other.m_rows);
        other.clear();
        return;
    }
    const int base = m_rows;
    for (size_t i = 0; i < m_columns.size() && i < other.m_columns.size(); ++i) {
        Column &c = m_columns[i];
        Column &o = other.m_columns[i];
        const qint64 shift = qint64(c.arena.size()) << kLengthBits;
        if (c.arena.empty())
            c.arena.swap(o.arena);
        else
            c.arena.insert(c.arena.end(), o.arena.begin(), o.arena.end());
        const bool texts = isText(c.type);
        const bool dates = c.type == ColumnType::DateTime;
        // Grown as push_back would, not to the exact size: batches come one after another.
        if (c.cells.capacity() < c.cells.size() + o.cells.size())
            c.cells.reserve(std::max(c.cells.size() + o.cells.size(), c.cells.capacity() * 2));
        const size_t first = c.cells.size();
        c.cells.insert(c.cells.end(), o.cells.begin(), o.cells.begin() + other.m_rows);
        if (shift && (texts || dates))
            for (int r = 0; r < other.m_rows; ++r)
                if (texts ? !bit(o.nulls, r) : bit(o.raw, r))
                    c.cells[first + size_t(r)] += shift;
        appendBits(c.nulls, base, o.nulls, other.m_rows);
        if (dates)
            appendBits(c.raw, base, o.raw, other.m_rows);
        for (auto it = o.aside.cbegin(); it != o.aside.cend(); ++it)
            c.aside.insert(base + it.key(), it.value());
    }
    m_rows += other.m_rows;
    other.clear();
}

void ColumnStore::replaceRow(int row, const ColumnStore &other, int otherRow)
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        put(m_columns[i], row, other.value(otherRow, int(i)));
}

void ColumnStore::eraseRow(int row)
{
    for (Column &c : m_columns) {
        c.cells.erase(c.cells.begin() + row);
        eraseBit(c.nulls, row, m_rows);
        eraseBit(c.raw, row, m_rows);
        if (!c.aside.isEmpty()) {
            QHash<int, QVariant> moved;
            for (auto it = c.aside.cbegin(); it != c.aside.cend(); ++it)
                if (it.key() != row)
                    moved.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
            c.aside.swap(moved);
        }
    }
    --m_rows;
}

void ColumnStore::squeeze()
{
    for (Column &c : m_columns) {
        c.cells.shrink_to_fit();
        c.nulls.shrink_to_fit();
        c.raw.shrink_to_fit();
        c.arena.shrink_to_fit();
    }
}

size_t ColumnStore::memoryUsage() const
{
    size_t bytes = 0;
    for (const Column &c : m_columns)
        bytes += c.cells.capacity() * sizeof(qint64) + (c.nulls.capacity() + c.raw.capacity()) * sizeof(quint64)
            + c.arena.capacity() * sizeof(char16_t) + size_t(c.aside.size()) * 64;
    return bytes;
}
