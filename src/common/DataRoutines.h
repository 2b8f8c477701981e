#pragma once

#include <QString>
#include <QVariant>

class Database;
class ProgramFolder;

// Small statements many windows need. Table and column come from code
// constants (they are checked against the schema); the value is always bound.

// Rows of table whose column equals value. Throws DbError.
int CountRows(Database &db, const QString &table, const QString &column, const QVariant &value);
// Deletes those rows; false when the store refused.
bool DeleteRows(Database &db, const QString &table, const QString &column, const QVariant &value,
                QString *error = nullptr);

// Pick-list phrases in config.ini: a key with an empty value per phrase.
bool IniWriteKey(const ProgramFolder &folder, const QString &section, const QString &key, const QString &value = {});
bool IniDeleteKey(const ProgramFolder &folder, const QString &section, const QString &key);
