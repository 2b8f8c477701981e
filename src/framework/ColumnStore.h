#pragma once

#include "data/Schema.h"

#include <QStringView>
#include <QVariant>
#include <vector>

// The rows of a RecordSet, column by column: each cell is one 64-bit number
// (an integer, a double's bits, a bool, a local date/time as milliseconds, or
// where a text lies in a character arena), with nulls as bits. A value comes
// back as the very QVariant that was put in: one the column's kind does not
// hold exactly (a picture, a typed null, a date/time not in local time) is
// kept aside as it is. A list of a million rows then costs what its values
// cost, not a QVariant and its allocation per cell.
//
// Each column is held in segments of kSegmentRows rows, each with its own
// cells, bits and arena, so that rows read in the background join by moving
// their segments in: nothing already held is copied or grows by doubling, and
// the work of joining a batch does not grow with the rows held.
//
// Date/times the store gave as text stay text until first asked for, when
// the set converts them (takeConverted): most are never shown nor sorted.
class ColumnStore {
public:
    static constexpr int kSegmentBits = 14;
    static constexpr int kSegmentRows = 1 << kSegmentBits;

    ColumnStore();
    ~ColumnStore();
    ColumnStore(ColumnStore &&) noexcept;
    ColumnStore &operator=(ColumnStore &&) noexcept;
    ColumnStore(const ColumnStore &) = delete;
    ColumnStore &operator=(const ColumnStore &) = delete;

    void reset(const std::vector<ColumnType> &types);
    void clear();
    int rowCount() const { return m_rows; }
    int columnCount() const;

    QVariant value(int row, int column) const;
    // A text cell as it lies in the store, without a copy; valid until the
    // store next changes. False where the cell holds no text of its own
    // (null, kept aside, not a text column): value() tells then.
    bool textView(int row, int column, QStringView &text) const;
    // Whether the cell holds a date/time still as the text the store gave.
    bool isRawText(int row, int column) const;
    void setValue(int row, int column, const QVariant &v);

    // A new row at the end, all null.
    void appendRow();
    // A new row at the end holding values[0 .. columnCount() - 1].
    void appendRow(const QVariant *values);
    // Takes every row of other (same columns) at the end; other is left empty.
    // Whole segments move when this store ends on a segment's end.
    void appendRows(ColumnStore &other);
    // Row row takes the values of other's row otherRow (same columns).
    void replaceRow(int row, const ColumnStore &other, int otherRow);
    void eraseRow(int row);
    // Gives back what growing left unused.
    void squeeze();
    size_t memoryUsage() const;

private:
    struct Column; // laid out in ColumnStore.cpp

    std::vector<Column> m_columns;
    int m_rows = 0;
};
