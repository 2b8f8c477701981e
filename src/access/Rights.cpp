/*
 * Reads a user's rights for a program as one text of seven parts split by "|", and tests single
 * parts of it. The column order in the query must therefore match the Element values.
 */
#include "access/Rights.h"
#include "common/TextRoutines.h"
#include "data/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

bool Rights::grants(const QString &rights, Element e)
{
    const QStringList parts = SplitString(rights, u'|');
    // A text with too few parts denies the missing ones.
    if (e >= parts.size())
        return false;
    return parts.at(e).toUpper() != QStringLiteral("FALSE");
}

QString GetProgramID(Database &db, const QString &programName)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT ID FROM PROGRAM WHERE PROGRAM_NAME = ? ORDER BY ID"), {programName});
    // An unknown program reads as 0 and yields "0".
    const qint64 id = v.toLongLong();
    return id < 1 ? QStringLiteral("0") : QString::number(id);
}

QString GetUserRights(Database &db, const QString &programId, const QString &userId, const QString &)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT RUN, APPEND, EDITQX, DEL, REPORT, BROWSEALL, EDITALL FROM USERAUTHORITY "
                                          "WHERE PROGRAMID = ? AND USERID = ? ORDER BY ID"),
                           {programId.toLongLong(), userId.toLongLong()});
    if (!q.next())
        return Rights::kNone;
    QStringList parts;
    for (int i = 0; i < 7; ++i) {
        const QVariant v = q.value(i);
        // Null counts as denied: 1, null, 0 become True|False|False.
        parts << (v.isNull() ? QStringLiteral("False") : v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    }
    return parts.join(u'|');
}
