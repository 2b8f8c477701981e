#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QSqlQuery;
class QSqlRecord;

// Rows of named fields handed to a report: a bill header, its lines, the
// clinic's own record. Field names are matched without regard to case, because
// PostgreSQL gives them back lower-case.
class ReportDataset {
public:
    ReportDataset() = default;
    explicit ReportDataset(const QList<QVariantMap> &rows);

    // Every row of an executed query (the query is read to its end).
    static ReportDataset fromQuery(QSqlQuery &query);
    static ReportDataset fromRecord(const QSqlRecord &record);

    // Adds the field when it is new; a later row may bring fields the earlier lack.
    int addField(const QString &name);
    void addRow(const QVariantMap &row);
    // Sets one field of a row that exists (a lookup or computed value added by the caller).
    void setValue(int row, const QString &field, const QVariant &value);

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QStringList &fields() const { return m_fields; }
    bool hasField(const QString &name) const { return m_index.contains(name.toLower()); }
    // Invalid when the row or field does not exist.
    QVariant value(int row, const QString &field) const;

private:
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
};
