/*
 * Runs one SQL statement, or takes a fixed field list, and keeps the resulting rows in a column
 * store behind a single current row that can be edited, saved or deleted. open() builds the fields
 * and loads the rows, either directly or through a worker thread whose batches takeReadRows() adds
 * while the set is already in use. append() or edit() starts an edit, setValue() changes cells in
 * place, and post() or cancel() ends it by writing the changes or putting the old values back. Row
 * numbers come in two kinds: shown rows, which signals and the current row use, and loaded rows in
 * the store; they differ while a row filter is set.
 */
#include "framework/RecordSet.h"

#include "data/Database.h"
#include "data/DeleteGuard.h"
#include "common/AppContext.h"
#include "common/Startup.h"
#include "common/TextRoutines.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

// Declarations and the field index are stored and looked up under this lower-case form, so "ID",
// "Id" and "id" name one field whatever spelling the statement or the caller uses.
QString key(const QString &name) { return name.toLower(); }

// The last resort for a column's type: buildFields() asks here only when the type was neither
// declared nor found in the schema. A driver type not listed becomes Text.
ColumnType typeFromDriver(int metaType)
{
    switch (metaType) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ColumnType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnType::Double;
    case QMetaType::Bool: return ColumnType::Bool;
    case QMetaType::QByteArray: return ColumnType::Blob;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ColumnType::DateTime;
    default: return ColumnType::Text;
    }
}

// The schema table that has this column, preferring the edited one.
const ColumnDef *schemaColumn(const TableDef *preferred, const QString &name)
{
    if (preferred)
        if (const ColumnDef *c = preferred->column(name))
            return c;
    // Columns joined in from other tables get their type and caption this way. When several tables
    // have a column of that name, the first one in the order of Schema::tables() decides.
    for (const TableDef &t : Schema::tables())
        if (const ColumnDef *c = t.column(name))
            return c;
    return nullptr;
}

// Reads exactly n characters as a number and gives -1 if one of them is not 0 to 9: "07" gives 7,
// "1x" gives -1. It does not check the length of the text, so the caller must know that n
// characters are there.
int digits(const QChar *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// SQLite keeps date/times as ISO text; this reads "yyyy-MM-dd[( |T)HH:mm[:ss[.zzz]]]"
// without the general parser, which matters when a list holds many thousand rows.
QDateTime parseIsoDateTime(const QString &s)
{
    const QChar *p = s.constData();
    const int n = int(s.size());
    if (n >= 10 && p[4] == u'-' && p[7] == u'-') {
        const int y = digits(p, 4), mo = digits(p + 5, 2), d = digits(p + 8, 2);
        if (y >= 0 && mo >= 0 && d >= 0) {
            int h = 0, mi = 0, sec = 0, ms = 0;
            bool ok = true;
            if (n > 10) {
                ok = n >= 16 && (p[10] == u'T' || p[10] == u' ') && p[13] == u':';
                if (ok) {
                    h = digits(p + 11, 2);
                    mi = digits(p + 14, 2);
                    if (n >= 19 && p[16] == u':')
                        sec = digits(p + 17, 2);
                    if (n >= 23 && p[19] == u'.')
                        ms = digits(p + 20, 3);
                    // Only the lengths 16, 19 and 23 are taken here. "2024-03-05 14:30:07.250" has
                    // 23 characters and gives 14, 30, 7 and 250; with a "Z" after the seconds it
                    // would be 20 characters long and go to the general parser below. A -1 from
                    // digits() also ends the short way.
                    ok = h >= 0 && mi >= 0 && sec >= 0 && ms >= 0 && (n == 16 || n == 19 || n == 23);
                }
            }
            if (ok) {
                const QDate date(y, mo, d);
                const QTime time(h, mi, sec, ms);
                if (date.isValid() && time.isValid())
                    return QDateTime(date, time);
            }
        }
    }
    // Whatever the quick way did not take is tried in three forms, the plain date last because it
    // sets the time to midnight. If none fits, the result is invalid and convert() turns it into a
    // null.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// A typed empty value, so the store is told which kind of NULL it receives.
QVariant nullOf(ColumnType t)
{
    switch (t) {
    case ColumnType::AutoId:
    case ColumnType::Integer: return QVariant(QMetaType(QMetaType::LongLong));
    case ColumnType::Double: return QVariant(QMetaType(QMetaType::Double));
    case ColumnType::Bool: return QVariant(QMetaType(QMetaType::Bool));
    case ColumnType::DateTime: return QVariant(QMetaType(QMetaType::QDateTime));
    case ColumnType::Blob: return QVariant(QMetaType(QMetaType::QByteArray));
    default: return QVariant(QMetaType(QMetaType::QString));
    }
}

// A value as read from the store, in the field's type. Date/time text stays as
// read until it is used (see typedCell): most never are.
QVariant storedValue(QVariant v, ColumnType t)
{
    if (t == ColumnType::DateTime && v.typeId() == QMetaType::QString)
        return v.toString().isEmpty() ? QVariant() : std::move(v);
    return RecordSet::convert(v, t);
}

// A PostgreSQL cursor for a statement with bound values. DECLARE cannot be
// prepared, so each value becomes a setting of the cursor's own transaction
// (set with bound values), read back where its "?" stood: no value ever
// becomes statement text, and the planner still sees the values when it
// estimates (it folds current_setting), so a year is planned as a year.
struct CursorStatement {
    // The statement with each "?" replaced by the current_setting() call that reads its value.
    QString sql;
    QVariantList settings; // name, text, name, text ...
};

// Example: "ID = ? AND NAME = ?" with 7 and "Li" becomes "ID =
// current_setting('clinic.reader_1')::bigint AND NAME = current_setting('clinic.reader_2')", with
// the settings reader_1 = "7" and reader_2 = "Li". The casts are needed because a setting is
// always read back as text. No result means that the caller must run the statement plainly, with
// its values bound: for a null, a type without a case here, or a count of "?" that differs from
// the count of values.
std::optional<CursorStatement> cursorStatement(const QString &sql, const QVariantList &values)
{
    CursorStatement c;
    QStringList reads;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = Database::bindValue(values.at(i));
        QString text;
        QString cast;
        if (v.isNull())
            return std::nullopt; // a typed NULL has no text: the statement runs plainly
        switch (v.typeId()) {
        case QMetaType::QString: text = v.toString(); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            text = v.toString();
            cast = QStringLiteral("::bigint");
            break;
        case QMetaType::Double:
            // 17 significant digits bring a double back unchanged from its text; with fewer, a
            // comparison in the statement could miss the stored value.
            text = QString::number(v.toDouble(), 'g', 17);
            cast = QStringLiteral("::double precision");
            break;
        case QMetaType::Bool:
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            cast = QStringLiteral("::boolean");
            break;
        case QMetaType::QDateTime:
            // The session runs in the system's zone (Database::open): local wall time.
            text = v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            cast = QStringLiteral("::timestamp");
            break;
        default: return std::nullopt;
        }
        const QString name = QStringLiteral("clinic.reader_%1").arg(i + 1);
        c.settings << name << text;
        reads << QStringLiteral("current_setting('%1')%2").arg(name, cast);
    }
    // Each "?" outside quotes takes its value's place, in order.
    int next = 0;
    // Holds the quote character that opened the current literal or quoted name, and is null
    // outside one. A doubled quote inside a literal closes and reopens it at once, so in 'it''s ?'
    // the question mark still counts as text.
    QChar quote;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'?') {
            if (next == reads.size())
                return std::nullopt;
            c.sql += reads.at(next++);
            continue;
        }
        c.sql += ch;
    }
    if (next != reads.size())
        return std::nullopt;
    return c;
}

// Rows a background read hands over first (enough for a screen and some
// scrolling), then in growing batches. Past the first segment of the store
// every batch is one whole segment, which joins the window's rows by moving
// in; the few batches before it are copied into the segment begun.
constexpr size_t kFirstBatch = 500;
constexpr size_t kSegmentRows = ColumnStore::kSegmentRows;
// Rows a PostgreSQL cursor hands over per round trip. A FETCH cannot be
// stopped half-way, and a window asking for other rows waits for the one under
// way: 16,384 lines of charges took the server a quarter of a second.
constexpr int kFetchRows = 2048;

} // namespace

// The worker reading a statement for a set opened with setReadInBackground.
// It tells the field names and driver types, is told the field types back (the
// set decides them), converts the rows and hands them over in batches.
struct RecordSet::Reader {
    std::unique_ptr<QThread> thread;
    // Guards the fields below that both threads use. cancel is atomic as well, because the worker
    // looks at it between rows without taking the lock.
    std::mutex mutex;
    std::condition_variable wake;
    // From the worker.
    bool header = false;
    QStringList names;
    QList<int> driverTypes;
    ColumnStore rows; // read, not yet taken in
    bool done = false;
    QString error;
    bool takePosted = false; // a call to take the rows is on its way
    // From the window.
    bool typesGiven = false;
    std::vector<ColumnType> types;
    std::atomic<bool> cancel{false};
};

RecordSet::RecordSet(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(&ctx) {}

RecordSet::RecordSet(const QList<FieldDef> &fields, QObject *parent)
    : QObject(parent), m_memory(true), m_memoryFields(fields)
{
    // There is no statement to wait for, so a memory set is in Browse state with no rows as soon
    // as it is built.
    open();
}

// The worker holds a plain pointer to this object, so it must have ended before the members go.
// Calls it has queued but that have not run are dropped by Qt together with the object.
RecordSet::~RecordSet() { stopReading(); }

// Only stores the statement; the rows change with the next open(). reloadRow() runs the stored
// statement too, so changing it on an open set without opening again would mix rows of two
// statements.
void RecordSet::setSql(const QString &sql, const QVariantList &values)
{
    m_sql = sql;
    m_values = values;
}

// To be called before open(), since buildFields() decides from this table which fields can be
// saved. The schema's own spelling of the name is kept for later SQL. An empty name leaves the set
// without a table, and post() and deleteCurrent() then throw unless it is a memory set.
void RecordSet::setTable(const QString &table)
{
    m_tableDef = table.isEmpty() ? nullptr : Schema::table(table);
    if (!table.isEmpty() && !m_tableDef)
        throw DbError(QStringLiteral("未知的数据表: %1").arg(table));
    m_table = m_tableDef ? m_tableDef->name : QString();
}

// Takes effect at the next open(), unlike label, visibility and tag, which also change an open
// field: the rows already loaded are stored in columns of the old type.
void RecordSet::setFieldType(const QString &field, ColumnType type) { m_declTypes.insert(key(field), type); }

void RecordSet::setFieldLabel(const QString &field, const QString &label)
{
    m_declLabels.insert(key(field), label);
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[size_t(i)].label = label;
}

void RecordSet::setFieldVisible(const QString &field, bool visible)
{
    m_declVisible.insert(key(field), visible);
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[size_t(i)].visible = visible;
}

void RecordSet::setFieldTag(const QString &field, int tag)
{
    m_declTags.insert(key(field), tag);
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[size_t(i)].tag = tag;
}

// The names put into the later SELECT are the schema's spelling, not the caller's text, and an
// unknown table or column throws before anything is stored.
void RecordSet::addLookupField(const QString &name, const QString &keyField, const QString &lookupTable,
                               const QString &keyColumn, const QString &resultColumn, const QString &label)
{
    const TableDef *t = Schema::table(lookupTable);
    if (!t || !t->hasColumn(keyColumn) || !t->hasColumn(resultColumn))
        throw DbError(QStringLiteral("查找字段 %1 的数据表或字段不存在").arg(name));
    m_lookups.push_back({name, keyField, t->name, t->column(keyColumn)->name, t->column(resultColumn)->name, label, {}, -1});
    // On an open set the field appears at once. Computed fields move up by one, so field numbers
    // remembered from before are no longer valid for them. A memory set was given no context to
    // query, so its map is not loaded.
    if (isOpen()) {
        rebuildDerivedFields();
        if (!m_memory)
            loadLookups();
    }
}

// The function is called anew for each value() of the field and nothing is cached, so the result
// follows edits of the row, and a slow function is paid for at each read.
void RecordSet::addComputedField(const QString &name, ColumnType type, Compute compute, const QString &label)
{
    m_computed.push_back({name, label, type, std::move(compute)});
    if (isOpen())
        rebuildDerivedFields();
}

// Applied after the defaults have been set, so a declaration wins over them: setFieldVisible("ID",
// true) shows a key that buildFields() has just hidden.
void RecordSet::applyDeclarations(FieldDef &f) const
{
    const QString k = key(f.name);
    if (auto it = m_declLabels.constFind(k); it != m_declLabels.cend())
        f.label = *it;
    if (auto it = m_declVisible.constFind(k); it != m_declVisible.cend())
        f.visible = *it;
    if (auto it = m_declTags.constFind(k); it != m_declTags.cend())
        f.tag = *it;
}

void RecordSet::buildFields(const QStringList &names, const QList<int> &driverTypes)
{
    m_fields.clear();
    for (int i = 0; i < names.size(); ++i) {
        FieldDef f;
        f.name = names.at(i);
        const ColumnDef *col = schemaColumn(m_tableDef, f.name);
        // The type is settled in this order: declared by the caller, known to the schema, reported
        // by the driver.
        if (auto it = m_declTypes.constFind(key(f.name)); it != m_declTypes.cend())
            f.type = *it;
        else if (col)
            f.type = col->type;
        else
            f.type = typeFromDriver(driverTypes.value(i));
        f.label = col && !col->caption.isEmpty() ? col->caption : f.name;
        // A column that the edited table does not have, such as a name joined in from another
        // table, can be shown and changed in the row, but postValues() leaves it out of the save.
        f.stored = m_tableDef && m_tableDef->hasColumn(f.name);
        // Keys and the company number mean nothing to the user when a record is listed.
        const QString k = key(f.name);
        f.visible = k != u"id" && k != u"companyid" && f.type != ColumnType::Blob;
        // The tag keeps the version out of RecordListing(), which lists only fields with tag 0,
        // even if the field is made visible again.
        if (k == key(QLatin1StringView(Schema::kRowVersion))) {
            f.visible = false;
            f.tag = 1;
        }
        applyDeclarations(f);
        m_fields.push_back(f);
    }
    // Must be set first: dataTypes() reads as many fields as this says, and rebuildDerivedFields()
    // cuts the list back to it.
    m_dataCount = int(m_fields.size());
    m_rows.reset(dataTypes());
    rebuildDerivedFields();
    // The version read with the row, when the statement reads it once (a join
    // of two tables has two: it is then read when editing begins).
    m_versionField = -1;
    // -2 marks "more than one" so that a third version column is not taken for the only one. With
    // version columns at 3 and 9 the value goes -1, 3, -2 and ends as -1; with only the one at 3
    // it stays 3.
    for (int i = 0; i < m_dataCount; ++i)
        if (key(m_fields[size_t(i)].name) == key(QLatin1StringView(Schema::kRowVersion)))
            m_versionField = m_versionField == -1 ? i : -2;
    if (m_versionField < 0)
        m_versionField = -1;
}

std::vector<ColumnType> RecordSet::dataTypes() const
{
    std::vector<ColumnType> types;
    for (int i = 0; i < m_dataCount; ++i)
        types.push_back(m_fields[size_t(i)].type);
    return types;
}

// Puts the fields in the fixed order data, lookup, computed. value() works out by subtraction
// which lookup or computed entry a field number means, so this order and that arithmetic must
// change together. When a name occurs twice, the later field is the one found by name; the earlier
// one can still be reached by its number.
void RecordSet::rebuildDerivedFields()
{
    m_fields.resize(size_t(m_dataCount));
    m_fieldIndex.clear();
    for (int i = 0; i < m_dataCount; ++i)
        m_fieldIndex.insert(key(m_fields[size_t(i)].name), i);
    for (Lookup &l : m_lookups) {
        FieldDef f;
        f.name = l.name;
        f.kind = FieldDef::Kind::Lookup;
        f.type = Schema::typeOf(l.table, l.resultColumn);
        f.label = l.label.isEmpty() ? l.name : l.label;
        applyDeclarations(f);
        // -1 when the statement does not deliver the key field; value() then gives an empty value
        // for the lookup.
        l.keyIndex = m_fieldIndex.value(key(l.keyField), -1);
        m_fieldIndex.insert(key(f.name), int(m_fields.size()));
        m_fields.push_back(f);
    }
    for (const Computed &c : m_computed) {
        FieldDef f;
        f.name = c.name;
        f.kind = FieldDef::Kind::Computed;
        f.type = c.type;
        f.label = c.label.isEmpty() ? c.name : c.label;
        applyDeclarations(f);
        m_fieldIndex.insert(key(f.name), int(m_fields.size()));
        m_fields.push_back(f);
    }
}

// Reads each lookup table whole, so that showing a cell needs no query. Keys are compared as text:
// a key cell holding the number 12 finds the entry "12". Changes made to the lookup table later
// are seen after the next open().
void RecordSet::loadLookups()
{
    for (Lookup &l : m_lookups) {
        l.map.clear();
        QSqlQuery q = m_ctx->db.query(QStringLiteral("SELECT %1, %2 FROM %3").arg(l.keyColumn, l.resultColumn, l.table));
        const ColumnType t = Schema::typeOf(l.table, l.resultColumn);
        while (q.next())
            l.map.insert(q.value(0).toString(), convert(q.value(1), t));
    }
}

// The two threads meet twice. The worker runs the statement, publishes the column names and waits;
// this thread builds the fields and gives the types back; the worker then converts and hands over
// rows, while this thread waits for the first 500 or for the end. After that the function returns,
// and the remaining rows arrive through takeReadRows() in the event loop.
void RecordSet::openInBackground()
{
    auto reader = std::make_shared<Reader>();
    Reader *r = reader.get();
    const DatabaseOptions options = m_ctx->db.options();
    const QString sql = m_sql;
    const QVariantList values = m_values;
    RecordSet *self = this; // outlives the worker: stopReading() waits for it
    reader->thread.reset(QThread::create([r, self, options, sql, values] {
        // Each way out of the worker passes here, failure included, because the opening thread
        // waits for header or done and would otherwise wait forever. A call is queued only if none
        // is on its way, as that one will see done too.
        auto finish = [r, self](const QString &error) {
            bool post = false;
            {
                std::lock_guard lock(r->mutex);
                r->done = true;
                r->error = error;
                post = !r->takePosted;
                r->takePosted = true;
            }
            r->wake.notify_all();
            if (post && !r->cancel)
                QMetaObject::invokeMethod(self, [self] { self->takeReadRows(); }, Qt::QueuedConnection);
        };
        Database db; // a connection serves only the thread that opened it
        QString error;
        if (!db.open(options, &error)) {
            finish(error);
            return;
        }
        try {
            // PostgreSQL plans a plain statement for its last row: a whole
            // table in ID order is sorted before the first row leaves the
            // server (a third of a second at 200,000 patients; a year of
            // charges, more). A cursor is planned for its first rows, and
            // still reads one snapshot.
            std::optional<CursorStatement> declared;
            if (options.engine == Engine::PostgreSQL)
                declared = values.isEmpty() ? CursorStatement{sql, {}} : cursorStatement(sql, values);
            bool cursor = declared.has_value();
            std::optional<Database::Transaction> cursorTx;
            QSqlQuery q;
            int fetched = 0;
            auto fetch = [&](int count) {
                q = db.query(QStringLiteral("FETCH %1 FROM clinic_reader").arg(count));
                fetched = 0;
            };
            if (cursor) {
                // The transaction has to come before the settings and the DECLARE: the "true" in
                // set_config limits a setting to the current transaction, and the cursor lives no
                // longer than the transaction either.
                cursorTx.emplace(db);
                try {
                    for (int i = 0; i + 1 < declared->settings.size(); i += 2)
                        db.query(QStringLiteral("SELECT set_config(?, ?, true)"),
                                 {declared->settings.at(i), declared->settings.at(i + 1)});
                    db.exec(QStringLiteral("DECLARE clinic_reader NO SCROLL CURSOR FOR ") + declared->sql);
                } catch (const DbError &) {
                    // Without values there are no settings that could have caused the failure, so
                    // the error is passed on.
                    if (values.isEmpty())
                        throw;
                    // A setting's text where the statement wants another type
                    // (a text bound for a number): the plain statement decides.
                    cursorTx.reset();
                    // PostgreSQL refuses further statements in a transaction after one has failed,
                    // which is why it is ended before the plain statement runs on the same
                    // connection.
                    cursor = false;
                }
            }
            if (cursor)
                fetch(int(kFirstBatch));
            else
                q = db.query(sql, values);
            // The next row, from the next FETCH when a cursor's batch is used up.
            auto next = [&]() -> bool {
                if (q.next()) {
                    ++fetched;
                    return true;
                }
                // A FETCH that gave no row at all marks the end of the cursor. With 1,200 rows the
                // first FETCH gives 500, the second 700, and a third gives none, which ends the
                // loop. A plain statement ends at its first failed next().
                if (!cursor || fetched == 0)
                    return false;
                fetch(kFetchRows);
                if (!q.next())
                    return false;
                ++fetched;
                return true;
            };
            const QSqlRecord rec = q.record();
            std::vector<ColumnType> types;
            {
                std::unique_lock lock(r->mutex);
                for (int i = 0; i < rec.count(); ++i) {
                    r->names << rec.fieldName(i);
                    r->driverTypes << rec.field(i).metaType().id();
                }
                r->header = true;
                r->wake.notify_all();
                // cancel is part of the condition so that stopReading() can end a worker still
                // waiting here. It then goes on with an empty type list, reads no row and
                // finishes.
                r->wake.wait(lock, [r] { return r->typesGiven || r->cancel; });
                types = r->types;
            }
            const size_t count = types.size();
            size_t limit = kFirstBatch; // rows of the batch being read
            size_t sent = 0;            // rows handed over before it
            ColumnStore batch;
            batch.reset(types);
            // At least one element, so that data() is a usable pointer even when the type list is
            // empty.
            std::vector<QVariant> row(std::max<size_t>(1, count));
            while (!r->cancel && next()) {
                for (size_t i = 0; i < count; ++i)
                    row[i] = storedValue(q.value(int(i)), types[i]);
                batch.appendRow(row.data());
                if (size_t(batch.rowCount()) < limit)
                    continue;
                bool post = false;
                {
                    std::lock_guard lock(r->mutex);
                    // The loop goes on filling batch without a reset, so it counts on appendRows()
                    // leaving its source empty but with its columns.
                    r->rows.appendRows(batch);
                    // At most one call is queued at a time. While the window is busy, further
                    // batches collect in rows and the one call takes them all together.
                    post = !r->takePosted;
                    r->takePosted = true;
                }
                sent += limit;
                // Batches grow fourfold but stop exactly at the end of the first segment: 500,
                // then 2,000, then 8,000, each cut to what the segment still lacks. From there on
                // each batch is one full segment.
                limit = sent < kSegmentRows ? std::min(limit * 4, kSegmentRows - sent) : kSegmentRows;
                r->wake.notify_all();
                if (post && !r->cancel)
                    QMetaObject::invokeMethod(self, [self] { self->takeReadRows(); }, Qt::QueuedConnection);
            }
            // next() returns false at the end of the result and also after a failure, so the end
            // is checked. A cancelled read stopped in the middle on purpose and is left out.
            if (!r->cancel)
                db.checkEndOfRows(q, sql);
            {
                // The last, partly filled batch must be handed over before finish() sets done,
                // since done tells the window that no rows will follow.
                std::lock_guard lock(r->mutex);
                r->rows.appendRows(batch);
            }
            if (cursorTx) {
                // The query still holds the result of the last FETCH, so it is let go before the
                // transaction ends.
                q = QSqlQuery();
                cursorTx->commit(); // ends the cursor with the transaction
            }
        } catch (const DbError &e) {
            error = e.message();
        }
        finish(error);
    }));
    // Set before the thread starts, so that stopReading() can end the worker if anything below
    // throws.
    m_reader = reader;
    reader->thread->start();

    std::unique_lock lock(r->mutex);
    r->wake.wait(lock, [r] { return r->header || r->done; });
    // done without a header means that the worker failed before it had a result, for instance
    // while connecting.
    if (!r->header) {
        const QString error = r->error;
        // stopReading() locks the same mutex, and the worker may need it to finish, so it must be
        // free before the call. The same holds further down.
        lock.unlock();
        stopReading();
        throw DbError(error, m_sql);
    }
    buildFields(r->names, r->driverTypes);
    r->types = dataTypes();
    // The worker appends its batches to this store, so it must have its columns before the wait
    // below releases the mutex.
    r->rows.reset(r->types);
    r->typesGiven = true;
    r->wake.notify_all();
    // The first rows before the window shows; a small result is read whole.
    r->wake.wait(lock, [r] { return size_t(r->rows.rowCount()) >= kFirstBatch || r->done; });
    m_rows.appendRows(r->rows);
    m_rowCount = m_rows.rowCount();
    // The whole result is in, or the reading failed after some rows, in which case open() clears
    // those rows again. A queued takeReadRows() from this worker finds no reader left and returns.
    if (r->done) {
        const QString error = r->error;
        lock.unlock();
        stopReading();
        if (!error.isEmpty())
            throw DbError(error, m_sql);
    }
}

// Runs in the thread of this object, from a queued call or from finishReading(). With a filter
// set, the new rows are loaded but not shown: the row count stays as it is, and loadedRowsAppended
// tells the filter's owner which rows to look at.
void RecordSet::takeReadRows()
{
    // Receivers of the signals below may finish or stop the reading themselves.
    const std::shared_ptr<Reader> reader = m_reader;
    if (!reader)
        return;
    ColumnStore rows;
    bool done = false;
    QString error;
    {
        // The rows are taken out under the lock and added after it is released. Receivers of the
        // signals may call finishReading() or stopReading(), which need the mutex, and the worker
        // is not held up meanwhile.
        std::lock_guard lock(reader->mutex);
        rows.reset(reader->types);
        rows.appendRows(reader->rows);
        done = reader->done;
        error = reader->error;
        reader->takePosted = false;
    }
    if (rows.rowCount() > 0) {
        const int first = loadedRowCount();
        const int n = rows.rowCount();
        // Example: with 500 rows shown and 2,000 arriving, both signals name the rows 500 to 2499,
        // the first before the count changes and the second after.
        if (!m_filtered)
            emit rowsAboutToBeInserted(m_rowCount, m_rowCount + n - 1);
        m_rows.appendRows(rows);
        if (!m_filtered) {
            m_rowCount += n;
            emit rowsInserted(m_rowCount - n, m_rowCount - 1);
        } else {
            emit loadedRowsAppended(first, first + n - 1);
        }
    }
    // A receiver above may have opened the set again, so the reader is compared before it is
    // ended. It is cleared before readingFinished is sent, so a receiver calling finishReading()
    // or stopReading() returns at once.
    if (done && m_reader == reader) {
        reader->thread->wait();
        m_reader.reset();
        m_rows.squeeze();
        // What the worker's batches used on their way stays with the heap
        // (keepFreedMemory): handed back once a big read is in.
        if (m_rows.rowCount() >= ColumnStore::kSegmentRows)
            Startup::giveBackFreedMemory();
        emit readingFinished(error);
    }
}

// Blocks until all rows are in. Waiting for the thread first makes sure that done is set, so the
// one takeReadRows() takes the rest and ends the reading. The worker only queues its calls to this
// thread, so neither waits for the other. An error is not thrown here but sent with
// readingFinished.
void RecordSet::finishReading()
{
    if (!m_reader)
        return;
    m_reader->thread->wait();
    takeReadRows();
}

// Ends the worker and drops the rows not yet taken in. The worker looks at cancel between rows, so
// a statement or FETCH already running has to return first.
void RecordSet::stopReading()
{
    if (!m_reader)
        return;
    {
        // Set under the mutex so that a worker just about to wait for the types cannot miss both
        // the flag and the wake-up.
        std::lock_guard lock(m_reader->mutex);
        m_reader->cancel = true;
    }
    m_reader->wake.notify_all();
    m_reader->thread->wait();
    m_reader.reset();
}

void RecordSet::open()
{
    stopReading();
    // One reset for the views, also when the set was open before.
    const State before = m_state;
    emit aboutToReset();
    m_rows.clear();
    dropRowFilter();
    m_rowCount = 0;
    m_current = -1;
    m_changed.clear();
    m_extra.clear();
    m_original.clear();
    // Changed without a signal: listeners hear only the final state, and only if it differs from
    // the one before. Opening a browsed set again sends no stateChanged, while opening it during
    // an edit reports Browse.
    m_state = State::Inactive;
    if (m_memory) {
        m_fields.clear();
        for (FieldDef f : m_memoryFields) {
            f.kind = FieldDef::Kind::Data;
            m_fields.push_back(f);
        }
        m_dataCount = int(m_fields.size());
        m_rows.reset(dataTypes());
        rebuildDerivedFields();
        m_state = State::Browse;
        emit reset();
        if (before != m_state)
            emit stateChanged(m_state);
        emit currentRowChanged(m_current);
        return;
    }
    try {
        if (m_readInBackground && m_ctx) {
            openInBackground();
            loadLookups();
        } else {
        QSqlQuery q = m_ctx->db.query(m_sql, m_values);
        const QSqlRecord rec = q.record();
        QStringList names;
        QList<int> types;
        for (int i = 0; i < rec.count(); ++i) {
            names << rec.fieldName(i);
            types << rec.field(i).metaType().id();
        }
        buildFields(names, types);
        const std::vector<ColumnType> colTypes = dataTypes();
        std::vector<QVariant> row(size_t(qMax(1, m_dataCount)));
        while (q.next()) {
            for (int i = 0; i < m_dataCount; ++i)
                row[size_t(i)] = storedValue(q.value(i), colTypes[size_t(i)]);
            m_rows.appendRow(row.data());
            ++m_rowCount;
        }
        m_ctx->db.checkEndOfRows(q, m_sql);
        loadLookups();
        }
    } catch (...) {
        // The worker may still be running, for instance when its reading began well but
        // loadLookups() failed. The set is left inactive, without fields or rows, and reset is
        // still sent so that each aboutToReset has its counterpart.
        stopReading();
        m_rows.clear();
        m_rowCount = 0;
        m_fields.clear();
        m_fieldIndex.clear();
        m_dataCount = 0;
        emit reset();
        if (before != m_state)
            emit stateChanged(m_state);
        emit currentRowChanged(m_current);
        throw;
    }
    // While rows are still coming, spare room in the store is kept; takeReadRows() squeezes it at
    // the end.
    if (!isReading())
        m_rows.squeeze();
    m_current = m_rowCount ? 0 : -1;
    m_state = State::Browse;
    emit reset();
    if (before != m_state)
        emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

// Unlike a failed open(), this keeps the fields, so their names and labels can still be asked for.
void RecordSet::close()
{
    stopReading();
    if (m_state == State::Inactive)
        return;
    emit aboutToReset();
    m_rows.clear();
    dropRowFilter();
    m_rowCount = 0;
    m_current = -1;
    m_changed.clear();
    m_extra.clear();
    m_original.clear();
    m_state = State::Inactive;
    emit reset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

// Leaves m_rowCount alone; the caller must set it to match the rows now shown. clear() by itself
// would keep the memory of a long list.
void RecordSet::dropRowFilter()
{
    m_filtered = false;
    m_shown.clear();
    m_shown.shrink_to_fit();
}

// Takes loaded row numbers in the order they are to be shown: with 10 rows loaded, {5, 2, 99}
// shows row 5, then row 2, and drops 99. Each row should be given once, since removeRow() takes
// out a single entry. It is refused while editing, because the current row is a shown position and
// would then mean another row.
bool RecordSet::setRowFilter(std::vector<int> rows, std::vector<int> *previous)
{
    if (m_state != State::Browse)
        return false;
    const int loaded = loadedRowCount();
    std::erase_if(rows, [loaded](int r) { return r < 0 || r >= loaded; });
    emit aboutToReset();
    // Hands the old list back emptied but with its memory, so a caller that filters again and
    // again can fill it without allocating anew.
    if (previous) {
        std::swap(*previous, m_shown);
        previous->clear();
    }
    m_shown = std::move(rows);
    m_filtered = true;
    m_rowCount = int(m_shown.size());
    m_current = m_rowCount ? 0 : -1;
    emit reset();
    emit currentRowChanged(m_current);
    return true;
}

bool RecordSet::clearRowFilter()
{
    if (m_state != State::Browse)
        return false;
    if (!m_filtered)
        return true;
    emit aboutToReset();
    dropRowFilter();
    m_rowCount = loadedRowCount();
    m_current = m_rowCount ? 0 : -1;
    emit reset();
    emit currentRowChanged(m_current);
    return true;
}

QVariant RecordSet::loadedValue(int loadedRow, int field) const
{
    if (loadedRow < 0 || loadedRow >= loadedRowCount() || field < 0 || field >= m_dataCount)
        return {};
    return typedStored(loadedRow, field);
}

// Unsaved input is discarded. The row with the same ID becomes current again; if it is gone, the
// same position does, or the last row: from row 7 of a list that now has 7 rows it moves to row 6.
// When the ID is not among the first rows, locate() waits for the whole background read.
void RecordSet::refresh()
{
    if (isEditing())
        cancel();
    const qint64 id = currentId();
    const int row = m_current;
    open();
    if (id >= 0 && !locate(QStringLiteral("ID"), id) && row >= 0)
        setCurrentRow(qMin(row, m_rowCount - 1));
}

int RecordSet::fieldIndex(const QString &name) const { return m_fieldIndex.value(key(name), -1); }

QStringList RecordSet::fieldNames() const
{
    QStringList out;
    for (const FieldDef &f : m_fields)
        out << f.name;
    return out;
}

// -1 is allowed and means no current row. Asking for the row that is already current succeeds even
// while editing and sends no signal.
bool RecordSet::setCurrentRow(int row)
{
    if (row < -1 || row >= m_rowCount)
        return false;
    if (row == m_current)
        return true;
    // The row being edited stays current until it is posted or cancelled.
    if (isEditing())
        return false;
    m_current = row;
    emit currentRowChanged(row);
    return true;
}

QVariant RecordSet::value(int row, int f) const
{
    if (m_pendingMarked && row == m_current)
        writePending();
    if (row < 0 || row >= m_rowCount || f < 0 || f >= fieldCount())
        return {};
    if (f < m_dataCount)
        return typedCell(row, f);
    const FieldDef &fd = m_fields[size_t(f)];
    if (fd.kind == FieldDef::Kind::Lookup) {
        // With 10 data fields and 2 lookups, field 11 is lookup 1 and field 12 is computed field
        // 0.
        const Lookup &l = m_lookups[size_t(f - m_dataCount)];
        if (l.keyIndex < 0)
            return {};
        // An empty key and a key missing from the lookup table both give an empty value.
        const QVariant &k = typedCell(row, l.keyIndex);
        return k.isNull() ? QVariant() : l.map.value(k.toString());
    }
    const Computed &c = m_computed[size_t(f - m_dataCount - int(m_lookups.size()))];
    return c.fn ? c.fn(*this, row) : QVariant();
}

bool RecordSet::textView(int row, int f, QStringView &text) const
{
    // Written before any view is handed out, whatever the row: writing later, on
    // reaching the current row, could move an arena under views taken before.
    if (m_pendingMarked)
        writePending();
    if (row < 0 || row >= m_rowCount || f < 0 || f >= m_dataCount)
        return false;
    return m_rows.textView(storeRow(row), f, text);
}

// Date/time text is parsed at its first use and the result written back into the store, so a later
// read of the cell costs no parsing. Text that cannot be read as a date is replaced by a null. The
// store therefore changes although the method is const.
QVariant RecordSet::typedStored(int storedRow, int f) const
{
    QVariant c = m_rows.value(storedRow, f);
    if (c.typeId() == QMetaType::QString && m_fields[size_t(f)].type == ColumnType::DateTime) {
        c = convert(c, ColumnType::DateTime);
        m_rows.setValue(storedRow, f, c);
    }
    return c;
}

QVariant RecordSet::value(int row, const QString &field) const { return value(row, fieldIndex(field)); }

QVariantMap RecordSet::currentValues() const
{
    QVariantMap out;
    for (int i = 0; i < fieldCount(); ++i)
        out.insert(m_fields[size_t(i)].name, value(m_current, i));
    return out;
}

// -1 stands for no current row, no ID field or an empty ID; callers test for a negative number.
qint64 RecordSet::currentId() const
{
    const QVariant v = value(QStringLiteral("ID"));
    return v.isNull() ? -1 : v.toLongLong();
}

// Searches the shown rows only. Text, and any field when prefix is set, is compared without regard
// to case; other types are compared after converting the wanted value, so "7" finds the number 7.
// Empty cells never match. A negative from starts at the first row.
int RecordSet::find(const QString &field, const QVariant &v, bool prefix, int from) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    const ColumnType type = m_fields[size_t(f)].type;
    const bool text = type == ColumnType::Text || type == ColumnType::Memo || prefix;
    const QString wanted = v.toString();
    const QVariant typed = text ? QVariant() : convert(v, type);
    for (int r = qMax(0, from); r < m_rowCount; ++r) {
        const QVariant have = value(r, f);
        if (have.isNull())
            continue;
        if (text) {
            const QString s = have.toString();
            if (prefix ? s.startsWith(wanted, Qt::CaseInsensitive) : s.compare(wanted, Qt::CaseInsensitive) == 0)
                return r;
        } else if (have == typed) {
            return r;
        }
    }
    return -1;
}

// The filter may show rows in any order, so the list is searched from its start. -1 means that the
// row is loaded but hidden.
int RecordSet::shownPosition(int storedRow) const
{
    if (!m_filtered)
        return storedRow;
    const auto it = std::find(m_shown.begin(), m_shown.end(), storedRow);
    return it == m_shown.end() ? -1 : int(it - m_shown.begin());
}

// Looks through hidden rows too. The key must already have the field's type, as nothing is
// converted here.
int RecordSet::findLoaded(int field, const QVariant &typedKey) const
{
    for (int r = 0; r < loadedRowCount(); ++r)
        if (typedStored(r, field) == typedKey)
            return r;
    return -1;
}

// Reads one row again and brings the set in line with the result: replaced if found, removed if
// the store no longer has it, added at the end if it is new. Returns the shown position, or -1 if
// the row is gone, hidden by the filter, or could not be asked for.
int RecordSet::reloadRow(const QString &keyField, const QVariant &key)
{
    const int f = fieldIndex(keyField);
    if (m_memory || !m_ctx || !isOpen() || isEditing() || f < 0 || f >= m_dataCount)
        return -1;
    // The name comes from the statement's own result; anything but a plain
    // column name is not put into SQL.
    const QString column = m_fields[size_t(f)].name;
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(column).hasMatch())
        return -1;
    QVariantList values = m_values;
    // The key's "?" comes after those of the inner statement, so its value goes last.
    values << key;
    QSqlQuery q = m_ctx->db.query(QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") reread WHERE reread.")
                                      + column + QStringLiteral(" = ?"),
                                  values);
    ColumnStore freshRow;
    freshRow.reset(dataTypes());
    const bool fresh = q.next();
    if (fresh) {
        std::vector<QVariant> row(size_t(qMax(1, m_dataCount)));
        for (int i = 0; i < m_dataCount; ++i)
            row[size_t(i)] = storedValue(q.value(i), m_fields[size_t(i)].type);
        freshRow.appendRow(row.data());
    }
    const QVariant typedKey = convert(key, m_fields[size_t(f)].type);
    int stored = findLoaded(f, typedKey);
    if (stored < 0 && isReading()) {
        // Rows still to come were read as they were when the set opened: the
        // row may be among them, as it was then.
        finishReading();
        stored = findLoaded(f, typedKey);
    }
    int shown = stored >= 0 ? shownPosition(stored) : -1;
    if (stored >= 0 && fresh) {
        m_rows.replaceRow(stored, freshRow, 0);
        if (shown >= 0)
            emit valueChanged(shown, -1);
    } else if (stored >= 0) {
        if (shown >= 0) {
            const int current = m_current;
            removeRow(shown);
            // With row 5 current and row 3 removed, the current row becomes 4. If the current row
            // itself goes, the next one takes its place, or the last row if there is none after
            // it.
            if (current >= shown) {
                m_current = current == shown ? qMin(shown, m_rowCount - 1) : current - 1;
                emit currentRowChanged(m_current);
            }
        } else {
            // A hidden row goes without row signals, but the loaded numbers behind it move down:
            // removing loaded row 4 turns the filter {2, 9} into {2, 8}.
            m_rows.eraseRow(stored);
            for (int &s : m_shown)
                if (s > stored)
                    --s;
        }
        shown = -1;
    } else if (fresh) {
        // Under a filter the new row stays hidden and -1 is returned; loadedRowsAppended lets the
        // filter's owner decide whether to show it.
        const int loaded = loadedRowCount();
        if (!m_filtered)
            emit rowsAboutToBeInserted(m_rowCount, m_rowCount);
        m_rows.appendRows(freshRow);
        if (!m_filtered) {
            shown = m_rowCount++;
            emit rowsInserted(shown, shown);
        } else {
            emit loadedRowsAppended(loaded, loaded);
        }
    } else {
        return -1;
    }
    emit loadedRowsChanged();
    return shown;
}

bool RecordSet::locate(const QString &field, const QVariant &v, bool prefix)
{
    int r = find(field, v, prefix);
    if (r < 0 && isReading()) {
        // Not among the rows read so far: the rest decides.
        finishReading();
        r = find(field, v, prefix);
    }
    return r >= 0 && setCurrentRow(r);
}

// The single place where values get a field's type. A null stays null, and text that cannot be
// read as a number or date becomes null rather than zero. Empty text becomes null for numbers and
// dates but stays empty text in text fields.
QVariant RecordSet::convert(const QVariant &v, ColumnType type)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case ColumnType::AutoId:
    case ColumnType::Integer: {
        if (v.typeId() == QMetaType::LongLong)
            return v;
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return {};
            bool ok = false;
            const qlonglong n = s.toLongLong(&ok);
            if (ok)
                return n;
            // Text such as "12.6" or "1e3" is no whole number to the first parser; read as a
            // double and rounded, it gives 13 and 1000.
            const double d = s.toDouble(&ok);
            return ok ? QVariant(qlonglong(qRound64(d))) : QVariant();
        }
        if (v.typeId() == QMetaType::Double)
            return qlonglong(qRound64(v.toDouble()));
        return v.toLongLong();
    }
    case ColumnType::Double: {
        if (v.typeId() == QMetaType::Double)
            return v;
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        return v.toDouble();
    }
    case ColumnType::Bool: {
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            // Any other text, the empty one included, counts as false, not as null.
            return s == u"1" || s == u"true" || s == u"t" || s == u"是" || s == u"yes" || s == u"y";
        }
        return v.toLongLong() != 0;
    }
    case ColumnType::DateTime: {
        switch (v.typeId()) {
        case QMetaType::QDateTime: return v;
        case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
        case QMetaType::QString: {
            const QString s = v.toString();
            if (s.trimmed().isEmpty())
                return {};
            const QDateTime dt = parseIsoDateTime(s);
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        default: {
            const QDateTime dt = v.toDateTime();
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        }
    }
    case ColumnType::Blob:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        return v.toString().toUtf8();
    case ColumnType::Text:
    case ColumnType::Memo:
        if (v.typeId() == QMetaType::QString)
            return v;
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
    return v;
}

bool RecordSet::setValue(const QString &field, const QVariant &v)
{
    return setValue(fieldIndex(field), v);
}

// Works only while editing and only on data fields; lookup and computed fields are refused. A
// value equal to the present one returns true without marking the field, so it is not written by
// an edit and sends no signal.
bool RecordSet::setValue(int f, const QVariant &v)
{
    if (!isEditing() || m_current < 0 || f < 0 || f >= m_dataCount)
        return false;
    const QVariant typed = convert(v, m_fields[size_t(f)].type);
    const QVariant c = typedCell(m_current, f);
    // Nulls are compared separately so that a change between an empty value and no value still
    // counts.
    if (c == typed && c.isNull() == typed.isNull())
        return true;
    setCell(m_current, f, typed);
    m_changed.insert(f);
    emit valueChanged(m_current, f);
    return true;
}

void RecordSet::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Stops at the first check that refuses; later ones are not called. Entries without a function are
// skipped.
bool RecordSet::runChecks(const std::vector<Check> &checks)
{
    for (const Check &c : checks)
        if (c && !c(*this))
            return false;
    return true;
}

// A column the statement reads is set in the row and shown at once; one it does not read is kept
// aside in m_extra, and postValues() adds it to the save.
void RecordSet::setAuditValue(const QString &column, const QVariant &v)
{
    const int f = fieldIndex(column);
    if (f >= 0 && f < m_dataCount)
        setValue(f, v);
    else
        m_extra.insert(column, v);
}

// Needs the row to be current and the state to be Insert already, because setValue() refuses
// outside an edit.
void RecordSet::fillAuditForInsert()
{
    if (!m_tableDef || !m_tableDef->audit || !m_ctx)
        return;
    const LoginContext &l = m_ctx->login;
    // The clock is read once, so that the date at midnight and the full time below cannot fall on
    // different days.
    const QDateTime now = m_ctx->clock.now();
    setAuditValue(QStringLiteral("COMPANYID"), l.CurrentCompanyID.toLongLong());
    setAuditValue(QStringLiteral("CREATEMAN"), l.CurrentUserName);
    setAuditValue(QStringLiteral("CREATEDATE"), QDateTime(now.date(), QTime(0, 0)));
    setAuditValue(QStringLiteral("CREATETIME"), now);
    // A row nobody has changed yet carries ten blanks as its modifier.
    setAuditValue(QStringLiteral("MODIFYMAN"), SpaceString(10));
}

void RecordSet::fillAuditForEdit()
{
    if (!m_tableDef || !m_tableDef->audit || !m_ctx)
        return;
    const QDateTime now = m_ctx->clock.now();
    setAuditValue(QStringLiteral("MODIFYMAN"), m_ctx->login.CurrentUserName);
    setAuditValue(QStringLiteral("MODIFYDATE"), QDateTime(now.date(), QTime(0, 0)));
    setAuditValue(QStringLiteral("MODIFYTIME"), now);
}

bool RecordSet::append()
{
    if (m_state == State::Inactive)
        return false;
    finishReading(); // a new row goes after every row read
    if (isEditing() && !post())
        return false;
    if (!runChecks(m_beforeInsert))
        return false;
    const int row = m_rowCount;
    emit rowsAboutToBeInserted(row, row);
    // The number the new row is about to get in the store, so it must be taken before appendRow().
    // With 100 rows loaded and 3 shown, entry 100 is added and the new row appears at shown
    // position 3.
    if (m_filtered)
        m_shown.push_back(loadedRowCount());
    m_rows.appendRow();
    ++m_rowCount;
    emit rowsInserted(row, row);
    m_original.clear();
    m_changed.clear();
    m_extra.clear();
    m_current = row;
    m_state = State::Insert;
    emit currentRowChanged(row);
    emit stateChanged(m_state);
    fillAuditForInsert();
    for (const Action &a : m_onNewRecord)
        a(*this);
    // Taken after the audit values and the new-record actions, so a fresh record with nothing but
    // its defaults does not count as modified.
    takeBaseline();
    return true;
}

bool RecordSet::edit()
{
    if (isEditing())
        return true;
    if (m_state != State::Browse || m_current < 0)
        return false;
    if (!runChecks(m_beforeEdit))
        return false;
    // Copied before the audit fields are filled, so that cancel() puts back the old modifier and
    // times too.
    m_original.clear();
    for (int f = 0; f < m_dataCount; ++f)
        m_original.push_back(typedCell(m_current, f));
    m_changed.clear();
    m_extra.clear();
    m_editVersion = QVariant();
    if (versioned()) {
        // The version the row had when it was read; a statement that does not read
        // it (a list of some columns) has it read now.
        const int vf = m_versionField;
        if (vf >= 0 && !typedCell(m_current, vf).isNull()) {
            m_editVersion = typedCell(m_current, vf);
        } else {
            try {
                m_editVersion = m_ctx->db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                                     .arg(QLatin1StringView(Schema::kRowVersion), m_table),
                                                 {currentId()});
            } catch (const DbError &) {
                // The save will meet the same store and say what is wrong.
            }
        }
    }
    // The state must change before the audit values are set, as setValue() accepts them only while
    // editing.
    setState(State::Edit);
    fillAuditForEdit();
    takeBaseline();
    return true;
}

bool RecordSet::versioned() const
{
    return !m_memory && m_ctx && m_tableDef && m_tableDef->hasColumn(QLatin1StringView(Schema::kRowVersion));
}

QString RecordSet::typedListing() const
{
    QString text;
    const QStringList audit = Schema::auditColumns();
    QList<int> changed(m_changed.cbegin(), m_changed.cend());
    // Sorted into field order, so the list follows the record and not the order of the set of
    // changes.
    std::sort(changed.begin(), changed.end());
    for (int f : changed) {
        const FieldDef &fd = m_fields[size_t(f)];
        // Audit columns are filled by this class, not typed by the user.
        if (audit.contains(fd.name, Qt::CaseInsensitive))
            continue;
        const QVariant v = value(m_current, f);
        QString shown;
        switch (fd.type) {
        case ColumnType::DateTime: shown = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); break;
        case ColumnType::Blob: shown = QStringLiteral("(已修改)"); break;
        case ColumnType::Bool: shown = v.toBool() ? QStringLiteral("是") : QStringLiteral("否"); break;
        default: shown = v.toString(); break;
        }
        text += fd.label + QStringLiteral(" [ ") + shown + QStringLiteral(" ]") + QStringLiteral("\n\r");
    }
    return text;
}

// Replaces the row with what the store holds now and stays in the edit. The values to return to,
// the version and the baseline are all renewed, so a cancel goes back to the row just read and the
// next save is compared with its version. Fields the table does not have keep their values.
void RecordSet::reloadCurrentRow(const QSqlRecord &stored)
{
    const int row = m_current;
    for (int f = 0; f < m_dataCount; ++f) {
        const int i = stored.indexOf(m_fields[size_t(f)].name);
        if (i < 0)
            continue;
        const QVariant v = convert(stored.value(i), m_fields[size_t(f)].type);
        setCell(row, f, v);
        if (size_t(f) < m_original.size())
            m_original[size_t(f)] = v;
    }
    m_editVersion = stored.value(QLatin1StringView(Schema::kRowVersion));
    m_changed.clear();
    m_extra.clear();
    fillAuditForEdit();
    takeBaseline();
    emit valueChanged(row, -1);
}

// Called when the update matched no row: either the record is gone or its version has moved on.
// Returns false in each case, so post() reports that nothing was saved. On Cancel the edit goes on
// with the input untouched.
bool RecordSet::resolveConflict(qint64 id)
{
    QSqlQuery q = m_ctx->db.query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(m_table), {id});
    const bool exists = q.next();
    const QSqlRecord stored = exists ? q.record() : QSqlRecord();
    // The row has been copied, so the statement is ended before the messages wait for an answer.
    q.finish();
    // Must be made now: dropEditedRow() and reloadCurrentRow() both clear the list of changed
    // fields it is built from.
    const QString typed = typedListing();
    Prompter &p = m_ctx->prompter;
    const QString kTitle = QStringLiteral("保存冲突");
    const QString kTyped = QStringLiteral("您输入的内容如下(没有保存,可按 Ctrl+C 复制):\n\r\n\r");
    if (!exists) {
        const QString text = Database::lostEditText(true, {}, {})
            + QStringLiteral("\n\n确定:移去该记录,并列出您输入的内容以便复制\n"
                             "取消:返回,您输入的内容仍在屏幕上");
        if (p.MsgAskOKCancel(text, kTitle) != PromptButton::Ok)
            return false;
        dropEditedRow();
        if (!typed.isEmpty())
            p.MsgWarn(kTyped + typed, kTitle);
        return false;
    }
    QString who;
    QDateTime when;
    const int man = stored.indexOf(QStringLiteral("MODIFYMAN"));
    const int time = stored.indexOf(QStringLiteral("MODIFYTIME"));
    if (man >= 0)
        who = stored.value(man).toString().trimmed();
    if (time >= 0) {
        const QVariant t = convert(stored.value(time), ColumnType::DateTime);
        if (!t.isNull())
            when = t.toDateTime();
    }
    const QString text = Database::lostEditText(false, who, when)
        + QStringLiteral("\n\n确定:重新读取该记录,并列出您输入的内容以便复制\n"
                         "取消:返回,您输入的内容仍在屏幕上");
    if (p.MsgAskOKCancel(text, kTitle) != PromptButton::Ok)
        return false;
    reloadCurrentRow(stored);
    if (!typed.isEmpty())
        p.MsgWarn(kTyped + typed, kTitle);
    return false;
}

// The baseline is what isModified() compares with; m_original is what cancel() restores. They
// differ by the values filled in automatically at the start of an edit.
void RecordSet::takeBaseline()
{
    m_baseline.clear();
    for (int f = 0; f < m_dataCount; ++f)
        m_baseline.push_back(typedCell(m_current, f));
}

void RecordSet::writePending() const
{
    // Cleared before the writers run, so that a writer which reads value() does not start them all
    // again.
    m_pendingMarked = false;
    for (const auto &w : m_pendingWriters)
        w();
}

// Compares values instead of trusting the list of changes: a name changed from "Li" to "Lin" and
// back is listed in m_changed but is not modified.
bool RecordSet::isModified() const
{
    if (!isEditing() || m_current < 0)
        return false;
    writePending();
    // An emptied text is no value, as a null is: a box the user left blank, or
    // typed in and cleared, changed nothing.
    const auto blank = [](const QVariant &v) {
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())
               || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
    };
    for (int f : m_changed) {
        const QVariant &now = typedCell(m_current, f);
        const QVariant before = size_t(f) < m_baseline.size() ? m_baseline[size_t(f)] : QVariant();
        if (blank(now) && blank(before))
            continue;
        if (now != before || now.isNull() != before.isNull())
            return true;
    }
    return false;
}

// An insert sends each field that has a value; an edit sends only the changed ones, where a
// cleared field goes as a null of its type so that the old value is overwritten. The ID is never
// sent. Values from m_extra come last, limited to columns the table has.
QVariantMap RecordSet::postValues(bool insert) const
{
    QVariantMap out;
    for (int f = 0; f < m_dataCount; ++f) {
        const FieldDef &fd = m_fields[size_t(f)];
        if (!fd.stored || fd.type == ColumnType::AutoId || key(fd.name) == u"id")
            continue;
        const QVariant &v = typedCell(m_current, f);
        // New rows leave out what is empty, so the store's defaults apply.
        if (insert ? !v.isNull() : m_changed.contains(f))
            out.insert(m_tableDef->column(fd.name)->name, v.isNull() ? nullOf(fd.type) : v);
    }
    for (auto it = m_extra.cbegin(); it != m_extra.cend(); ++it)
        if (m_tableDef && m_tableDef->hasColumn(it.key()))
            out.insert(m_tableDef->column(it.key())->name, it.value());
    return out;
}

// Writes to the store first and ends the edit only afterwards. A refused check or a conflict
// returns false and an error of the store throws. Without an edit there is nothing to save, which
// counts as success.
bool RecordSet::post()
{
    if (!isEditing())
        return true;
    // Comes before the checks, so that they and the list of changes include input not yet written
    // to the row.
    writePending();
    if (!runChecks(m_beforePost))
        return false;
    if (!m_memory && m_tableDef) {
        const bool insert = m_state == State::Insert;
        const QVariantMap values = postValues(insert);
        if (insert) {
            const qint64 id = m_ctx->db.insertRow(m_table, values);
            // The number given by the store goes into the row, since later edits and deletes of it
            // go by currentId().
            const int f = fieldIndex(QStringLiteral("ID"));
            if (f >= 0 && f < m_dataCount) {
                setCell(m_current, f, qlonglong(id));
                emit valueChanged(m_current, f);
            }
            const int vf = m_versionField;
            if (versioned() && vf >= 0 && typedCell(m_current, vf).isNull())
                setCell(m_current, vf, qlonglong(0)); // the store's default
        } else {
            const qint64 id = currentId();
            if (id < 0)
                throw DbError(QStringLiteral("记录没有编号,不能保存"));
            if (!values.isEmpty() && versioned()) {
                // The version is compared in the UPDATE itself: no other save can slip in between.
                if (m_ctx->db.updateRow(m_table, id, values, &m_editVersion) == 0)
                    return resolveConflict(id);
                const int vf = m_versionField;
                if (vf >= 0) {
                    // Kept in step without reading the row again: saved from version 4, the row
                    // holds 5, and the next edit() starts from 5.
                    setCell(m_current, vf, qlonglong(m_editVersion.toLongLong() + 1));
                    emit valueChanged(m_current, vf);
                }
            } else if (!values.isEmpty()) {
                m_ctx->db.updateRow(m_table, id, values);
            }
        }
    } else if (!m_memory) {
        throw DbError(QStringLiteral("该数据不能直接保存"));
    }
    // Reached only when the save went through; after an exception above, the changes and the old
    // values are still there and the edit goes on.
    m_original.clear();
    m_changed.clear();
    m_extra.clear();
    setState(State::Browse);
    // The set is back in Browse state with its lists cleared, so an action may start a new edit or
    // open the set again.
    for (const Action &a : m_afterPost)
        a(*this);
    return true;
}

// Takes a shown position and removes the row from the store and the filter. Removing position 1 of
// the filter {1, 4, 7} erases loaded row 4 and leaves {1, 6}. The current row is not adjusted
// here; each caller does that afterwards.
void RecordSet::removeRow(int row)
{
    emit rowsAboutToBeRemoved(row, row);
    const int stored = storeRow(row);
    m_rows.eraseRow(stored);
    if (m_filtered) {
        m_shown.erase(m_shown.begin() + row);
        for (int &s : m_shown)
            if (s > stored)
                --s;
    }
    --m_rowCount;
    emit rowsRemoved(row, row);
}

// Removes the current row from the set only, never from the store: a new row given up, or an
// edited one that no longer exists there. The state is Browse before the removal is signalled, so
// receivers do not meet an edit without its row.
void RecordSet::dropEditedRow()
{
    const int row = m_current;
    m_state = State::Browse;
    m_original.clear();
    m_changed.clear();
    m_extra.clear();
    removeRow(row);
    m_current = qMin(row, m_rowCount - 1);
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

// A new row is removed, an edited one gets back the values copied by edit(). The signal with field
// -1 stands for the whole row.
void RecordSet::cancel()
{
    if (!isEditing())
        return;
    if (m_state == State::Insert) {
        dropEditedRow();
        return;
    }
    const int row = m_current;
    for (int f = 0; f < m_dataCount && size_t(f) < m_original.size(); ++f)
        setCell(row, f, m_original[size_t(f)]);
    m_original.clear();
    m_changed.clear();
    m_extra.clear();
    setState(State::Browse);
    emit valueChanged(row, -1);
}

// A new, unsaved row is simply given up, without checks or a call to the store. A changed row
// first gets its old values back. The store deletes before the row leaves the set, so if that
// throws, the row is still listed.
bool RecordSet::deleteCurrent()
{
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_state != State::Browse || m_current < 0)
        return false;
    if (!checkDeletable())
        return false;
    if (!runChecks(m_beforeDelete))
        return false;
    if (!m_memory) {
        if (!m_tableDef)
            throw DbError(QStringLiteral("该数据不能直接删除"));
        const qint64 id = currentId();
        if (id < 0)
            throw DbError(QStringLiteral("记录没有编号,不能删除"));
        DeleteGuard::deleteRow(m_ctx->db, m_table, id);
    }
    const int row = m_current;
    removeRow(row);
    m_current = qMin(row, m_rowCount - 1);
    emit currentRowChanged(m_current);
    for (const Action &a : m_afterDelete)
        a(*this);
    return true;
}

// Asks whether the store would refuse the delete and tells the user why. True also covers the
// cases where there is nothing to ask, such as a memory set or no current row, so it does not by
// itself mean that a delete will happen.
bool RecordSet::checkDeletable()
{
    if (m_memory || !m_tableDef || !m_ctx || m_state != State::Browse || m_current < 0 || currentId() < 0)
        return true;
    const QString why = DeleteGuard::refusal(m_ctx->db, m_table, currentId());
    if (why.isEmpty())
        return true;
    m_ctx->prompter.MsgWarn(why);
    return false;
}

// The parent owns the set; without a parent the caller must delete it.
RecordSet *MakeMemTable(const QList<FieldDef> &fields, QObject *parent) { return new RecordSet(fields, parent); }

FieldDef MemField(const QString &name, ColumnType type, const QString &label)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.label = label.isEmpty() ? name : label;
    return f;
}

// Builds the question shown before a delete, one line per field in the form "label [ value ]".
// Hidden fields, fields with a tag and empty values are left out.
QString RecordListing(const RecordSet &rs, int row)
{
    QString text = QStringLiteral("确定删除这笔数据吗?") + QStringLiteral("\n\r\n\r");
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const FieldDef &fd = rs.field(f);
        if (!fd.visible || fd.tag != 0)
            continue;
        const QVariant v = rs.value(row, f);
        if (v.isNull())
            continue;
        QString shown;
        switch (fd.type) {
        case ColumnType::Text:
        case ColumnType::Memo: shown = v.toString(); break;
        // 15 digits hide the rounding noise of a double: 0.1 + 0.2 is shown as 0.3.
        case ColumnType::Double: shown = QString::number(v.toDouble(), 'g', 15); break;
        case ColumnType::Integer:
        case ColumnType::AutoId: shown = QString::number(v.toLongLong()); break;
        default: continue; // dates, yes/no and pictures are not listed
        }
        if (shown.trimmed().isEmpty())
            continue;
        text += fd.label + QStringLiteral(" [ ") + shown + QStringLiteral(" ]") + QStringLiteral("\n\r");
    }
    // What goes with the row (a patient's pictures, revisits, appointments) is said too.
    if (rs.context() && !rs.table().isEmpty() && !rs.isMemory()) {
        const QVariant id = rs.value(row, QStringLiteral("ID"));
        if (!id.isNull()) {
            // The note is an extra; if it cannot be read, the question is still returned without
            // it.
            try {
                const QString note = DeleteGuard::dependantsNote(rs.context()->db, rs.table(), id.toLongLong());
                if (!note.isEmpty())
                    text += QStringLiteral("\n\r") + note;
            } catch (const DbError &) {
            }
        }
    }
    return text;
}
