#include "framework/ColumnStore.h"

#include <QDateTime>
#include <QHash>
#include <array>
#include <bit>
#include <iterator>

namespace {

// A text's place in its segment's arena: where it starts, above its length.
constexpr int kLengthBits = 24;
constexpr qint64 kLongestText = (qint64(1) << kLengthBits) - 1;
constexpr int kRowMask = ColumnStore::kSegmentRows - 1;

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

bool bit(const std::vector<quint64> &bits, int row)
{
    return size_t(row >> 6) < bits.size() && (bits[size_t(row >> 6)] >> (row & 63)) & 1u;
}

void setBit(std::vector<quint64> &bits, int row, bool on)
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

// A date/time the store gave as text, in the forms it gives ("2024-03-05",
// "2024-03-05 08:00:00", "2024-03-05T08:00:00.000"), is kept in its cell as
// its digits (the top bit marks it), so it costs no arena; any other text
// goes to the arena. Unpacking gives back the very text.
constexpr quint64 kPacked = quint64(1) << 63;

bool packDateText(QStringView t, qint64 &cell)
{
    static constexpr int kLengths[] = {10, 19, 23};
    int form = 0;
    while (form < 3 && kLengths[form] != t.size())
        ++form;
    if (form == 3)
        return false;
    auto at = [&](int i, char16_t c) { return t[i].unicode() == c; };
    if (!at(4, u'-') || !at(7, u'-'))
        return false;
    if (form > 0 && (!(at(10, u' ') || at(10, u'T')) || !at(13, u':') || !at(16, u':')))
        return false;
    if (form > 1 && !at(19, u'.'))
        return false;
    quint64 packed = 0;
    auto digits = [&](int from, int count, int bits) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            n = n * 10 + (c - u'0');
        }
        packed = packed << bits | quint64(n);
        return true;
    };
    if (!digits(0, 4, 14) || !digits(5, 2, 7) || !digits(8, 2, 7))
        return false;
    if (form > 0 && (!digits(11, 2, 7) || !digits(14, 2, 7) || !digits(17, 2, 7)))
        return false;
    packed <<= form > 0 ? 0 : 21;
    if (form > 1 && !digits(20, 3, 10))
        return false;
    packed <<= form > 1 ? 0 : 10;
    const quint64 tee = form > 0 && at(10, u'T') ? 1 : 0;
    cell = qint64(kPacked | quint64(form) << 60 | tee << 59 | packed);
    return true;
}

QString unpackDateText(qint64 cell)
{
    const quint64 p = quint64(cell);
    const int form = int(p >> 60 & 3);
    char16_t buf[23];
    auto put = [&](int from, int count, quint64 n) {
        for (int i = from + count - 1; i >= from; --i, n /= 10)
            buf[i] = char16_t(u'0' + n % 10);
    };
    put(0, 4, p >> 45 & 0x3FFF);
    buf[4] = u'-';
    put(5, 2, p >> 38 & 0x7F);
    buf[7] = u'-';
    put(8, 2, p >> 31 & 0x7F);
    buf[10] = (p >> 59 & 1) ? u'T' : u' ';
    put(11, 2, p >> 24 & 0x7F);
    buf[13] = u':';
    put(14, 2, p >> 17 & 0x7F);
    buf[16] = u':';
    put(17, 2, p >> 10 & 0x7F);
    buf[19] = u'.';
    put(20, 3, p & 0x3FF);
    static constexpr int kLengths[] = {10, 19, 23};
    return QString(reinterpret_cast<const QChar *>(buf), kLengths[form]);
}

// Takes out one row's bit; the bits above it move down one (bits past the rows are clear).
void eraseBit(std::vector<quint64> &bits, int row)
{
    const size_t word = size_t(row >> 6);
    if (word >= bits.size())
        return;
    const quint64 below = (quint64(1) << (row & 63)) - 1;
    bits[word] = (bits[word] & below) | ((bits[word] >> 1) & ~below);
    for (size_t i = word + 1; i < bits.size(); ++i) {
        bits[i - 1] |= (bits[i] & 1u) << 63;
        bits[i] >>= 1;
    }
}

} // namespace

// One column: its segments (all but the last hold exactly kSegmentRows rows)
// and the values kept aside, by row.
struct ColumnStore::Column {
    struct Segment {
        std::vector<qint64> cells;   // none while every row is null (a column nobody fills)
        std::vector<quint64> nulls;  // one bit a row
        std::vector<quint64> raw;    // date/times only: the cell is the text the store gave
        std::vector<char16_t> arena; // texts, one after another; cells point in here
        int count = 0;               // rows

        int rows() const { return count; }
        // Before a cell is written or rows move.
        void ensureCells()
        {
            if (int(cells.size()) != count)
                cells.resize(size_t(count), 0);
        }
        void push(qint64 cell)
        {
            ensureCells();
            cells.push_back(cell);
            ++count;
        }
        bool allNull() const
        {
            int n = 0;
            for (quint64 w : nulls)
                n += std::popcount(w);
            return n == count;
        }
        void squeeze()
        {
            if (count > 0 && allNull())
                cells.clear();
            cells.shrink_to_fit();
            nulls.shrink_to_fit();
            raw.shrink_to_fit();
            arena.shrink_to_fit();
        }
        size_t bytes() const
        {
            return sizeof(Segment) + cells.capacity() * sizeof(qint64)
                + (nulls.capacity() + raw.capacity()) * sizeof(quint64) + arena.capacity() * sizeof(char16_t);
        }
    };

    ColumnType type = ColumnType::Text;
    std::vector<Segment> segments;
    QHash<int, QVariant> aside; // row -> a value kept as it is

    Segment &segmentOf(int row) { return segments[size_t(row >> kSegmentBits)]; }
    const Segment &segmentOf(int row) const { return segments[size_t(row >> kSegmentBits)]; }

    // Where the next row goes: a full segment is closed (what growing left
    // unused given back) and a new one begun.
    Segment &last()
    {
        if (segments.empty() || segments.back().rows() == kSegmentRows) {
            if (!segments.empty())
                segments.back().squeeze();
            segments.emplace_back();
        }
        return segments.back();
    }

    // Whether the cell points into the arena.
    bool inArena(const Segment &s, int r) const
    {
        return isText(type) ? !bit(s.nulls, r) : bit(s.raw, r) && s.cells[size_t(r)] >= 0;
    }
    static QString rawText(const Segment &s, qint64 cell)
    {
        return cell < 0 ? unpackDateText(cell) : textOf(s, cell).toString();
    }

    // A text equal to the row before's (a column most rows fill alike) shares its
    // place; arena texts are never written over, so an edit cannot reach the other.
    qint64 putText(Segment &s, int r, QStringView text) const
    {
        if (isText(type) && r > 0 && r - 1 < int(s.cells.size()) && !bit(s.nulls, r - 1)) {
            const qint64 before = s.cells[size_t(r - 1)];
            if (textOf(s, before) == text)
                return before;
        }
        return putText(s, text);
    }
    static qint64 putText(Segment &s, QStringView text)
    {
        const qint64 start = qint64(s.arena.size());
        s.arena.insert(s.arena.end(), text.utf16(), text.utf16() + text.size());
        return start << kLengthBits | qint64(text.size());
    }
    static QStringView textOf(const Segment &s, qint64 cell)
    {
        // An empty text may lie in an arena holding nothing yet: it is still not a null one.
        if (!(cell & kLongestText))
            return QStringView(u"");
        return QStringView(s.arena.data() + (cell >> kLengthBits), qsizetype(cell & kLongestText));
    }

    void put(int row, const QVariant &v);
    // Row srcRow of src becomes local row r of segment s (its cell, bits and text; the
    // value kept aside goes to row dstRow when given).
    void copyCell(Segment &s, int r, const Column &src, int srcRow, int dstRow);
};

void ColumnStore::Column::put(int row, const QVariant &v)
{
    Segment &s = segmentOf(row);
    const int r = row & kRowMask;
    s.ensureCells();
    aside.remove(row);
    setBit(s.raw, r, false);
    qint64 cell = 0;
    bool held = false;
    if (!v.isValid()) {
        setBit(s.nulls, r, true);
        s.cells[size_t(r)] = 0;
        return;
    }
    switch (type) {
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
            const QString str = v.toString();
            if ((held = !str.isNull() && str.size() <= kLongestText)) {
                if (!packDateText(str, cell))
                    cell = putText(s, str);
                setBit(s.raw, r, true);
            }
        }
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        if (v.typeId() == QMetaType::QString) {
            const QString str = v.toString();
            if ((held = !str.isNull() && str.size() <= kLongestText))
                cell = putText(s, r, str);
        }
        break;
    case ColumnType::Blob:
        break;
    }
    s.cells[size_t(r)] = cell;
    setBit(s.nulls, r, !held);
    if (!held)
        aside.insert(row, v);
}

void ColumnStore::Column::copyCell(Segment &s, int r, const Column &src, int srcRow, int dstRow)
{
    const Segment &from = src.segmentOf(srcRow);
    const int fr = srcRow & kRowMask;
    const bool null = bit(from.nulls, fr);
    const bool raw = bit(from.raw, fr);
    qint64 cell = 0;
    if (!null) {
        cell = from.cells[size_t(fr)];
        if (src.inArena(from, fr))
            cell = isText(type) ? putText(s, r, textOf(from, cell)) : putText(s, textOf(from, cell));
    }
    s.ensureCells();
    s.cells[size_t(r)] = cell;
    setBit(s.nulls, r, null);
    setBit(s.raw, r, raw);
    if (null && dstRow >= 0 && !src.aside.isEmpty()) {
        const auto it = src.aside.constFind(srcRow);
        if (it != src.aside.cend())
            aside.insert(dstRow, it.value());
    }
}

ColumnStore::ColumnStore() = default;
ColumnStore::~ColumnStore() = default;
ColumnStore::ColumnStore(ColumnStore &&) noexcept = default;
ColumnStore &ColumnStore::operator=(ColumnStore &&) noexcept = default;

int ColumnStore::columnCount() const { return int(m_columns.size()); }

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

QVariant ColumnStore::value(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    const Column::Segment &s = c.segmentOf(row);
    const int r = row & kRowMask;
    if (bit(s.nulls, r))
        return c.aside.isEmpty() ? QVariant() : c.aside.value(row);
    const qint64 cell = s.cells[size_t(r)];
    switch (c.type) {
    case ColumnType::AutoId:
    case ColumnType::Integer: return qlonglong(cell);
    case ColumnType::Double: return std::bit_cast<double>(cell);
    case ColumnType::Bool: return cell != 0;
    case ColumnType::DateTime:
        if (bit(s.raw, r))
            return Column::rawText(s, cell);
        return localDateTime(cell);
    case ColumnType::Text:
    case ColumnType::Memo: return Column::textOf(s, cell).toString();
    case ColumnType::Blob: break;
    }
    return {};
}

bool ColumnStore::textView(int row, int column, QStringView &text) const
{
    const Column &c = m_columns[size_t(column)];
    if (!isText(c.type))
        return false;
    const Column::Segment &s = c.segmentOf(row);
    const int r = row & kRowMask;
    if (bit(s.nulls, r))
        return false;
    text = Column::textOf(s, s.cells[size_t(r)]);
    return true;
}

bool ColumnStore::isRawText(int row, int column) const
{
    return bit(m_columns[size_t(column)].segmentOf(row).raw, row & kRowMask);
}

void ColumnStore::setValue(int row, int column, const QVariant &v) { m_columns[size_t(column)].put(row, v); }

void ColumnStore::appendRow()
{
    for (Column &c : m_columns) {
        Column::Segment &s = c.last();
        s.push(0);
        setBit(s.nulls, s.rows() - 1, true);
    }
    ++m_rows;
}

void ColumnStore::appendRow(const QVariant *values)
{
    const int row = m_rows;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        c.last().push(0);
        c.put(row, values[i]);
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
    const size_t columns = std::min(m_columns.size(), other.m_columns.size());
    if ((base & kRowMask) == 0) {
        // This store ends on a segment's end: other's segments move in as they are.
        for (size_t i = 0; i < columns; ++i) {
            Column &c = m_columns[i];
            Column &o = other.m_columns[i];
            if (!c.segments.empty())
                c.segments.back().squeeze();
            c.segments.insert(c.segments.end(), std::make_move_iterator(o.segments.begin()),
                              std::make_move_iterator(o.segments.end()));
            for (auto it = o.aside.cbegin(); it != o.aside.cend(); ++it)
                c.aside.insert(base + it.key(), it.value());
        }
    } else {
        // Row by row into the segment begun, then new ones: the work is other's size.
        for (size_t i = 0; i < columns; ++i) {
            Column &c = m_columns[i];
            const Column &o = other.m_columns[i];
            for (int r = 0; r < other.m_rows; ++r) {
                Column::Segment &s = c.last();
                s.push(0);
                c.copyCell(s, s.rows() - 1, o, r, base + r);
            }
        }
    }
    m_rows += other.m_rows;
    other.clear();
}

void ColumnStore::replaceRow(int row, const ColumnStore &other, int otherRow)
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i].put(row, other.value(otherRow, int(i)));
}

void ColumnStore::eraseRow(int row)
{
    for (Column &c : m_columns) {
        const size_t first = size_t(row >> kSegmentBits);
        Column::Segment &s = c.segments[first];
        const int r = row & kRowMask;
        s.ensureCells();
        s.cells.erase(s.cells.begin() + r);
        --s.count;
        eraseBit(s.nulls, r);
        eraseBit(s.raw, r);
        // Each later segment hands its first row to the one before, so all but the last stay full.
        for (size_t k = first + 1; k < c.segments.size(); ++k) {
            Column::Segment &prev = c.segments[k - 1];
            Column::Segment &next = c.segments[k];
            prev.push(0);
            c.copyCell(prev, prev.rows() - 1, c, int(k << kSegmentBits), -1);
            next.ensureCells();
            next.cells.erase(next.cells.begin());
            --next.count;
            eraseBit(next.nulls, 0);
            eraseBit(next.raw, 0);
        }
        if (c.segments.back().count == 0)
            c.segments.pop_back();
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
        for (Column::Segment &s : c.segments)
            s.squeeze();
        c.segments.shrink_to_fit();
    }
}

size_t ColumnStore::memoryUsage() const
{
    size_t bytes = 0;
    for (const Column &c : m_columns) {
        bytes += (c.segments.capacity() - c.segments.size()) * sizeof(Column::Segment) + size_t(c.aside.size()) * 64;
        for (const Column::Segment &s : c.segments)
            bytes += s.bytes();
    }
    return bytes;
}
