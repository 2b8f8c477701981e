#pragma once

#include "support/TestEnv.h"

// Rows the term and phrase-set tests stand on: a term category, a term in it,
// a disease category.
namespace TermRows {

inline qint64 cat(TestEnv &env, const QString &name, qint64 parent)
{
    return env.db.insertRow(QStringLiteral("Oral_Description_Type"),
                            {{QStringLiteral("Shop_TypeName"), name}, {QStringLiteral("Shop_TypeParentID"), parent}});
}

inline qint64 term(TestEnv &env, qint64 type, const QString &text)
{
    return env.db.insertRow(QStringLiteral("zy_Description"),
                            {{QStringLiteral("type_id"), type}, {QStringLiteral("type_Description"), text}});
}

inline qint64 jb(TestEnv &env, const QString &name, qint64 parent)
{
    return env.db.insertRow(QStringLiteral("JB_Type"), {{QStringLiteral("TypeName"), name}, {QStringLiteral("TypeParentID"), parent}});
}

} // namespace TermRows
