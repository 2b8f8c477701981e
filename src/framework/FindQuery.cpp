/*
 * Turns one or two typed search conditions into a SELECT with bound values around a list
 * statement. condition() checks the field, operator and type, then picks SQL and values by column
 * type; build() calls it once or twice and puts the resulting fragments behind the wrapped list
 * statement. A failure travels as a Statement with its error set, so callers test ok() before
 * using sql. Throughout, values must be appended in the order in which their ? marks appear in the
 * SQL.
 */
#include "framework/FindQuery.h"

#include <QDate>
#include <QRegularExpression>

namespace FindQuery {

namespace {

// Quotes an identifier, doubling any quote inside it: a"b becomes "a""b". A field name cannot be
// bound like a value, so this keeps it in one piece within the SQL.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// Splits at Chinese or ASCII commas and semicolons and at the enumeration comma, trims the parts
// and drops blank ones: "1, 2,,3" gives 1, 2 and 3. Separators alone give an empty list, which
// callers must refuse because NOT IN needs at least one item.
QStringList listItems(const QString &value)
{
    static const QRegularExpression sep(QStringLiteral("[,，、;；]"));
    QStringList out;
    for (const QString &p : value.split(sep))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(u',');
}

// For whole-number columns the integer reading comes first, so long ids keep all their digits; the
// fallback to double still lets 1.5 serve as a bound. *out is written even on failure, so go by
// the return value.
bool parseNumber(const QString &s, ColumnType type, QVariant *out)
{
    bool ok = false;
    if (type == ColumnType::Double) {
        const double d = s.toDouble(&ok);
        *out = d;
        return ok;
    }
    const qlonglong n = s.toLongLong(&ok);
    if (ok) {
        *out = n;
        return true;
    }
    const double d = s.toDouble(&ok);
    *out = d;
    return ok;
}

// Takes 2024-3-5, 2024/03/05, 2024年3月5日 or 20240305; after the first three forms a time may follow
// and is dropped. An impossible day such as 2024-02-30 matches the pattern but fails as a QDate.
bool parseDate(const QString &s, QDate *out)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?(?:[ T].*)?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (m.hasMatch()) {
        *out = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return out->isValid();
    }
    *out = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    return out->isValid();
}

// Input outside the two word lists, the empty string included, returns false and leaves *out
// untouched.
bool parseBool(const QString &s, bool *out)
{
    const QString v = s.toLower();
    if (v == u"1" || v == u"是" || v == u"true" || v == u"y" || v == u"yes") {
        *out = true;
        return true;
    }
    if (v == u"0" || v == u"否" || v == u"false" || v == u"n" || v == u"no") {
        *out = false;
        return true;
    }
    return false;
}

Statement fail(const QString &error) { return Statement{{}, {}, error}; }

} // namespace

const QStringList &operators()
{
    static const QStringList ops{kContains, kStarts, kEnds, QStringLiteral("="), QStringLiteral(">"),
                                 QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<="), kNotIn};
    return ops;
}

bool searchable(ColumnType type) { return type != ColumnType::Blob; }

// Checks come first, then one branch per group of column types. Values are trimmed before use, and
// a value that cannot be read as the column's type gives an error instead of SQL.
Statement condition(const Dialect &d, const Condition &c)
{
    // The operator goes into the SQL as text further down, so it must be one of the known ones.
    if (!c.hasField() || !operators().contains(c.op))
        return fail(QStringLiteral("查询条件没有填写完整"));
    if (!searchable(c.type))
        return fail(QStringLiteral("该项目不能用于查询"));
    const QString f = quoted(c.field);
    const QString v = c.value.trimmed();
    const QString op = c.op;
    Statement s;

    switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        // Equality also goes through LIKE, with pattern characters escaped and no wildcard added,
        // so it matches the whole text and ignores case like the other text operators.
        if (op == kContains || op == kStarts || op == kEnds || op == u"=") {
            s.sql = d.like(f, QStringLiteral("?"));
            if (op == kContains)
                s.values << Dialect::containsPattern(v);
            else if (op == kStarts)
                s.values << Dialect::startsPattern(v);
            else if (op == kEnds)
                s.values << QString(u'%' + Dialect::escapeLike(v));
            else
                s.values << Dialect::escapeLike(v);
        } else if (op == kNotIn) {
            const QStringList items = listItems(v);
            if (items.isEmpty())
                return fail(QStringLiteral("请填写不要的值,多个值用逗号隔开"));
            QStringList lowered;
            for (const QString &i : items) {
                lowered << QStringLiteral("lower(?)");
                s.values << i;
            }
            // NOT IN yields unknown for NULL, so rows without a value are let in explicitly. Two
            // items give (f IS NULL OR lower(f) NOT IN (lower(?),lower(?))).
            s.sql = QStringLiteral("(%1 IS NULL OR lower(%1) NOT IN (%2))").arg(f, lowered.join(u','));
        } else {
            s.sql = QStringLiteral("lower(%1) %2 lower(?)").arg(f, op);
            s.values << v;
        }
        return s;

    case ColumnType::AutoId:
    case ColumnType::Integer:
    case ColumnType::Double: {
        if (op == kNotIn) {
            const QStringList items = listItems(v);
            if (items.isEmpty())
                return fail(QStringLiteral("请填写不要的数值,多个值用逗号隔开"));
            // One item that is no number refuses the whole search, and the message names that
            // item.
            for (const QString &i : items) {
                QVariant n;
                if (!parseNumber(i, c.type, &n))
                    return fail(QStringLiteral("\"%1\" 不是数字").arg(i));
                s.values << n;
            }
            s.sql = QStringLiteral("(%1 IS NULL OR %1 NOT IN (%2))").arg(f, marks(s.values.size()));
            return s;
        }
        QVariant n;
        if (!parseNumber(v, c.type, &n))
            return fail(QStringLiteral("\"%1\" 不是数字").arg(v));
        // A number has no text to match a pattern in: the pattern operators compare equal.
        const QString cmp = (op == kContains || op == kStarts || op == kEnds) ? QStringLiteral("=") : op;
        s.sql = QStringLiteral("%1 %2 ?").arg(f, cmp);
        s.values << n;
        return s;
    }

    case ColumnType::Bool: {
        bool b = false;
        if (!parseBool(v, &b))
            return fail(QStringLiteral("请填写 1(是) 或 0(否)"));
        // kNotIn finds rows that differ from the value or have none; the other operators are all
        // treated as equality.
        s.sql = op == kNotIn ? QStringLiteral("(%1 IS NULL OR %1 <> ?)").arg(f) : QStringLiteral("%1 = ?").arg(f);
        s.values << b;
        return s;
    }

    case ColumnType::DateTime: {
        // An SQL expression for the field's date as text. Patterns and exclusion lists work on it,
        // so a partly typed date can match; the comparisons further down use the bare field.
        const QString day = d.dateText(f);
        if (op == kContains || op == kStarts || op == kEnds) {
            s.sql = d.like(day, QStringLiteral("?"));
            s.values << (op == kContains ? Dialect::containsPattern(v)
                         : op == kStarts ? Dialect::startsPattern(v)
                                         : QString(u'%' + Dialect::escapeLike(v)));
            return s;
        }
        if (op == kNotIn) {
            const QStringList items = listItems(v);
            if (items.isEmpty())
                return fail(QStringLiteral("请填写不要的日期,多个日期用逗号隔开"));
            for (const QString &i : items) {
                QDate date;
                if (!parseDate(i, &date))
                    return fail(QStringLiteral("\"%1\" 不是日期,请按 2024-03-05 的格式填写").arg(i));
                // Brought to one spelling to match the text form, so 2024/3/5 and 2024年3月5日
                // exclude the same day.
                s.values << date.toString(QStringLiteral("yyyy-MM-dd"));
            }
            s.sql = QStringLiteral("(%1 IS NULL OR %2 NOT IN (%3))").arg(f, day, marks(s.values.size()));
            return s;
        }
        QDate date;
        if (!parseDate(v, &date))
            return fail(QStringLiteral("\"%1\" 不是日期,请按 2024-03-05 的格式填写").arg(v));
        // Whole days, whatever time of day a value carries; plain ranges keep indexes usable.
        const QDate next = date.addDays(1);
        // For 2024-03-05, "=" runs from the 5th up to but not including the 6th, ">" starts at the
        // 6th and "<=" ends before the 6th. A value of 15:30 on the 5th is therefore equal, not
        // greater.
        if (op == u"=") {
            s.sql = QStringLiteral("(%1 >= ? AND %1 < ?)").arg(f);
            s.values << date << next;
        } else if (op == u">") {
            s.sql = QStringLiteral("%1 >= ?").arg(f);
            s.values << next;
        } else if (op == u"<") {
            s.sql = QStringLiteral("%1 < ?").arg(f);
            s.values << date;
        } else if (op == u">=") {
            s.sql = QStringLiteral("%1 >= ?").arg(f);
            s.values << date;
        } else {
            s.sql = QStringLiteral("%1 < ?").arg(f);
            s.values << next;
        }
        return s;
    }

    case ColumnType::Blob: break;
    }
    return fail(QStringLiteral("该项目不能用于查询"));
}

// Any error from a condition is returned unchanged and no partial statement is made. second is
// looked at only when join is not None.
Statement build(const Dialect &d, const QString &listSql, const QVariantList &listValues, const Condition &first,
                Join join, const Condition &second)
{
    const Statement one = condition(d, first);
    if (!one.ok())
        return one;
    QString where = one.sql;
    // The list statement stands before the WHERE clause, so its own values must come first.
    QVariantList values = listValues + one.values;
    if (join != Join::None) {
        if (!second.hasField())
            return fail(QStringLiteral("第二个查询条件没有填写完整"));
        const Statement two = condition(d, second);
        if (!two.ok())
            return two;
        where = QStringLiteral("(%1) %2 (%3)").arg(one.sql, join == Join::And ? QStringLiteral("AND") : QStringLiteral("OR"),
                                                   two.sql);
        values += two.values;
    }
    QString base = listSql.trimmed();
    // A semicolon left at the end would stand inside the parentheses and break the subquery.
    while (base.endsWith(u';'))
        base.chop(1);
    // Both texts go in through one arg() call, so a "%1" inside the list statement is not taken
    // for a placeholder.
    return Statement{QStringLiteral("SELECT * FROM (%1) AS q WHERE %2").arg(base, where), values, {}};
}

} // namespace FindQuery
