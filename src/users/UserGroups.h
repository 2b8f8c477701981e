#pragma once

#include <QList>
#include <QString>
#include <optional>

class Database;

// User groups and program groups. A group's rights are kept in USERAUTHORITY
// under a pseudo user id: its number written seven times (group 3: 3333333).
namespace UserGroups {

// Pseudo ids exist for one-digit group numbers only, hence the limit.
constexpr int kMaxGroups = 9;

inline const QString kLimitNote = QStringLiteral("  本软件限制,用户组记数不能超过9个!");
inline const QString kLimitReached = QStringLiteral("软件限定用户分组只能在10个记录以下!");

// The pseudo user id of a group; none for numbers outside 1..9 (a number is
// never reused, so after deletions a new group may get 10 or more: such a
// group can hold members but no rights of its own).
std::optional<qint64> pseudoUserId(qint64 groupId);

// Whether one more user group may be added. Throws DbError.
bool canAddGroup(Database &db);

// Whether a group of that name exists in user_group or pro_group (table is a
// code constant, never user text). Throws DbError.
bool userGroupNameTaken(Database &db, const QString &name);
bool programGroupNameTaken(Database &db, const QString &name);

// A user or a program as the group trees show it.
struct Member {
    qint64 id = 0;
    QString name;
};
struct Group {
    qint64 id = 0;
    QString name;
    QList<Member> members;
};

// Every user group with its users, every program group with its programs, all
// in ID order; a member naming no existing group is in none. Throws DbError.
QList<Group> userGroupTree(Database &db);
QList<Group> programGroupTree(Database &db);

// Puts a program into a program group (0: none). False when there is no such program. Throws DbError.
bool assignProgram(Database &db, qint64 programId, qint64 groupId);

} // namespace UserGroups
