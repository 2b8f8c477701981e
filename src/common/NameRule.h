#pragma once

#include <QString>
#include <optional>

class Database;

// The rule of every catalogue that is chosen by name (patients, doctors,
// charge items, laboratories, processing objects, shades): a name is required,
// a name already in the table is refused, and the spelling code (the pinyin
// initials) follows the name.
//
// The table and columns are code constants checked against the schema; the
// name itself is only ever bound, so quotes, % and _ are plain characters.
class NameRule {
public:
    // Whether renaming a row onto another row's name is refused too (doctors are
    // picked by name everywhere), or only new rows are checked.
    enum class Renames { Allowed, Checked };
    // When the code is made from the name as the user leaves the name field.
    enum class Code {
        Always,      // each time (a typed code is replaced)
        NameChanged, // when the name was changed, or the code is still empty
        WhenEmpty,   // only while the code is empty (a typed code is kept)
    };
    enum class Verdict { Ok, NoName, Duplicate };

    // Throws std::invalid_argument when the table or a column is not in the schema.
    NameRule(const QString &table, const QString &nameColumn, const QString &codeColumn,
             Renames renames = Renames::Allowed, Code code = Code::NameChanged);

    const QString &table() const { return m_table; }
    const QString &nameColumn() const { return m_name; }
    const QString &codeColumn() const { return m_code; }
    // The size of the code column: a longer code is cut to it.
    int codeWidth() const { return m_width; }

    // Whether another row (any row but exceptId) has exactly this name. Throws DbError.
    bool taken(Database &db, const QString &name, qint64 exceptId = -1) const;
    // The checks before a row is stored; id is the row changed, -1 for a new one.
    // Throws DbError.
    Verdict check(Database &db, const QString &name, qint64 id) const;

    // The code of a name: its pinyin initials, cut to the column; empty for no name.
    QString codeOf(const QString &name) const;
    // The code after the name field was left (saving = the row is being stored,
    // possibly without the field ever being left); nothing keeps the code there.
    std::optional<QString> codeFor(const QString &name, const QString &code, bool nameChanged, bool saving) const;

private:
    QString m_table;
    QString m_name;
    QString m_code;
    Renames m_renames;
    Code m_codeRule;
    int m_width = 0;
};
