/*
 * Feeds Qt views from a RecordSet by translating the set's change signals into the begin/end calls
 * a model must make. resolveFields() builds the working columns from the declared ones, or from
 * the set's fields, together with a parallel list giving the set's field number for each column.
 * Reads by cell go through that mapping, so the two lists must be rebuilt together whenever the
 * set or the declarations change. The column setters edit the working list and emit
 * columnsChanged().
 */
#include "framework/RecordSetModel.h"

#include <QBrush>

RecordSetModel::RecordSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordSetModel::setRecordSet(RecordSet *rs)
{
    beginResetModel();
    // Drops the old set's connections first. Without this a replaced set would still drive this
    // model, and setting the same set twice would run each begin/end pair twice.
    if (m_rs)
        disconnect(m_rs, nullptr, this, nullptr);
    m_rs = rs;
    if (rs) {
        // The set's two reset signals must arrive as a pair, since each one supplies half of the
        // model's reset. Fields are resolved before endResetModel(), so views that reread the
        // model then already get the new columns.
        connect(rs, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
        connect(rs, &RecordSet::reset, this, [this] {
            resolveFields();
            endResetModel();
        });
        // The empty index is the parent: all rows sit at the top level. first and last are both
        // inclusive.
        connect(rs, &RecordSet::rowsAboutToBeInserted, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(rs, &RecordSet::rowsInserted, this, [this] { endInsertRows(); });
        connect(rs, &RecordSet::rowsAboutToBeRemoved, this,
                [this](int first, int last) { beginRemoveRows({}, first, last); });
        connect(rs, &RecordSet::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(rs, &RecordSet::valueChanged, this, [this](int row, int field) {
            // Without columns the right-hand corner would be column -1, for which index() gives an
            // invalid index.
            if (m_columns.isEmpty() || row < 0)
                return;
            if (field < 0) {
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                return;
            }
            // Lookups and computed fields may depend on any field: repaint the row.
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    // Also runs for a null set: declared columns stay, but each maps to field -1.
    resolveFields();
    endResetModel();
}

QList<GridColumn> RecordSetModel::effectiveColumns() const
{
    if (!m_declared.isEmpty() || !m_rs)
        return m_declared;
    QList<GridColumn> all;
    for (int i = 0; i < m_rs->fieldCount(); ++i)
        // The row version is bookkeeping, never shown.
        if (m_rs->field(i).name.compare(QLatin1StringView(Schema::kRowVersion), Qt::CaseInsensitive) != 0)
            all << GridColumn(m_rs->field(i).name);
    return all;
}

void RecordSetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_declared = columns;
    // Emptied so that resolveFields() finds no earlier columns to carry over; otherwise old
    // alignment and visibility would override those just declared.
    m_columns.clear();
    resolveFields();
    endResetModel();
    emit columnsChanged();
}

void RecordSetModel::resolveFields()
{
    // Keep alignment and visibility the user changed when the set is reopened.
    const QList<GridColumn> before = m_columns;
    m_columns = effectiveColumns();
    // Carried over by position, and only if the column count is unchanged. Going from (name, age)
    // to (name, sex), column 0 keeps its settings and column 1 starts afresh.
    if (before.size() == m_columns.size())
        for (int c = 0; c < m_columns.size(); ++c)
            if (before.at(c).field == m_columns.at(c).field) {
                m_columns[c].alignment = before.at(c).alignment;
                m_columns[c].headerAlignment = before.at(c).headerAlignment;
                m_columns[c].visible = before.at(c).visible;
            }
    // Entry i belongs to m_columns[i]; -1 marks a column with no field, which the readers below
    // check for.
    m_fieldOf.clear();
    for (const GridColumn &c : m_columns)
        m_fieldOf << (m_rs ? m_rs->fieldIndex(c.field) : -1);
}

int RecordSetModel::columnOfField(const QString &field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

ColumnType RecordSetModel::typeOf(int column) const
{
    // A column without a field counts as text, so formatting and alignment still have a type to
    // work with.
    const int f = fieldOf(column);
    return f >= 0 ? m_rs->field(f).type : ColumnType::Text;
}

QString RecordSetModel::captionOf(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(column);
    // Order of preference: the declared caption, the field's label, then the bare field name when
    // the set lacks the field.
    if (!c.caption.isEmpty())
        return c.caption;
    const int f = fieldOf(column);
    return f >= 0 ? m_rs->field(f).label : c.field;
}

void RecordSetModel::setAlignment(int column, Qt::Alignment a)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].alignment = a;
    // An empty declaration means "every field" and must stay empty. Copying the working columns
    // into it would pin the present fields and hide those of a set opened later.
    m_declared = m_declared.isEmpty() ? m_declared : m_columns;
    // With no rows the last index would be row -1.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
    emit columnsChanged();
}

void RecordSetModel::setHeaderAlignment(int column, Qt::Alignment a)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].headerAlignment = a;
    m_declared = m_declared.isEmpty() ? m_declared : m_columns;
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnsChanged();
}

void RecordSetModel::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // Only recorded here: a hidden column still counts in columnCount() and keeps its number, so
    // hiding it is up to whoever listens to columnsChanged().
    m_columns[column].visible = visible;
    m_declared = m_declared.isEmpty() ? m_declared : m_columns;
    emit columnsChanged();
}

Qt::Alignment RecordSetModel::alignmentOf(int column) const
{
    const GridColumn &c = m_columns.at(column);
    // No flags set means no choice was made, and the column's type decides.
    if (c.alignment)
        return c.alignment;
    return GridFormat::defaultAlignment(typeOf(column));
}

QVariant RecordSetModel::rawValue(int row, int column) const
{
    const int f = fieldOf(column);
    return f >= 0 ? m_rs->value(row, f) : QVariant();
}

bool RecordSetModel::textView(int row, int column, QStringView &text) const
{
    const int f = fieldOf(column);
    return f >= 0 && m_rs && m_rs->textView(row, f, text);
}

QString RecordSetModel::displayText(int row, int column) const
{
    // at() needs a column in range, whereas rawValue() and typeOf() accept any number.
    return GridFormat::text(rawValue(row, column), typeOf(column), m_columns.at(column).format);
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() || !m_rs ? 0 : m_rs->rowCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_rs)
        return {};
    switch (role) {
    case Qt::DisplayRole: return displayText(index.row(), index.column());
    case Qt::ToolTipRole: {
        // Long texts are cut in the cell; the tip shows them whole.
        const QString t = displayText(index.row(), index.column());
        // A text of 20 characters gets no tip, one of 21 does.
        return t.size() > 20 ? QVariant(t) : QVariant();
    }
    case Qt::TextAlignmentRole: return int(alignmentOf(index.column()));
    case RawRole: return rawValue(index.row(), index.column());
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (index.column() >= m_columns.size())
            return {};
        const GridColumn &c = m_columns.at(index.column());
        if (!c.background)
            return {};
        // Both roles ask the same callback, so shade and text colour always match; an invalid
        // colour leaves both to the view. Lightness runs from 0 to 255: navy (0, 0, 128) gives 64
        // and white text, pale yellow (255, 255, 200) gives about 227 and black text.
        const QColor bg = c.background(rawValue(index.row(), index.column()));
        if (!bg.isValid())
            return {};
        // Light text on a dark shade.
        return role == Qt::BackgroundRole ? QVariant(QBrush(bg)) : QVariant(QBrush(bg.lightness() < 140 ? Qt::white : Qt::black));
    }
    default: return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers take the base class's numbering, which starts at 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return captionOf(section);
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).headerAlignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
