/*
 * Tests the rules behind the permission windows without opening any: how rights text is read, how
 * bulk grants, inheritance and batch changes write USERAUTHORITY, and how groups, names and
 * passwords behave. The helpers below insert rows directly and count them, so each result is
 * checked against the table and not just through the functions under test. Tests that touch the
 * database create their own TestEnv, so no rows carry over from one to the next. Users and groups
 * share the USERID column, a group appearing under its pseudo ID, such as 2222222 for group 2.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "access/Authority.h"
#include "access/Rights.h"
#include "users/Permissions.h"
#include "users/UserAccounts.h"
#include "users/UserGroups.h"

#include <QSqlQuery>
#include <QTest>

using Rights::Five;

namespace {

// GetProgramID returns text, "0" for an unknown name, so a misspelt program gives 0 here instead
// of an error.
qint64 programId(TestEnv &env, const QString &name) { return GetProgramID(env.db, name).toLongLong(); }

// One rights row; bools in the order RUN APPEND EDITQX DEL REPORT BROWSEALL EDITALL.
void addRow(TestEnv &env, qint64 subject, qint64 program, QList<bool> r, qint64 company = 1)
{
    // The list must hold seven values, as each is read by index without a length check.
    env.db.insertRow(QStringLiteral("USERAUTHORITY"),
                     {{QStringLiteral("USERID"), subject}, {QStringLiteral("PROGRAMID"), program},
                      {QStringLiteral("COMPANYID"), company}, {QStringLiteral("RUN"), r[0]}, {QStringLiteral("APPEND"), r[1]},
                      {QStringLiteral("EDITQX"), r[2]}, {QStringLiteral("DEL"), r[3]}, {QStringLiteral("REPORT"), r[4]},
                      {QStringLiteral("BROWSEALL"), r[5]}, {QStringLiteral("EDITALL"), r[6]}});
}

// The condition is pasted into the statement as it stands, while the values are bound to its
// question marks in order. Callers therefore pass literal conditions and put the IDs into values.
qint64 count(TestEnv &env, const QString &where, const QVariantList &values = {})
{
    return env.db.scalar(QStringLiteral("SELECT count(*) FROM USERAUTHORITY WHERE ") + where, values).toLongLong();
}

// Bulk operations must leave one row per program, so tests compare with this number and do not
// depend on how many programs the database is set up with.
qint64 programCount(TestEnv &env) { return env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toLongLong(); }

// The default group 0 puts the user in no group, as 0 has no pseudo ID.
qint64 addUser(TestEnv &env, const QString &name, qint64 group = 0)
{
    return env.db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), name}, {QStringLiteral("GroupID"), group}});
}

} // namespace

class PermissionsTest : public QObject {
    Q_OBJECT
private slots:
    void rightsTextGrantsUnlessFalse_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("grants");
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("true") << "true" << true;
        // Only the word false, in any case, refuses a right. Text that is neither true nor false
        // still grants it.
        QTest::newRow("any other text") << "是" << true;
        QTest::newRow("FALSE") << "FALSE" << false;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("fAlSe") << "fAlSe" << false;
    }
    void rightsTextGrantsUnlessFalse()
    {
        QFETCH(QString, element);
        QFETCH(bool, grants);
        // Builds a full rights text of seven equal elements, such as
        // True|True|True|True|True|True|True, so the result cannot depend on which position an
        // element reads.
        const QString rights = QStringList(7, element).join(u'|');
        for (Rights::Element e : {Rights::Run, Rights::Append, Rights::Edit, Rights::Delete, Rights::Print})
            QCOMPARE(Rights::grants(rights, e), grants);
    }

    void unknownProgramIsProgramZero()
    {
        TestEnv env;
        QCOMPARE(GetProgramID(env.db, QStringLiteral("没有这个窗口")), QStringLiteral("0"));
        const qint64 user = env.loginAsUser(QStringLiteral("前台"));
        // Program 0 has no rights row, and a missing row reads as no rights at all.
        QCOMPARE(GetUserRights(env.db, QStringLiteral("0"), QString::number(user)), Rights::kNone);
        // The check does more than return a value: on refusal it also shows the message compared
        // on the next line.
        QVERIFY(!CheckModuleAuthority(env.context(), QStringLiteral("没有这个窗口")).run);
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("您没有运行该模块的权限,请联系管理员!")});
        // The administrator is never looked up.
        env.loginAsAdministrator();
        env.prompter.clear();
        // The name still matches no program, so a lookup would refuse it as above. Access without
        // a message shows that the administrator passes before any lookup.
        QVERIFY(CheckModuleAuthority(env.context(), QStringLiteral("没有这个窗口")).run);
        QVERIFY(NamedCheck(env.context(), QStringLiteral("没有这个窗口")));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void pseudoIdsAndTheGroupLimit()
    {
        // The pseudo ID is the group's digit written seven times. Only 1 to 9 have one, so callers
        // must handle an empty result for 0 and for 10 and above.
        QCOMPARE(UserGroups::pseudoUserId(7).value_or(0), 7777777LL);
        QCOMPARE(UserGroups::pseudoUserId(1).value_or(0), 1111111LL);
        QVERIFY(!UserGroups::pseudoUserId(0));
        QVERIFY(!UserGroups::pseudoUserId(10)); // numbers are never reused: such a group holds no rights

        TestEnv env;
        for (int i = 1; i <= 8; ++i)
            env.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("组%1").arg(i)}});
        // The limit of nine groups matches the nine IDs that have a pseudo ID.
        QVERIFY(UserGroups::canAddGroup(env.db)); // eight: a ninth is accepted
        env.db.insertRow(QStringLiteral("user_group"), {{QStringLiteral("user_groupName"), QStringLiteral("组9")}});
        QVERIFY(!UserGroups::canAddGroup(env.db)); // nine: the tenth is refused
        QVERIFY(UserGroups::userGroupNameTaken(env.db, QStringLiteral("组9")));
        // The name must match as a whole: 组1 exists and is the start of 组10, yet 组10 is free.
        QVERIFY(!UserGroups::userGroupNameTaken(env.db, QStringLiteral("组10")));
    }

    void bulkOnAGroupWritesOnlyItsPseudoId()
    {
        TestEnv env;
        const qint64 member = addUser(env, QStringLiteral("护士"), 7);
        Permissions::grantAll(env.db, 7777777, true, 1);
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {7777777}), programCount(env));
        QCOMPARE(count(env, QStringLiteral("USERID = ? AND RUN AND APPEND AND EDITQX AND DEL AND REPORT"), {7777777}),
                 programCount(env));
        // Rights given to a group are not passed on to its members; that takes a separate call to
        // inherit.
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {member}), 0);
        // Run again with no: the same rows are updated, none added.
        Permissions::grantAll(env.db, 7777777, false, 1);
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {7777777}), programCount(env));
        // The condition uses OR, so a single right left standing in any row would be counted.
        QCOMPARE(count(env, QStringLiteral("USERID = ? AND (RUN OR APPEND OR EDITQX OR DEL OR REPORT)"), {7777777}), 0);
    }

    void oneRightLeavesTheOthers()
    {
        TestEnv env;
        const qint64 user = addUser(env, QStringLiteral("前台"));
        const qint64 doctors = programId(env, QStringLiteral("医生信息"));
        // Run is the only right refused, so the grant below must change that value and keep the
        // four others.
        addRow(env, user, doctors, {false, true, true, true, true, true, true});
        Permissions::grantRight(env.db, user, Rights::Run, true, 3);
        QCOMPARE(Permissions::rightsOf(env.db, user, doctors), (Five{true, true, true, true, true}));
        const qint64 other = programId(env, QStringLiteral("收费项目"));
        // There was no row for this program. The grant creates one with the requested right alone,
        // the others false.
        QCOMPARE(Permissions::rightsOf(env.db, user, other), (Five{true, false, false, false, false}));
        // The company passed to grantRight, 3, goes into the row it creates.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COMPANYID FROM USERAUTHORITY WHERE USERID=? AND PROGRAMID=?"), {user, other})
                     .toLongLong(),
                 3);
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {user}), programCount(env));
    }

    void inheritCopiesExactlyTheFiveRights()
    {
        TestEnv env;
        const qint64 user = addUser(env, QStringLiteral("护士"), 2);
        const qint64 a = programId(env, QStringLiteral("医生信息"));
        const qint64 b = programId(env, QStringLiteral("收费项目"));
        const qint64 c = programId(env, QStringLiteral("加工对象"));
        // The group's pattern for this program is the exact opposite of the user's row below in
        // all five rights, so each one has to be copied for the check to pass. Company 5 against
        // the user's 1 shows where a new row gets its company from.
        addRow(env, 2222222, a, {true, false, true, false, true, true, true}, 5);
        addRow(env, 2222222, b, {false, true, false, true, false, true, true}, 5);
        // The user already has a row for a (BROWSEALL/EDITALL must stay) and one for c (not in the group).
        addRow(env, user, a, {false, true, false, true, false, false, true}, 1);
        addRow(env, user, c, {true, true, true, true, true, false, false}, 1);

        // The result counts the group's rows: one updates the user's existing row, the other is
        // inserted. The user's third row has no counterpart in the group and is not counted.
        QCOMPARE(Permissions::inherit(env.db, user, 2222222), 2);

        QCOMPARE(Permissions::rightsOf(env.db, user, a), (Five{true, false, true, false, true}));
        QCOMPARE(Permissions::rightsOf(env.db, user, b), (Five{false, true, false, true, false}));
        // Inheriting does not remove rights for programs the group has no row for.
        QCOMPARE(Permissions::rightsOf(env.db, user, c), (Five{true, true, true, true, true}));
        // The group row has BROWSEALL true and the user's had it false, so a false here shows that
        // the column was left alone.
        QVERIFY(!env.db.scalar(QStringLiteral("SELECT BROWSEALL FROM USERAUTHORITY WHERE USERID=? AND PROGRAMID=?"), {user, a}).toBool());
        QVERIFY(env.db.scalar(QStringLiteral("SELECT EDITALL FROM USERAUTHORITY WHERE USERID=? AND PROGRAMID=?"), {user, a}).toBool());
        // A new row takes the group row's company, and no BROWSEALL/EDITALL.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COMPANYID FROM USERAUTHORITY WHERE USERID=? AND PROGRAMID=?"), {user, b})
                     .toLongLong(),
                 5);
        QVERIFY(!env.db.scalar(QStringLiteral("SELECT BROWSEALL FROM USERAUTHORITY WHERE USERID=? AND PROGRAMID=?"), {user, b}).toBool());
        // Two rows before plus the one inserted; a duplicate for the shared program would make
        // four.
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {user}), 3);
        // Changing the group later does not reach the member.
        Permissions::grantAll(env.db, 2222222, false, 1);
        // Inheritance is a copy made once. The member keeps the rights copied earlier although the
        // group now has none.
        QCOMPARE(Permissions::rightsOf(env.db, user, a), (Five{true, false, true, false, true}));
    }

    void batchNeedsARowForTheCurrentProgram()
    {
        TestEnv env;
        const qint64 user = addUser(env, QStringLiteral("前台"));
        const qint64 a = programId(env, QStringLiteral("医生信息"));
        const qint64 b = programId(env, QStringLiteral("收费项目"));
        const qint64 c = programId(env, QStringLiteral("加工对象"));
        addRow(env, user, a, {false, false, false, false, false, false, false});
        addRow(env, user, b, {false, false, false, false, false, false, false});
        const QList<qint64> all = Permissions::allPrograms(env.db);
        // Rows for others, none for c: nothing changes.
        QVERIFY(!Permissions::setRightWhereRows(env.db, user, c, all, Rights::Delete, true));
        QCOMPARE(count(env, QStringLiteral("USERID = ? AND DEL"), {user}), 0);
        // With a row for the current program: every row he has, and no new one.
        QVERIFY(Permissions::setRightWhereRows(env.db, user, a, all, Rights::Delete, true));
        // Both existing rows change, not only the one of the current program, while programs
        // without a row still get none.
        QCOMPARE(count(env, QStringLiteral("USERID = ? AND DEL"), {user}), 2);
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {user}), 2);
        QCOMPARE(Permissions::rightsOf(env.db, user, a), (Five{false, false, false, true, false}));
    }

    void grantOnceWritesEveryColumnOfEveryProgram()
    {
        TestEnv env;
        const qint64 user = addUser(env, QStringLiteral("前台"));
        const qint64 a = programId(env, QStringLiteral("医生信息"));
        // An existing row with everything refused checks that the grant overwrites it. If a second
        // row were added instead, the count below would exceed the number of programs.
        addRow(env, user, a, {false, false, false, false, false, false, false});
        Permissions::grantOnce(env.db, user, Permissions::allPrograms(env.db), true, 1);
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {user}), programCount(env));
        // BROWSEALL and EDITALL are included: this grant sets all seven columns.
        QCOMPARE(count(env, QStringLiteral("USERID = ? AND RUN AND APPEND AND EDITQX AND DEL AND REPORT AND BROWSEALL AND EDITALL"),
                       {user}),
                 programCount(env));
        QCOMPARE(GetUserRights(env.db, QString::number(a), QString::number(user)),
                 QStringLiteral("True|True|True|True|True|True|True"));
    }

    void aFailingStatementLeavesEveryProgramAsItWas()
    {
        TestEnv env;
        const qint64 user = addUser(env, QStringLiteral("前台"));
        // Refusing a single program lets the rows of the others go in first, so a partial write
        // would show up in the final count.
        const qint64 last = env.db.scalar(QStringLiteral("SELECT max(ID) FROM PROGRAM")).toLongLong();
        // The store refuses the row of the last program only.
        if (TestEnv::onPostgres()) {
            // PostgreSQL triggers call a function, so one is created first. It must return NEW, or
            // the accepted rows would be dropped silently. The ID is put into the text because a
            // function body takes no bound values.
            env.db.exec(QStringLiteral("CREATE FUNCTION refuse_last() RETURNS trigger AS $$ BEGIN "
                                       "IF NEW.programid = %1 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                                       "LANGUAGE plpgsql")
                            .arg(last));
            env.db.exec(QStringLiteral("CREATE TRIGGER refuse_last BEFORE INSERT ON USERAUTHORITY FOR EACH ROW "
                                       "EXECUTE FUNCTION refuse_last()"));
        } else {
            // In SQLite, RAISE(ABORT) undoes the failing statement but leaves the transaction
            // open. Rows written by earlier statements disappear only if the operation rolls back.
            env.db.exec(QStringLiteral("CREATE TRIGGER refuse_last BEFORE INSERT ON USERAUTHORITY WHEN NEW.PROGRAMID = %1 "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(last));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, Permissions::grantAll(env.db, user, true, 1));
        QVERIFY_THROWS_EXCEPTION(DbError, Permissions::grantRight(env.db, user, Rights::Run, true, 1));
        QVERIFY_THROWS_EXCEPTION(DbError, Permissions::grantOnce(env.db, user, Permissions::allPrograms(env.db), true, 1));
        // The user began with no rows, so zero after three failed calls means that none of them
        // left part of its work behind.
        QCOMPARE(count(env, QStringLiteral("USERID = ?"), {user}), 0);
    }

    void programGroupFilter()
    {
        TestEnv env;
        const qint64 g = env.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("收费")}});
        const qint64 a = programId(env, QStringLiteral("收费项目"));
        QVERIFY(UserGroups::assignProgram(env.db, a, g));
        QCOMPARE(Permissions::programsOfGroup(env.db, g), QList<qint64>{a});
        // A group without programs selects no row (instead of an invalid statement).
        const qint64 empty = env.db.insertRow(QStringLiteral("pro_group"), {{QStringLiteral("prp_groupName"), QStringLiteral("空")}});
        // Subject 5 gets a row so that the empty result below comes from the program filter and
        // not from an empty table.
        addRow(env, 5, a, {true, true, true, true, true, true, true});
        const Permissions::RowsQuery none = Permissions::rowsOf(5, Permissions::programsOfGroup(env.db, empty));
        QSqlQuery q = env.db.query(none.sql, none.values);
        QVERIFY(!q.next());
        // The same subject and row, now filtered by the group that holds the program, must be
        // found.
        const Permissions::RowsQuery one = Permissions::rowsOf(5, Permissions::programsOfGroup(env.db, g));
        QSqlQuery q1 = env.db.query(one.sql, one.values);
        QVERIFY(q1.next());
    }

    void groupTreesHoldTheirMembersOnly()
    {
        TestEnv env;
        auto group = [&](const QString &table, const QString &column, const QString &name) {
            return env.db.insertRow(table, {{column, name}});
        };
        auto user = [&](const QString &name, const QVariant &groupId) {
            return env.db.insertRow(QStringLiteral("USER_INFO"),
                                    {{QStringLiteral("USERNAME"), name}, {QStringLiteral("GroupID"), groupId}});
        };
        const QString ug = QStringLiteral("user_group"), ugName = QStringLiteral("user_groupName");
        const qint64 doctors = group(ug, ugName, QStringLiteral("医生组"));
        const qint64 empty = group(ug, ugName, QStringLiteral("空组"));
        const qint64 desk = group(ug, ugName, QStringLiteral("前台组"));
        const qint64 b = user(QStringLiteral("乙"), doctors);
        // This user is inserted between the two doctors, so members of one group are not
        // neighbours in the table and the tree has to sort them into branches itself.
        const qint64 c = user(QStringLiteral("丙"), desk);
        const qint64 a = user(QStringLiteral("甲"), doctors);
        user(QStringLiteral("孤"), 99);       // names no group
        user(QStringLiteral("散"), QVariant()); // in none
        // Flattens a tree to one text, for example 3:name(5:member 6:member), so that IDs, names,
        // order and membership are compared at once.
        auto shape = [](const QList<UserGroups::Group> &groups) {
            QStringList out;
            for (const UserGroups::Group &g : groups) {
                QStringList members;
                for (const UserGroups::Member &m : g.members)
                    members << QStringLiteral("%1:%2").arg(m.id).arg(m.name);
                // The name and the member list go in through one arg call, so a percent sign with
                // a digit in a name is not taken for the next placeholder.
                out << QStringLiteral("%1:%2(%3)").arg(g.id).arg(g.name, members.join(u' '));
            }
            return out.join(u' ');
        };
        // The group without members keeps its branch, shown as empty parentheses, and the two
        // users without a valid group appear nowhere. Groups come in the order they were created.
        QCOMPARE(shape(UserGroups::userGroupTree(env.db)),
                 QStringLiteral("%1:医生组(%2:乙 %3:甲) %4:空组() %5:前台组(%6:丙)").arg(doctors).arg(b).arg(a).arg(empty).arg(desk).arg(c));

        const qint64 charging = group(QStringLiteral("pro_group"), QStringLiteral("prp_groupName"), QStringLiteral("收费"));
        const qint64 item = programId(env, QStringLiteral("收费项目"));
        QVERIFY(UserGroups::assignProgram(env.db, item, charging));
        // Programs without a group are left out, so the single assigned program is the whole tree.
        QCOMPARE(shape(UserGroups::programGroupTree(env.db)), QStringLiteral("%1:收费(%2:收费项目)").arg(charging).arg(item));
    }

    void yesNoAnswer_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("value"); // -1: stop
        QTest::newRow("Y") << std::optional<QString>(QStringLiteral("Y")) << 1;
        QTest::newRow("y") << std::optional<QString>(QStringLiteral("y")) << 1;
        QTest::newRow("N") << std::optional<QString>(QStringLiteral("N")) << 0;
        // Any text other than Y or y counts as no and is carried out as a refusal; it does not
        // stop the command.
        QTest::newRow("yes is not Y") << std::optional<QString>(QStringLiteral("yes")) << 0;
        // An empty answer and a cancelled dialog are different values, a present but empty string
        // and no string, yet both mean stop.
        QTest::newRow("empty") << std::optional<QString>(QString()) << -1;
        QTest::newRow("cancel") << std::optional<QString>() << -1;
    }
    void yesNoAnswer()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, value);
        const std::optional<bool> v = Permissions::parseYesNo(answer);
        // Folds the three outcomes into one number: 1 for yes, 0 for no, and -1 when there is no
        // value.
        QCOMPARE(v.has_value() ? int(*v) : -1, value);
    }

    void userNamesAndPasswordReset()
    {
        TestEnv env;
        const qint64 id = env.db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), QStringLiteral("前台")}});
        // Spaces around the typed name are ignored, so it still clashes with the stored one.
        QVERIFY(UserAccounts::nameTaken(env.db, QStringLiteral("  前台 ")));
        // Passing the user's own ID excludes that row, so a user can be saved with the name
        // unchanged. The next check shows that names of other users still count.
        QVERIFY(!UserAccounts::nameTaken(env.db, QStringLiteral("前台"), id)); // itself
        QVERIFY(UserAccounts::nameTaken(env.db, QStringLiteral("管理员"), id));
        // The stored name decides who is the administrator, not the one typed.
        const qint64 admin = env.db.scalar(QStringLiteral("SELECT ID FROM USER_INFO WHERE USERNAME = ?"),
                                           {QStringLiteral("管理员")}).toLongLong();
        QVERIFY(UserAccounts::renamesAdministrator(env.db, admin, QStringLiteral("老板")));
        QVERIFY(!UserAccounts::renamesAdministrator(env.db, admin, QStringLiteral("管理员")));
        // Here an ordinary user asks for the administrator's name. That does not rename the
        // administrator; nameTaken is the check that catches it.
        QVERIFY(!UserAccounts::renamesAdministrator(env.db, id, QStringLiteral("管理员")));
        // A new user logs in with the initial password and must choose his own.
        std::optional<UserAccounts::User> u = UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("580917"),
                                                                         QStringLiteral("580917"));
        QVERIFY(u && u->mustChoosePassword);
        QCOMPARE(UserAccounts::changePassword(env.db, QString::number(id), QStringLiteral("abc")),
                 UserAccounts::ChangeResult::Changed);
        u = UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("abc"), QStringLiteral("580917"));
        QVERIFY(u && !u->mustChoosePassword);
        // Once a user has chosen a password, the initial one no longer opens the account.
        QVERIFY(!UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("580917"), QStringLiteral("580917")));
        // Reset: the initial password again, and again the question.
        QVERIFY(UserAccounts::resetPassword(env.db, id));
        u = UserAccounts::authenticate(env.db, QStringLiteral("前台"), QStringLiteral("580917"), QStringLiteral("580917"));
        QVERIFY(u && u->mustChoosePassword);
        // Resetting an ID that matches no user reports false, so a caller can tell that nothing
        // was changed.
        QVERIFY(!UserAccounts::resetPassword(env.db, 999999));
    }
};

CLINIC_TEST(PermissionsTest)
#include "PermissionsTest.moc"
