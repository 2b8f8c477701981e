#pragma once

#include "framework/GridColumn.h"
#include "framework/RecordSet.h"

#include <QAbstractTableModel>
#include <QPointer>

// A read-only table model over a RecordSet: one row per record, one column per
// declared GridColumn (every field when none are declared). Display texts are
// formatted by the column; RawRole gives the typed value.
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { RawRole = Qt::UserRole + 1 };

    explicit RecordSetModel(QObject *parent = nullptr);

    void setRecordSet(RecordSet *rs);
    RecordSet *recordSet() const { return m_rs; }

    // Replaces the columns; an empty list shows every field.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int c) const { return m_columns.at(c); }
    int columnOfField(const QString &field) const; // case-insensitive, -1 when absent
    // The RecordSet field shown in a column, -1 when the field is not in the set.
    int fieldOf(int column) const { return m_fieldOf.value(column, -1); }
    ColumnType typeOf(int column) const;
    QString captionOf(int column) const;

    void setAlignment(int column, Qt::Alignment a);
    void setHeaderAlignment(int column, Qt::Alignment a);
    void setColumnVisible(int column, bool visible);
    Qt::Alignment alignmentOf(int column) const;

    QVariant rawValue(int row, int column) const;
    // rawValue() of a text column without a copy, where the set holds it as text (RecordSet::textView).
    bool textView(int row, int column, QStringView &text) const;
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // Column declarations changed (captions, alignment, visibility), not the rows.
    void columnsChanged();

private:
    void resolveFields();
    QList<GridColumn> effectiveColumns() const;

    QPointer<RecordSet> m_rs;
    QList<GridColumn> m_declared;
    QList<GridColumn> m_columns;
    QList<int> m_fieldOf;
};
