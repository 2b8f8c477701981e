/*
 * Checks a catalogue name before its row is stored and decides when the code is rebuilt from that
 * name. The constructor validates the table and columns and takes the code width from the schema,
 * so the later queries can join the names into their text. check() relies on taken() for
 * duplicates, and codeFor() on codeOf() for the new code.
 */
#include "common/NameRule.h"

#include "common/TextRoutines.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <stdexcept>

NameRule::NameRule(const QString &table, const QString &nameColumn, const QString &codeColumn, Renames renames, Code code)
    : m_table(table), m_name(nameColumn), m_code(codeColumn), m_renames(renames), m_codeRule(code)
{
    // The names go into the statement text, so only names the schema knows are taken.
    const TableDef *t = Schema::table(table);
    const ColumnDef *codeDef = t ? t->column(codeColumn) : nullptr;
    if (!t || !t->hasColumn(nameColumn) || !codeDef)
        throw std::invalid_argument("NameRule: unknown table or column " + QString(table + u'.' + nameColumn).toStdString());
    m_width = codeDef->size;
}

bool NameRule::taken(Database &db, const QString &name, qint64 exceptId) const
{
    QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(m_table, m_name);
    QVariantList values{name};
    // The row being edited is left out, or its own unchanged name would count as a duplicate. With
    // -1 every row counts.
    if (exceptId >= 0) {
        sql += QStringLiteral(" AND ID <> ?");
        values << exceptId;
    }
    return db.scalar(sql, values).toLongLong() > 0;
}

NameRule::Verdict NameRule::check(Database &db, const QString &name, qint64 id) const
{
    if (name.trimmed().isEmpty())
        return Verdict::NoName;
    const bool isNew = id < 0;
    // Under Renames::Allowed an existing row passes without a query, even if another row has the
    // name.
    if (!isNew && m_renames == Renames::Allowed)
        return Verdict::Ok;
    return taken(db, name, id) ? Verdict::Duplicate : Verdict::Ok;
}

QString NameRule::codeOf(const QString &name) const
{
    const QString code = GetPinyinInitials(name.trimmed());
    // A width of 0 or less means no limit.
    return m_width > 0 ? code.left(m_width) : code;
}

std::optional<QString> NameRule::codeFor(const QString &name, const QString &code, bool nameChanged, bool saving) const
{
    const bool empty = code.trimmed().isEmpty();
    bool make = false;
    switch (m_codeRule) {
    // While saving, Always acts like NameChanged, so a code typed after leaving the name field
    // survives: name unchanged and code "AB" gives no new code.
    case Code::Always: make = !saving || nameChanged || empty; break;
    case Code::NameChanged: make = nameChanged || empty; break;
    case Code::WhenEmpty: make = empty; break;
    }
    // An empty name leaves an empty code alone: nothing to make it from.
    if (!make || (empty && name.trimmed().isEmpty()))
        return std::nullopt;
    return codeOf(name);
}
