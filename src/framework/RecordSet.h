#pragma once

#include "data/Schema.h"
#include "framework/ColumnStore.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

struct AppContext;
class QSqlRecord;

// One field of a RecordSet: a column of its statement, a lookup or a computed value.
struct FieldDef {
    enum class Kind { Data, Lookup, Computed };

    QString name;                 // as the statement returns it (lower case on PostgreSQL)
    QString label;                // display label: declared, else the schema caption, else the name
    ColumnType type = ColumnType::Text;
    Kind kind = Kind::Data;
    bool visible = true;          // listed when the record is shown as text (delete listing)
    int tag = 0;                  // 1 keeps the field out of the find lists
    bool stored = false;          // a column of the edited table: written by post()
};

// The dataset behind a window (the query of old): a statement with bound values,
// its rows in memory, a current row and a state. Edits are made on the current
// row and written by post() to the one table the set edits, by its key ID, with
// bound values. Values come converted to their schema types (dates as QDateTime,
// yes/no as bool, integers as qlonglong, memos as text, pictures as bytes), so
// windows never see which engine stores them.
//
// Hooks: before-insert/edit/post/delete checks may refuse (return false); the
// first refusal stops the action and nothing changes. They run in the order
// they were added. New rows and rows entering edit get the audit columns from
// the login and the clock when the edited table has them.
//
// Two workstations on one row: post() writes only while the row still has the
// RowVersion it had when read (or when edit() began, if the statement does not
// read it), compared in the UPDATE itself. Otherwise the user is told who
// changed it and when (or that it was deleted) and chooses to reload the row,
// with what they typed listed to copy from, or to go back to their typing;
// post() returns false either way and nothing is written.
//
// A RecordSet made by MakeMemTable has no statement and no table: its rows live
// in memory only and post() just keeps them.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Check = std::function<bool(RecordSet &)>;
    using Action = std::function<void(RecordSet &)>;
    using Compute = std::function<QVariant(const RecordSet &, int row)>;

    explicit RecordSet(AppContext &ctx, QObject *parent = nullptr);
    // Memory mode: the given fields, no rows, open at once.
    explicit RecordSet(const QList<FieldDef> &fields, QObject *parent = nullptr);
    ~RecordSet() override;

    AppContext *context() const { return m_ctx; }
    bool isMemory() const { return m_memory; }

    // --- statement -------------------------------------------------------
    // Positional (?) values. Takes effect at the next open().
    void setSql(const QString &sql, const QVariantList &values = {});
    QString sql() const { return m_sql; }
    QVariantList sqlValues() const { return m_values; }
    // The table post() and deleteCurrent() write (a schema table, checked).
    void setTable(const QString &table);
    QString table() const { return m_table; }

    // Declarations that survive reopening. Names are matched case-insensitively.
    void setFieldType(const QString &field, ColumnType type);   // for aliases in joins
    void setFieldLabel(const QString &field, const QString &label);
    void setFieldVisible(const QString &field, bool visible);
    void setFieldTag(const QString &field, int tag);
    // A field showing resultColumn of the row of lookupTable whose keyColumn equals
    // the value of keyField. The lookup table is read when the set opens.
    void addLookupField(const QString &name, const QString &keyField, const QString &lookupTable,
                        const QString &keyColumn, const QString &resultColumn, const QString &label = {});
    void addComputedField(const QString &name, ColumnType type, Compute compute, const QString &label = {});

    // Big lists: open() returns with the first rows and a worker, on a
    // connection of its own, reads the rest, which arrives in batches
    // (rowsInserted, or loadedRowsAppended while a row filter is in force).
    // A result that fits the first batch is read whole before open() returns.
    // Whatever needs every row (editing, deleting, find) waits for the rest.
    // A declaration that survives reopening.
    void setReadInBackground(bool on) { m_readInBackground = on; }
    bool isReading() const { return m_reader != nullptr; }
    // Waits for the rows still to come and takes them in. A read that failed
    // part-way ends there: the set keeps the rows it had, and readingFinished
    // carries the error (callers from every corner of a window need not catch).
    void finishReading();

    // Throws DbError; the set stays closed then.
    void open();
    void close();
    // Reopens the statement and keeps the current row on the same ID where it still exists.
    void refresh();
    bool isOpen() const { return m_state != State::Inactive; }

    // --- fields ----------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &field(int i) const { return m_fields[size_t(i)]; }
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;

    // --- rows ------------------------------------------------------------
    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    int currentRow() const { return m_current; }
    bool setCurrentRow(int row);     // refused (false) while editing another row
    bool first() { return setCurrentRow(m_rowCount ? 0 : -1); }
    bool last() { return setCurrentRow(m_rowCount - 1); }
    bool next() { return m_current + 1 < m_rowCount && setCurrentRow(m_current + 1); }
    bool prior() { return m_current > 0 && setCurrentRow(m_current - 1); }

    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    // A text field's value as it lies among the rows read, without a copy (for
    // sorting and grouping every row); valid until the rows next change. False
    // where the value is to be asked with value() (null, not text, a lookup).
    bool textView(int row, int field, QStringView &text) const;
    QVariant value(const QString &field) const { return value(m_current, field); }
    // The whole current row, field name to value (lookups and computed included).
    QVariantMap currentValues() const;
    // ID of the current row, or -1.
    qint64 currentId() const;

    // --- showing part of the rows ------------------------------------------
    // Shows only some of the rows read, without asking the store again (a search
    // over a list already in memory): rows are positions among the rows read
    // (0 .. loadedRowCount() - 1) in the order to show them. Rows, values,
    // find() and the grids then see only those; the first becomes current.
    // clearRowFilter() shows every row again; opening the set drops the filter.
    // Both are refused (false) while a row is being edited. A search that
    // filters on every keystroke may take back the storage of the filter
    // replaced (previous, emptied), so that a million rows do not cost fresh memory each time.
    bool setRowFilter(std::vector<int> rows, std::vector<int> *previous = nullptr);
    bool clearRowFilter();
    bool isFiltered() const { return m_filtered; }
    int loadedRowCount() const { return m_rows.rowCount(); }
    // Bytes holding the rows read.
    size_t memoryUsage() const { return m_rows.memoryUsage(); }
    // A data field of a row read, whether shown or not.
    QVariant loadedValue(int loadedRow, int field) const;

    // Reads one row again, the one whose keyField (a field of the statement,
    // unique in it) equals key, as the statement gives it now: its values
    // replace those read, a row new to the statement joins at the end (shown
    // only when no row filter is in force), a row it no longer gives leaves the
    // set. For a list too big to read again after one change. Returns the row's
    // position among those shown, or -1. Refused (-1) while a row is being
    // edited. Throws DbError.
    int reloadRow(const QString &keyField, const QVariant &key);

    // First row whose field equals value (texts: ignoring case; prefix: starts with).
    int find(const QString &field, const QVariant &value, bool prefix = false, int from = 0) const;
    // find() and move there; false when not found.
    bool locate(const QString &field, const QVariant &value, bool prefix = false);

    // --- editing ---------------------------------------------------------
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Sets a field of the current row; only while editing. Converts to the field's type.
    bool setValue(const QString &field, const QVariant &value);
    bool setValue(int field, const QVariant &value);
    // Whether a value of the row being added or edited differs from what it held
    // when the editing began (after the audit columns and the new-record defaults):
    // a new row nobody has typed in is not modified, nor is a text typed and erased.
    bool isModified() const;

    bool append();          // false when a check refused or a pending edit could not be posted
    bool edit();            // false when refused or there is no current row
    bool post();            // false when a check refused; throws DbError when the store refused
    void cancel();
    bool deleteCurrent();   // false when refused; throws DbError when the store refused
    // Whether the current row may be deleted (DeleteGuard): a row others still
    // name is refused with a message saying where. Throws DbError.
    bool checkDeletable();

    void addBeforeInsert(Check c) { m_beforeInsert.push_back(std::move(c)); }
    void addBeforeEdit(Check c) { m_beforeEdit.push_back(std::move(c)); }
    void addBeforePost(Check c) { m_beforePost.push_back(std::move(c)); }
    void addBeforeDelete(Check c) { m_beforeDelete.push_back(std::move(c)); }
    // A control that writes into the row late (a long note is turned into its
    // stored form when it is left, not at every key) marks that it holds a
    // change and writes it when asked: before the set says whether the row
    // changed, before a post, and when a value of the current row is read.
    void addPendingWriter(std::function<void()> w) { m_pendingWriters.push_back(std::move(w)); }
    void markPending() { m_pendingMarked = true; }
    void writePending() const;
    void addOnNewRecord(Action a) { m_onNewRecord.push_back(std::move(a)); }
    void addAfterPost(Action a) { m_afterPost.push_back(std::move(a)); }
    void addAfterDelete(Action a) { m_afterDelete.push_back(std::move(a)); }

    // Converts a value read from the store or typed by a user to the field type.
    static QVariant convert(const QVariant &v, ColumnType type);

signals:
    void aboutToReset();
    void reset();                               // opened, closed or reopened
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void currentRowChanged(int row);
    void stateChanged(RecordSet::State state);
    void valueChanged(int row, int field);      // field -1: the whole row
    // Rows read in the background while a filter is in force (positions among the rows read).
    void loadedRowsAppended(int firstLoaded, int lastLoaded);
    // reloadRow() changed the rows read (shown or not): positions among them may have moved.
    void loadedRowsChanged();
    // The last rows read in the background are in; error is empty unless reading failed.
    void readingFinished(const QString &error);

private:
    struct Lookup {
        QString name, keyField, table, keyColumn, resultColumn, label;
        QHash<QString, QVariant> map;
        int keyIndex = -1;
    };
    struct Reader;
    struct Computed {
        QString name, label;
        ColumnType type;
        Compute fn;
    };

    // The position among the rows read of a row shown.
    int storeRow(int row) const { return m_filtered ? m_shown[size_t(row)] : row; }
    void setCell(int row, int field, const QVariant &v) { m_rows.setValue(storeRow(row), field, v); }
    // The typed value of a stored cell; date/times read as text are converted on
    // first use (most never are: only the rows shown or sorted need them).
    QVariant typedCell(int row, int field) const { return typedStored(storeRow(row), field); }
    QVariant typedStored(int storedRow, int field) const;
    void dropRowFilter();
    void openInBackground();
    void takeReadRows();
    void stopReading();
    std::vector<ColumnType> dataTypes() const;
    void buildFields(const QStringList &names, const QList<int> &driverTypes);
    void rebuildDerivedFields();
    void applyDeclarations(FieldDef &f) const;
    void loadLookups();
    void setState(State s);
    void setAuditValue(const QString &column, const QVariant &value);
    void fillAuditForInsert();
    void fillAuditForEdit();
    void takeBaseline();
    bool runChecks(const std::vector<Check> &checks);
    void removeRow(int row);
    int shownPosition(int storedRow) const;
    int findLoaded(int field, const QVariant &typedKey) const;
    // Leaves the edit and takes its row out of the list: a new row cancelled, or
    // a row another workstation deleted meanwhile.
    void dropEditedRow();
    QVariantMap postValues(bool insert) const;
    bool versioned() const;
    bool resolveConflict(qint64 id);
    QString typedListing() const;
    void reloadCurrentRow(const QSqlRecord &stored);

    AppContext *m_ctx = nullptr;
    bool m_memory = false;
    QString m_sql;
    QVariantList m_values;
    QString m_table;
    const TableDef *m_tableDef = nullptr;

    QHash<QString, ColumnType> m_declTypes;
    QHash<QString, QString> m_declLabels;
    QHash<QString, bool> m_declVisible;
    QHash<QString, int> m_declTags;
    std::vector<Lookup> m_lookups;
    std::vector<Computed> m_computed;
    QList<FieldDef> m_memoryFields;

    std::vector<FieldDef> m_fields;   // data fields first, then lookups, then computed
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    int m_dataCount = 0;
    // The data fields of the rows read, column by column.
    mutable ColumnStore m_rows;
    bool m_filtered = false;
    std::vector<int> m_shown;         // while filtered: the rows read that are shown
    int m_rowCount = 0;               // rows shown
    int m_current = -1;
    State m_state = State::Inactive;

    // Editing the current row.
    std::vector<QVariant> m_original; // the row before edit()
    std::vector<QVariant> m_baseline; // the row once edit()/append() had filled it
    QSet<int> m_changed;              // data fields set since edit()/append()
    QVariantMap m_extra;              // audit values for columns the statement does not read
    QVariant m_editVersion;           // RowVersion of the row when it was read (or edit() began)
    int m_versionField = -1;          // the data field holding RowVersion, -1 when not read (once)

    bool m_readInBackground = false;
    std::shared_ptr<Reader> m_reader; // rows still coming from a worker

    std::vector<Check> m_beforeInsert, m_beforeEdit, m_beforePost, m_beforeDelete;
    std::vector<Action> m_onNewRecord, m_afterPost, m_afterDelete;
    std::vector<std::function<void()>> m_pendingWriters;
    mutable bool m_pendingMarked = false;
};

// The confirmation shown before a record is deleted: "确定删除这笔数据吗?", then
// one line "label [ value ]" per visible field (tag 0) holding text or a number.
QString RecordListing(const RecordSet &rs, int row);

// An in-memory table with the given fields, for windows that need scratch rows:
// a model of their own, a list of choices, rows gathered before one save. It is
// a RecordSet in memory mode, so grids, binders and hooks work on it unchanged.
RecordSet *MakeMemTable(const QList<FieldDef> &fields, QObject *parent = nullptr);
// Shorthand for a field of a memory table.
FieldDef MemField(const QString &name, ColumnType type, const QString &label = {});
