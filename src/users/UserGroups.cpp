/*
 * Answers questions about user and program groups with one query per question and keeps nothing
 * between calls. Both tree functions differ only in the SQL they hand to tree(), which reads the
 * groups first and then puts the members under them. The limit and name checks just count rows, so
 * their answer holds for the moment of asking.
 */
#include "users/UserGroups.h"
#include "data/Database.h"

#include <QHash>
#include <QSqlQuery>

namespace UserGroups {

std::optional<qint64> pseudoUserId(qint64 groupId)
{
    // From 10 on, '0' plus the number is no digit any more (10 gives ':'), and the text would
    // convert to 0 instead of an id.
    if (groupId < 1 || groupId > 9)
        return std::nullopt;
    return QString(7, QChar(u'0' + int(groupId))).toLongLong();
}

bool canAddGroup(Database &db)
{
    // Rows are counted, not ID values: with 8 groups left one more may be added even if the
    // highest ID is 12.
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

namespace {

// groupSql selects ID and name; memberSql ID, name and the member's group.
QList<Group> tree(Database &db, const QString &groupSql, const QString &memberSql)
{
    QList<Group> groups;
    // Maps a group ID to its position in the list; positions stay right while append() moves the
    // elements, which pointers would not.
    QHash<qint64, qsizetype> at;
    QSqlQuery g = db.query(groupSql);
    while (g.next()) {
        at.insert(g.value(0).toLongLong(), groups.size());
        groups.append({g.value(0).toLongLong(), g.value(1).toString(), {}});
    }
    QSqlQuery m = db.query(memberSql);
    while (m.next()) {
        const auto it = at.constFind(m.value(2).toLongLong());
        // A member whose group number matches no group row, such as 0, is dropped here.
        if (it != at.cend())
            groups[*it].members.append({m.value(0).toLongLong(), m.value(1).toString()});
    }
    return groups;
}

} // namespace

QList<Group> userGroupTree(Database &db)
{
    return tree(db, QStringLiteral("select ID, user_groupName from user_group order by ID"),
                QStringLiteral("select ID, USERNAME, GroupID from USER_INFO where GroupID is not null order by ID"));
}

QList<Group> programGroupTree(Database &db)
{
    return tree(db, QStringLiteral("select ID, prp_groupName from pro_group order by ID"),
                QStringLiteral("select ID, PROGRAM_NAME, pro_uid from PROGRAM where pro_uid is not null order by ID"));
}

bool assignProgram(Database &db, qint64 programId, qint64 groupId)
{
    return db.exec(QStringLiteral("UPDATE PROGRAM SET pro_uid = ? WHERE ID = ?"), {groupId, programId}) > 0;
}

} // namespace UserGroups
