/*
 * Counts or deletes the rows where one column equals a value, and writes or removes a single key
 * in the program's config file. Both statements take their table and WHERE text from
 * checkedTarget, so the caller's value travels only as a bound parameter.
 */
#include "common/DataRoutines.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"

namespace {

QString checkedTarget(const QString &table, const QString &column)
{
    const TableDef *t = Schema::table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    if (!c)
        throw DbError(QStringLiteral("数据表 %1 没有字段 %2").arg(table, column));
    // The names are taken from the schema's definitions, not from the arguments, so the text
    // joined into the SQL has the schema's own spelling.
    return QStringLiteral("%1 WHERE %2 = ?").arg(t->name, c->name);
}

} // namespace

int CountRows(Database &db, const QString &table, const QString &column, const QVariant &value)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + checkedTarget(table, column), {value}).toInt();
}

bool DeleteRows(Database &db, const QString &table, const QString &column, const QVariant &value, QString *error)
{
    // checkedTarget runs inside the try, so an unknown column also ends as false with a message,
    // while CountRows lets it throw.
    try {
        db.exec(QStringLiteral("DELETE FROM ") + checkedTarget(table, column), {value});
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

bool IniWriteKey(const ProgramFolder &folder, const QString &section, const QString &key, const QString &value)
{
    return IniFile::write(folder.configFile(), section, key, value);
}

bool IniDeleteKey(const ProgramFolder &folder, const QString &section, const QString &key)
{
    return IniFile::remove(folder.configFile(), section, key);
}
