#pragma once

#include "data/Schema.h"

#include <QHash>
#include <QVariant>
#include <vector>

// The rows of a RecordSet, column by column: each cell is one 64-bit number
// (an integer, a double's bits, a bool, a local date/time as milliseconds, or
// where a text lies in the column's character arena), with nulls as bits. A
// value comes back as the very QVariant that was put in: one the column's
// kind does not hold exactly (a picture, a typed null, a date/time not in
// local time) is kept aside as it is. A list of a million rows then costs
// what its values cost, not a QVariant and its allocation per cell.
//
// Date/times the store gave as text stay text until first asked for, when
// the set converts them (takeConverted): most are never shown nor sorted.
class ColumnStore {
public:
    void reset(const std::vector<ColumnType> &types);
    void clear();
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }

    QVariant value(int row, int column) const;
    // Whether the cell holds a date/time still as the text the store gave.
    bool isRawText(int row, int column) const;
    void setValue(int row, int column, const QVariant &v);

    // A new row at the end, all null.
    void appendRow();
    // A new row at the end holding values[0 .. columnCount() - 1].
    void appendRow(const QVariant *values);
    // Takes every row of other (same columns) at the end; other is left empty.
    void appendRows(ColumnStore &other);
    // Row row takes the values of other's row otherRow (same columns).
    void replaceRow(int row, const ColumnStore &other, int otherRow);
    void eraseRow(int row);
    // Gives back what growing left unused.
    void squeeze();
    size_t memoryUsage() const;

private:
    struct Column {
        ColumnType type = ColumnType::Text;
        std::vector<qint64> cells;
        std::vector<quint64> nulls;  // one bit a row
        std::vector<quint64> raw;    // date/times only: the cell is text in the arena
        std::vector<char16_t> arena; // texts, one after another
        QHash<int, QVariant> aside;  // row -> a value kept as it is
    };
    static bool bit(const std::vector<quint64> &bits, int row)
    {
        return size_t(row >> 6) < bits.size() && (bits[size_t(row >> 6)] >> (row & 63)) & 1u;
    }
    static void setBit(std::vector<quint64> &bits, int row, bool on);
    static void eraseBit(std::vector<quint64> &bits, int row, int rows);
    void put(Column &c, int row, const QVariant &v);
    static qint64 putText(Column &c, const QString &s);
    static QString text(const Column &c, qint64 cell);

    std::vector<Column> m_columns;
    int m_rows = 0;
};
