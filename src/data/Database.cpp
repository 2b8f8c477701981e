/*
 * Keeps one named Qt SQL connection to SQLite or PostgreSQL and funnels the helpers' statements
 * through query(), which binds values and turns a refusal into DbError. The row helpers look the
 * table up in Schema and pass checkColumns before they build SQL from its names, then run it
 * through query() or exec(). Transactions share a depth counter and a failed flag on the Database:
 * the outermost one begins and ends the real transaction, inner ones only move the counter or set
 * the flag. open() has to succeed before statements can run, and close() resets all this state.
 */
#include "data/Database.h"
#include "data/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUuid>

namespace {

// Prefers the engine's own message and falls back to Qt's combined text when the driver gives
// none.
QString rawText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

// Another connection held the lock for longer than the busy timeout: SQLite's
// SQLITE_BUSY or SQLITE_LOCKED (with any extended code), PostgreSQL's
// lock_not_available (lock_timeout).
bool waitedTooLong(Engine engine, const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    if (engine == Engine::PostgreSQL)
        return code == u"55P03";
    bool numeric = false;
    // The low byte of an extended SQLite code is its primary code: 517 & 0xff is 5, so it counts
    // as busy. A code that is no number leaves numeric false, and the message text decides
    // instead.
    const int n = code.toInt(&numeric) & 0xff;
    return (numeric && (n == 5 || n == 6)) || e.databaseText().contains(QLatin1StringView("database is locked"));
}

// Accepts a value the driver already typed as a date/time, or text, tried with milliseconds first
// and then without. Null or unreadable input gives an invalid QDateTime, for which lostEditText
// leaves out name and time.
QDateTime storedTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t : QDateTime::fromString(v.toString(), Qt::ISODate);
}

// Table and column names cannot be bound, they are pasted into the SQL, so they have to be known
// to the schema first. Callers dereference t right after this call and rely on it throwing for
// null; with an empty map it checks the table alone.
void checkColumns(const TableDef *t, const QString &table, const QVariantMap &values)
{
    if (!t)
        throw DbError(QStringLiteral("未知的数据表: %1").arg(table));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!t->hasColumn(it.key()))
            throw DbError(QStringLiteral("数据表 %1 没有字段 %2").arg(table, it.key()));
}

} // namespace

// Qt registers connections by name for the whole process; the UUID keeps two Database objects from
// replacing each other's connection.
Database::Database() : m_name(QStringLiteral("clinic-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Database::~Database()
{
    close();
}

bool Database::open(const DatabaseOptions &options, QString *error)
{
    // Reopening starts from nothing: the old connection, its services and the transaction depth go
    // before the new options are stored.
    close();
    m_options = options;
    m_dialect = Dialect(options.engine);
    QString err;
    {
        // The handle lives only inside this block. close() below may remove the connection, and Qt
        // requires that no QSqlDatabase copy is left by then.
        QSqlDatabase db;
        if (options.engine == Engine::SQLite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            // SQLite creates a missing database file but not the folder it lies in.
            QDir().mkpath(QFileInfo(options.sqlitePath).absolutePath());
            db.setDatabaseName(options.sqlitePath);
            // Other workstations may hold the file briefly; wait for them instead of failing.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            // The whole libpq connection string goes through; its password, if any,
            // comes from .pgpass, a service file or the environment, never from our files.
            db.setConnectOptions(options.pgConnectInfo);
        }
        if (!db.open())
            err = rawText(db.lastError());
    }
    if (err.isEmpty()) {
        try {
            if (options.engine == Engine::SQLite) {
                exec(QStringLiteral("PRAGMA journal_mode=WAL"));
                // This setting belongs to the connection, not to the file, so it is made at each
                // open. DeleteGuard looks after dependent rows itself.
                exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
            } else {
                // Date/times are sent as UTC by the driver; the session zone turns them back
                // into this workstation's local time for the timestamp columns.
                const QByteArray zone = QTimeZone::systemTimeZoneId();
                // set_config is used because SET takes no bound parameters; its false argument
                // makes the value last for the session instead of the current transaction.
                if (!zone.isEmpty())
                    exec(QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {QString::fromUtf8(zone)});
                if (!options.pgSchema.isEmpty())
                    exec(QStringLiteral("SELECT set_config('search_path', ?, false)"), {options.pgSchema});
                // A row another workstation holds (a bill being saved for the same patient)
                // is waited for as long as SQLite waits for the file, not for ever.
                exec(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(options.busyTimeoutMs)});
            }
        } catch (const DbError &e) {
            err = e.message();
        }
    }
    // A refused setup statement counts as a failed open too: the connection is closed again, so no
    // half-configured one stays behind.
    if (!err.isEmpty()) {
        close();
        if (error)
            *error = err;
        return false;
    }
    return true;
}

void Database::close()
{
    // Services hold a reference to this Database and the kept statements hold its connection, so
    // both are released before the connection is removed.
    m_services.clear();
    m_failed.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_txDepth = 0;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    // false keeps Qt from opening a closed connection behind the caller's back.
    return QSqlDatabase::database(m_name, false);
}

QVariant Database::bindValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        // An invalid date becomes a null that still has the date/time type: it is stored as NULL,
        // not as some midnight.
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    return v;
}

QString Database::errorText(const QSqlError &e) const
{
    return waitedTooLong(m_dialect.engine(), e) ? kBusyMessage : rawText(e);
}

void Database::fail(QSqlQuery &q, const QString &sql)
{
    // The text is taken first, because q may be moved into m_failed below. endTransaction frees
    // the statements kept there.
    const QString text = errorText(q.lastError());
    // In a PostgreSQL transaction the statement is freed only once the transaction has ended.
    if (m_dialect.isPostgres() && m_txDepth > 0)
        m_failed.push_back(std::move(q));
    throw DbError(text, sql);
}

void Database::checkEndOfRows(QSqlQuery &q, const QString &sql)
{
    if (q.lastError().isValid())
        fail(q, sql);
}

void Database::prepare(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql))
        fail(q, sql);
}

void Database::run(QSqlQuery &q, const QString &sql)
{
    if (!q.exec())
        fail(q, sql);
}

QSqlQuery Database::query(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(connection());
    // Rows are not cached for going back, so callers can walk the result once with next().
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Nothing to bind: run it directly (PostgreSQL cannot prepare DDL).
        if (!q.exec(sql))
            fail(q, sql);
        return q;
    }
    prepare(q, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bindValue(values.at(i)));
    run(q, sql);
    return q;
}

QSqlQuery Database::query(const QString &sql, const QVariantMap &values)
{
    if (values.isEmpty())
        return query(sql, QVariantList());
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    prepare(q, sql);
    // Keys may come with or without the colon: "id" and ":id" both bind :id.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), bindValue(it.value()));
    run(q, sql);
    return q;
}

int Database::exec(const QString &sql, const QVariantList &values)
{
    return query(sql, values).numRowsAffected();
}

int Database::exec(const QString &sql, const QVariantMap &values)
{
    return query(sql, values).numRowsAffected();
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = query(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

QVariant Database::scalar(const QString &sql, const QVariantMap &values)
{
    QSqlQuery q = query(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

// The table's first column is taken as its key. For a table T with key ID, the values {Name: x}
// become INSERT INTO T (Name) VALUES (?) RETURNING ID, and the returned number is the result.
qint64 Database::insertRow(const QString &table, const QVariantMap &values)
{
    const TableDef *t = Schema::table(table);
    checkColumns(t, table, values);
    const QString key = t->columns.front().name;
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A key given without a value is left out, so that the engine assigns the number; a valid
        // key value is inserted as given.
        if (it.key().compare(key, Qt::CaseInsensitive) == 0 && !it.value().isValid())
            continue;
        cols << t->column(it.key())->name;
        marks << QStringLiteral("?");
        binds << it.value();
    }
    // With no columns left, an empty column list would not be valid SQL, hence DEFAULT VALUES.
    const QString sql = cols.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(t->name, key)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
              .arg(t->name, cols.join(u','), marks.join(u','), key);
    QSqlQuery q = query(sql, binds);
    if (!q.next())
        throw DbError(QStringLiteral("插入数据后没有得到编号"), sql);
    const qint64 id = q.value(0).toLongLong();
    // Just one row was read, so the statement may still be active; on SQLite an unfinished one can
    // keep its write lock.
    q.finish();
    return id;
}

int Database::updateRow(const QString &table, qint64 id, const QVariantMap &values, const QVariant *expectedVersion)
{
    const TableDef *t = Schema::table(table);
    checkColumns(t, table, values);
    // Nothing to set means no statement and no raised version; the caller sees 0, the same result
    // as when no row matched.
    if (values.isEmpty())
        return 0;
    const QString version = QString::fromLatin1(Schema::kRowVersion);
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << t->column(it.key())->name + QStringLiteral("=?");
        binds << it.value();
    }
    // Every update raises the row's version, so an edit begun before it is caught when saved.
    const bool versioned = t->hasColumn(version) && !values.contains(version);
    // A caller that sets the version column itself gets neither this raise nor the expectedVersion
    // check below.
    if (versioned)
        sets << version + u'=' + version + QStringLiteral("+1");
    QString where = t->columns.front().name + QStringLiteral("=?");
    binds << id;
    // The binds follow the order of the marks: values, ID, version. Setting Name to x on row 7
    // read at version 3 gives SET Name=?,v=v+1 WHERE ID=? AND v=? with x, 7, 3, where v is the
    // version column. If the row is at 4 by now, 0 rows change.
    if (expectedVersion && versioned) {
        where += QStringLiteral(" AND ") + version + QStringLiteral("=?");
        // A null version is bound as a typed null, which = never matches, so such an update
        // changes no row.
        binds << (expectedVersion->isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : *expectedVersion);
    }
    return exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t->name, sets.join(u','), where), binds);
}

// Removes this one row only; DeleteGuard::deleteRow checks its uses and deletes its dependants
// first.
int Database::deleteRow(const QString &table, qint64 id)
{
    const TableDef *t = Schema::table(table);
    checkColumns(t, table, {});
    return exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(t->name, t->columns.front().name), {id});
}

bool Database::tableExists(const QString &table)
{
    // PostgreSQL folds unquoted names to lower case, hence lower(?). current_schema() follows the
    // search_path that open() may have set.
    if (m_dialect.isPostgres())
        return scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                     "WHERE table_schema = current_schema() AND table_name = lower(?)"),
                      {table})
                   .toInt()
            > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"),
                  {table})
               .toInt()
        > 0;
}

bool Database::lockRow(const QString &table, qint64 id)
{
    const TableDef *t = Schema::table(table);
    checkColumns(t, table, {});
    // Outside a transaction a row lock would end with its own SELECT and protect nothing that
    // follows.
    if (m_txDepth == 0)
        throw DbError(QStringLiteral("lockRow needs a transaction"));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(t->columns.front().name, t->name)
        + (m_dialect.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString());
    QSqlQuery q = query(sql, {id});
    return q.next();
}

QString Database::lostEditText(bool deleted, const QString &who, const QDateTime &when, const QString &undone)
{
    if (deleted)
        return QStringLiteral("该记录已被其他用户删除,") + undone;
    if (who.isEmpty() || !when.isValid())
        return QStringLiteral("该记录已被其他用户修改,") + undone;
    return QStringLiteral("该记录已被 %1 于 %2 修改,").arg(who, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + undone;
}

QString Database::lostEditText(const QString &table, qint64 id, const QString &undone)
{
    const TableDef *t = Schema::table(table);
    checkColumns(t, table, {});
    // The MODIFYMAN and MODIFYTIME columns are read only where the table is marked audit; for
    // others the message can tell just deleted from changed. SELECT 1 yields a valid value exactly
    // when the row exists.
    if (!t->audit) {
        const bool gone = !scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(t->name, t->columns.front().name), {id}).isValid();
        return lostEditText(gone, {}, {}, undone);
    }
    QSqlQuery q = query(QStringLiteral("SELECT MODIFYMAN, MODIFYTIME FROM %1 WHERE %2 = ?").arg(t->name, t->columns.front().name),
                        {id});
    if (!q.next())
        return lostEditText(true, {}, {}, undone);
    return lostEditText(false, q.value(0).toString().trimmed(), storedTime(q.value(1)), undone);
}

void Database::endTransaction(bool commit)
{
    QSqlDatabase c = connection();
    QString error;
    // The commit's error is read before the rollback can replace it. A refused commit can leave
    // the transaction open, so it is rolled back too, and the throw comes last, once the kept
    // statements are freed.
    if (commit && !c.commit())
        error = errorText(c.lastError());
    if (!commit || !error.isEmpty())
        c.rollback();
    m_failed.clear();
    if (!error.isEmpty())
        throw DbError(error);
}

Database::Transaction::Transaction(Database &db) : m_db(db)
{
    // The depth before counting decides: 0 means this one begins the real transaction, anything
    // higher means it joins. The failed flag is therefore cleared by the outermost one alone.
    if (m_db.m_txDepth++ > 0)
        return;
    m_db.m_txFailed = false;
    QSqlDatabase c = m_db.connection();
    bool begun = false;
    QSqlError error;
    if (m_db.m_dialect.isPostgres()) {
        begun = c.transaction();
        error = c.lastError();
    } else {
        // Sent as a statement because QSqlDatabase::transaction() would start a deferred
        // transaction on SQLite.
        QSqlQuery q(c);
        begun = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        error = q.lastError();
    }
    if (!begun) {
        // A constructor that throws gets no destructor call, so the count is taken back here.
        --m_db.m_txDepth;
        m_done = true;
        throw DbError(m_db.errorText(error));
    }
}

Database::Transaction::~Transaction()
{
    if (m_done)
        return;
    // With an outer and an inner transaction, an inner one destroyed uncommitted takes the depth
    // from 2 to 1 and leaves the flag set; the outer commit() then rolls back and throws. At depth
    // 0 the rollback happens here, and endTransaction(false) raises no DbError out of the
    // destructor.
    m_db.m_txFailed = true;
    if (--m_db.m_txDepth == 0)
        m_db.endTransaction(false);
}

void Database::Transaction::commit()
{
    if (m_done)
        return;
    // Set before anything can throw, so that the destructor does not lower the depth a second
    // time. A repeated commit() does nothing.
    m_done = true;
    if (--m_db.m_txDepth > 0)
        return;
    // An inner transaction gave up and its caller may have swallowed the error; committing now
    // would store half of the work.
    if (m_db.m_txFailed) {
        m_db.endTransaction(false);
        throw DbError(QStringLiteral("保存失败,所有修改已撤销"));
    }
    m_db.endTransaction(true);
}
