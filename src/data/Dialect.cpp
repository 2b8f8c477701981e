/*
 * Builds the SQL fragments whose spelling differs between SQLite and PostgreSQL, each returned as
 * text for the caller to splice into a statement. Expressions and column names go in as they
 * stand, so they must be SQL and not user input. User text instead passes through the static
 * pattern builders and is then bound to the placeholder that like() names.
 */
#include "data/Dialect.h"

QString Dialect::like(const QString &column, const QString &placeholder) const
{
    return column + (isPostgres() ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ")) + placeholder
         + QStringLiteral(" ESCAPE '\\'");
}

QString Dialect::escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        // The backslash is escaped as well because like() declares it the ESCAPE character: 5%_a
        // becomes 5\%\_a.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString Dialect::containsPattern(const QString &text)
{
    return u'%' + escapeLike(text) + u'%';
}

QString Dialect::startsPattern(const QString &text)
{
    return escapeLike(text) + u'%';
}

QString Dialect::year(const QString &expr) const
{
    // arg() replaces numbered markers alone, so the %Y meant for strftime survives.
    return isPostgres() ? QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(expr)
                        : QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr);
}

QString Dialect::month(const QString &expr) const
{
    return isPostgres() ? QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(expr)
                        : QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(expr);
}

QString Dialect::day(const QString &expr) const
{
    return isPostgres() ? QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(expr)
                        : QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(expr);
}

// SQLite keeps the first ten characters and appends midnight: 2024-03-05T14:30:00.000 becomes
// 2024-03-05T00:00:00.000.
QString Dialect::dateOf(const QString &expr) const
{
    // Dates are stored as date/time at midnight on both engines (see Database::bindValue),
    // so the day of a value is again a midnight date/time.
    return isPostgres() ? QStringLiteral("date_trunc('day', %1)").arg(expr)
                        : QStringLiteral("(substr(%1, 1, 10) || 'T00:00:00.000')").arg(expr);
}

QString Dialect::dateText(const QString &expr) const
{
    return isPostgres() ? QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(expr) : QStringLiteral("substr(%1, 1, 10)").arg(expr);
}

QString Dialect::boolLiteral(bool v) const
{
    if (isPostgres())
        return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v ? QStringLiteral("1") : QStringLiteral("0");
}
