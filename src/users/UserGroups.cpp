#include "users/UserGroups.h"
#include "data/Database.h"

namespace UserGroups {

std::optional<qint64> pseudoUserId(qint64 groupId)
{
    if (groupId < 1 || groupId > 9)
        return std::nullopt;
    return QString(7, QChar(u'0' + int(groupId))).toLongLong();
}

bool canAddGroup(Database &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM user_group")).toLongLong() < kMaxGroups;
}

bool userGroupNameTaken(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM user_group WHERE user_groupName = ?"), {name}).toLongLong() > 0;
}

bool programGroupNameTaken(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pro_group WHERE prp_groupName = ?"), {name}).toLongLong() > 0;
}

bool assignProgram(Database &db, qint64 programId, qint64 groupId)
{
    return db.exec(QStringLiteral("UPDATE PROGRAM SET pro_uid = ? WHERE ID = ?"), {groupId, programId}) > 0;
}

} // namespace UserGroups
