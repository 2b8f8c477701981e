#pragma once

#include "data/Dialect.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Database;

enum class ColumnType { AutoId, Integer, Text, Memo, DateTime, Double, Bool, Blob };

struct ColumnDef {
    QString name;
    ColumnType type;
    int size = 0;    // characters, Text only
    QString caption; // what the windows show; empty where none is shown
    int since = 1;   // the schema version that added the column
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns; // audit columns included, in order
    bool audit = false;
    int since = 1; // the schema version that added the table

    const ColumnDef *column(const QString &name) const; // case-insensitive
    bool hasColumn(const QString &name) const { return column(name) != nullptr; }
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;
    int since = 1;
};

// The catalogue of the program's tables. Table and column names used in SQL
// text come from here or from code constants, never from user input.
class Schema {
public:
    // 2: RowVersion in every table, the change log's checkpoints.
    // 3: bill lines stored without a date take their bill's.
    // 4: recall intervals and the calls made for them; the steps of a
    //    processing order and the bill line that charged for it.
    static constexpr int kVersion = 4;
    // The row version column every table has (see RecordSet::post).
    static constexpr const char *kRowVersion = "RowVersion";

    static const std::vector<TableDef> &tables();
    static const std::vector<IndexDef> &indexes();
    static const TableDef *table(const QString &name); // case-insensitive
    // Column type of table.column, or Text when either is unknown.
    static ColumnType typeOf(const QString &table, const QString &column);

    static QStringList createStatements(const Dialect &dialect);
    // The patient change log and its triggers (part of createStatements).
    static QStringList changeLogStatements(const Dialect &dialect);
    // The triggers that keep each patient's last-seen and recall due day
    // (part of createStatements; the version 4 step adds those missing).
    static QStringList recallUpkeepStatements(const Dialect &dialect);
    static QStringList changeLogMarkStatements(const Dialect &dialect);
    static QString createTableSql(const TableDef &t, const Dialect &dialect);
    // What version 4 adds to a version 3 store: its columns, tables and indexes,
    // each only where it is missing.
    static void upgradeToVersion4(Database &db);
    // Whether a store at version 4 lacks a table or column of it (one made by an
    // earlier build of this version); ensure then adds them.
    static bool missingFromVersion4(Database &db);

    // Creates a new schema or upgrades an older one, in one transaction;
    // onCreate runs inside it after a new schema is made (the install rows).
    // Returns false with a message when the database is newer than this program.
    static bool ensure(Database &db, QString *error, const std::function<void()> &onCreate = {});
    static int storedVersion(Database &db);

    // The seven audit column names.
    static const QStringList &auditColumns();
};
