#pragma once

#include "data/Dialect.h"
#include "data/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The two-condition search of the list windows. The list statement is wrapped
// as a subquery, so a search works over any statement, joins included; the
// field is one of the statement's own fields (picked from the window's list,
// never typed), every value is bound, and text comparisons ignore letter case
// on both engines.
namespace FindQuery {

// In the order the operator lists show them.
const QStringList &operators();
inline const QString kContains = QStringLiteral("包含");
inline const QString kStarts = QStringLiteral("开头");
inline const QString kEnds = QStringLiteral("结尾");
inline const QString kNotIn = QStringLiteral("不在这个范围");

struct Condition {
    QString field;      // a field name of the list statement
    ColumnType type = ColumnType::Text;
    QString op;         // one of operators()
    QString value;      // as typed
    bool hasField() const { return !field.isEmpty() && !op.isEmpty(); }
};

enum class Join { None, And, Or };

struct Statement {
    QString sql;
    QVariantList values;
    QString error; // why no statement could be made; empty when sql is good
    bool ok() const { return error.isEmpty(); }
};

// Fields of these types can be searched (pictures cannot).
bool searchable(ColumnType type);

Statement build(const Dialect &dialect, const QString &listSql, const QVariantList &listValues,
                const Condition &first, Join join = Join::None, const Condition &second = {});

// The SQL text and values of one condition, for windows that add their own.
Statement condition(const Dialect &dialect, const Condition &c);

} // namespace FindQuery
