/*
 * Holds a table in memory whose columns appear as names turn up. Each new name goes through
 * addField, which returns the existing column or appends one, so m_fields and m_index stay in
 * step. Rows are not padded when a later column arrives, so an older row may be shorter than
 * m_fields; setValue lengthens it on demand, and value gives an invalid QVariant past its end.
 */
#include "framework/ReportDataset.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

ReportDataset::ReportDataset(const QList<QVariantMap> &rows)
{
    for (const QVariantMap &r : rows)
        addRow(r);
}

ReportDataset ReportDataset::fromQuery(QSqlQuery &query)
{
    ReportDataset ds;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        ds.addField(rec.fieldName(i));
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(query.value(i));
        ds.m_rows.append(row);
    }
    return ds;
}

ReportDataset ReportDataset::fromRecord(const QSqlRecord &record)
{
    ReportDataset ds;
    QVariantList row;
    for (int i = 0; i < record.count(); ++i) {
        ds.addField(record.fieldName(i));
        row.append(record.value(i));
    }
    ds.m_rows.append(row);
    return ds;
}

int ReportDataset::addField(const QString &name)
{
    const QString key = name.toLower();
    auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return *it;
    const int col = int(m_fields.size());
    m_fields.append(name);
    m_index.insert(key, col);
    return col;
}

void ReportDataset::addRow(const QVariantMap &row)
{
    // Starts with the columns known so far, so a field this row lacks stays invalid instead of
    // shifting the others.
    QVariantList values(m_fields.size());
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const int col = addField(it.key());
        if (col >= values.size())
            values.resize(col + 1);
        values[col] = it.value();
    }
    m_rows.append(values);
}

void ReportDataset::setValue(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Done after the row check, so a bad row number adds no column.
    const int col = addField(field);
    QVariantList &r = m_rows[row];
    if (col >= r.size())
        r.resize(col + 1);
    r[col] = value;
}

QVariant ReportDataset::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const int col = m_index.value(field.toLower(), -1);
    const QVariantList &r = m_rows.at(row);
    return (col >= 0 && col < r.size()) ? r.at(col) : QVariant();
}
