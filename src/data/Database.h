#pragma once

#include "data/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

class QDateTime;
class QSqlError;

// A statement the store refused. message() is the store's own text, which the
// windows show as it stands.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sql = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql) {}
    const QString &message() const { return m_message; }
    const QString &sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};

// A statement made with the version a row was read at changed nothing: another
// workstation changed the row, or deleted it, since. message() says which, in
// the words every window shows for a lost edit (see lostEditText).
class LostEditError : public DbError {
public:
    using DbError::DbError;
};

struct DatabaseOptions {
    Engine engine = Engine::SQLite;
    QString sqlitePath;      // the database file
    QString pgConnectInfo;   // libpq connection string or "service=name"
    QString pgSchema;        // optional search_path, used by the tests
    // How long a statement waits for another workstation's lock before it gives
    // up with kBusyMessage (SQLite's busy timeout, PostgreSQL's lock_timeout).
    int busyTimeoutMs = 10000;
};

// The one connection of the process. Every statement binds its values; the
// helpers throw DbError when the store refuses one.
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open(const DatabaseOptions &options, QString *error = nullptr);
    void close();
    bool isOpen() const;

    const DatabaseOptions &options() const { return m_options; }
    const Dialect &dialect() const { return m_dialect; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }

    // Prepares and runs a statement with positional (?) or named (:name) values.
    QSqlQuery query(const QString &sql, const QVariantList &values = {});
    QSqlQuery query(const QString &sql, const QVariantMap &values);
    // Runs a statement and returns the number of rows it changed.
    int exec(const QString &sql, const QVariantList &values = {});
    int exec(const QString &sql, const QVariantMap &values);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantMap &values);

    // Inserts one row into a table of the schema and returns its new ID.
    // Column names are checked against the schema.
    qint64 insertRow(const QString &table, const QVariantMap &values);
    // Updates the row with that ID and raises its RowVersion; returns the number
    // of rows changed. With expectedVersion, only while the row still has that
    // version (0 rows: changed or deleted meanwhile), checked in the UPDATE itself.
    int updateRow(const QString &table, qint64 id, const QVariantMap &values,
                  const QVariant *expectedVersion = nullptr);
    int deleteRow(const QString &table, qint64 id);

    bool tableExists(const QString &table);

    // Inside a transaction: takes the row of that ID for this transaction (other
    // transactions that take it wait until this one ends) and says whether it
    // exists. On PostgreSQL a row lock (SELECT ... FOR UPDATE); on SQLite every
    // transaction already holds the write lock (Transaction), so this only looks.
    // What is read after it is what the last transaction that held it left.
    // Throws DbError.
    bool lockRow(const QString &table, qint64 id);

    // What the user reads when another workstation held the store for longer than
    // the busy timeout: instead of the engine's "database is locked".
    static inline const QString kBusyMessage = QStringLiteral(
        "其他工作站正在保存数据,本机等候超时,这次操作没有完成,数据没有改动。请稍候再试一次;"
        "如果一直如此,请查看其他工作站是否有停住的程序,关闭它后再试。");

    // The lost-edit message: the row was changed by who at when (MODIFYMAN,
    // MODIFYTIME; "其他用户" when they are empty), or deleted; undone says what
    // did not happen ("您的修改没有保存。").
    static QString lostEditText(bool deleted, const QString &who, const QDateTime &when,
                                const QString &undone = QStringLiteral("您的修改没有保存。"));
    // The same for a row as it is stored now (deleted when gone). Throws DbError.
    QString lostEditText(const QString &table, qint64 id, const QString &undone = QStringLiteral("您的修改没有保存。"));

    // One T(Database &) per connection, made on first use and dropped when the
    // connection closes: state that every window over this database shares
    // (the patient search index).
    template <class T>
    T &service()
    {
        std::shared_ptr<void> &p = m_services[std::type_index(typeid(T))];
        if (!p)
            p = std::make_shared<T>(*this);
        return *static_cast<T *>(p.get());
    }

    // next() gives false both at the end of the rows and when a step failed
    // (SQLite reports an error met part-way only there): throws DbError then,
    // so that a list is never taken for whole when it is not.
    void checkEndOfRows(QSqlQuery &q, const QString &sql);

    // Normalises a value before binding: dates become date/times at midnight so
    // both engines compare them with stored date/times.
    static QVariant bindValue(const QVariant &v);

    // Commits on commit(); rolls back if destroyed before. Every transaction the
    // program runs writes, so on SQLite it begins IMMEDIATE: it takes the write
    // lock first, waiting for other workstations up to the busy timeout, instead
    // of reading first and then being refused the write at once (a deferred
    // transaction that read cannot wait: SQLite does not call the busy handler
    // for it). Nested transactions join the outermost.
    class Transaction {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &m_db;
        bool m_done = false;
    };

private:
    void prepare(QSqlQuery &q, const QString &sql);
    void run(QSqlQuery &q, const QString &sql);
    [[noreturn]] void fail(QSqlQuery &q, const QString &sql);
    QString errorText(const QSqlError &e) const;
    void endTransaction(bool commit);

    DatabaseOptions m_options;
    Dialect m_dialect;
    QString m_name;
    int m_txDepth = 0;
    bool m_txFailed = false; // an inner transaction gave up: the outer one must not commit
    // Statements that failed inside a PostgreSQL transaction, kept until it ends:
    // freeing a prepared statement in an aborted transaction fails (Qt then warns
    // "Unable to free statement").
    std::vector<QSqlQuery> m_failed;
    std::map<std::type_index, std::shared_ptr<void>> m_services;
};
