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

struct DatabaseOptions {
    Engine engine = Engine::SQLite;
    QString sqlitePath;      // the database file
    QString pgConnectInfo;   // libpq connection string or "service=name"
    QString pgSchema;        // optional search_path, used by the tests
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

    // Normalises a value before binding: dates become date/times at midnight so
    // both engines compare them with stored date/times.
    static QVariant bindValue(const QVariant &v);

    // Commits on commit(); rolls back if destroyed before.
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

    DatabaseOptions m_options;
    Dialect m_dialect;
    QString m_name;
    int m_txDepth = 0;
    bool m_txFailed = false; // an inner transaction gave up: the outer one must not commit
    std::map<std::type_index, std::shared_ptr<void>> m_services;
};
