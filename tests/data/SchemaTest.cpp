/*
 * The tests check the schema a new store gets, and that Schema::ensure brings older stores up to
 * the same state. An older store is made from a current one: a test drops what later versions
 * added, sets the number in clinic_schema back where needed, and calls ensure. What was dropped
 * and what ensure has to restore therefore belong together and change together. The last tests
 * leave upgrades aside and check the install rows and the rules the store enforces on inserts:
 * text length, audit stamps, unique keys and defaults.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/Builders.h"

#include "data/InstallRows.h"
#include "data/Schema.h"
#include "framework/RecordSet.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// The slots do not build on each other. Each makes its own TestEnv, which starts with the current
// schema and the install rows, so a test may drop tables without harm to the next.
class SchemaTest : public QObject {
    Q_OBJECT

    // A store of an earlier version has none of the triggers that keep the
    // patients' last-seen and recall due days.
    static void dropRecallUpkeep(TestEnv &env)
    {
        // In PostgreSQL a trigger calls a function, and CASCADE drops the triggers along with the
        // three functions. In SQLite the body is part of the trigger, so all eight are dropped by
        // name. A trigger added to the upkeep later has to be added here too.
        if (env.db.dialect().isPostgres()) {
            for (const char *f : {"fuzheng_last_seen", "charge_main_last_seen", "patient_recall_due"})
                env.db.exec(QStringLiteral("DROP FUNCTION %1() CASCADE").arg(QLatin1StringView(f)));
            return;
        }
        for (const char *t : {"fuzheng_last_seen_ins", "fuzheng_last_seen_upd", "fuzheng_last_seen_del", "charge_main_last_seen_ins",
                              "charge_main_last_seen_upd", "charge_main_last_seen_del", "patient_recall_ins", "patient_recall_upd"})
            env.db.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1StringView(t)));
    }

private slots:
    void everyTableAndColumn()
    {
        TestEnv env;
        // The fixed number makes a table that is added or lost show up here, since the loop below
        // only checks what tables() itself lists.
        QCOMPARE(int(Schema::tables().size()), 25);
        for (const TableDef &t : Schema::tables()) {
            QVERIFY2(env.db.tableExists(t.name), qPrintable(t.name));
            // The condition is never true, so no row is read, but the result still describes its
            // columns.
            QSqlQuery q = env.db.query(QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" WHERE 1=0"));
            const QSqlRecord r = q.record();
            // Equal counts together with every name found mean that the store has no column the
            // definition lacks. The lookup by name ignores case, which it has to, because
            // PostgreSQL reports unquoted names in lower case.
            QCOMPARE(r.count(), int(t.columns.size()));
            for (const ColumnDef &c : t.columns)
                QVERIFY2(r.indexOf(c.name) >= 0, qPrintable(t.name + u'.' + c.name));
        }
        QCOMPARE(Schema::storedVersion(env.db), Schema::kVersion);
        // A second start finds the schema current and changes nothing.
        QString error;
        QVERIFY(Schema::ensure(env.db, &error));
        // The install rows hold one user. A second one would mean that ensure had put them in
        // again.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM USER_INFO")).toInt(), 1);
    }

    void upgradeFromTheFirstVersion()
    {
        TestEnv env;
        // A database as the first version left it: no row versions, no change-log checkpoints.
        for (const TableDef &t : Schema::tables())
            env.db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN RowVersion").arg(t.name));
        env.db.exec(QStringLiteral("DROP TABLE patient_change_mark"));
        env.db.exec(QStringLiteral("UPDATE clinic_schema SET version = 1"));
        QString error;
        QVERIFY2(Schema::ensure(env.db, &error), qPrintable(error));
        QCOMPARE(Schema::storedVersion(env.db), Schema::kVersion);
        // The user was stored before the column came back, so this row shows the value that
        // existing rows receive.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT RowVersion FROM USER_INFO")).toInt(), 0);
        const qint64 id = addDoctor(env.db, QStringLiteral("张伟"));
        // A new row starts at row version 0 and updateRow raises it by one, so the doctor is at 1
        // after a single update. This shows that the restored column is kept up and not merely
        // present.
        env.db.updateRow(QStringLiteral("Oral_Medical"), id, {{QStringLiteral("Medical_Tel"), QStringLiteral("1")}});
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT RowVersion FROM Oral_Medical WHERE ID = ?"), {id}).toInt(), 1);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM patient_change_mark")).toInt(), 0);
    }

    // Bill lines stored without a date take their bill's on the way to version 3.
    void upgradeDatesUndatedBillLines()
    {
        TestEnv env;
        // The two days differ so that a line that took the bill's date can be told from one that
        // kept its own.
        const QDateTime billDay(QDate(2023, 11, 20), QTime(0, 0)), ownDay(QDate(2023, 11, 21), QTime(0, 0));
        env.db.insertRow(QStringLiteral("Oral_ChargeMain"), {{QStringLiteral("Charge_dh"), QStringLiteral("A")},
                                                             {QStringLiteral("CREATEDATE"), billDay}});
        // The date is passed even when it is null. A column left out of an insert may be filled by
        // the store, as auditDefaultsFilledOnInsert shows for Oral_Medical, and the line would
        // then not be undated.
        auto line = [&](const char *number, const QVariant &date) {
            return env.db.insertRow(QStringLiteral("Oral_Charge"), {{QStringLiteral("Charge_dh"), QString::fromLatin1(number)},
                                                                    {QStringLiteral("CREATEDATE"), date}});
        };
        const qint64 undated = line("A", QVariant(QMetaType(QMetaType::QDateTime)));
        const qint64 dated = line("A", ownDay);
        // No bill has this number, so there is no date to take over. The line has to stay undated
        // and must not make the upgrade fail.
        const qint64 orphan = line("gone", QVariant(QMetaType(QMetaType::QDateTime)));
        env.db.exec(QStringLiteral("UPDATE clinic_schema SET version = 2"));
        QString error;
        QVERIFY2(Schema::ensure(env.db, &error), qPrintable(error));
        QCOMPARE(Schema::storedVersion(env.db), Schema::kVersion);
        auto dateOf = [&](qint64 id) {
            return env.db.scalar(QStringLiteral("SELECT CREATEDATE FROM Oral_Charge WHERE ID = ?"), {id});
        };
        // The stored value goes through RecordSet::convert, so that a QDateTime is compared with a
        // QDateTime whatever type the database driver returns.
        QCOMPARE(RecordSet::convert(dateOf(undated), ColumnType::DateTime).toDateTime(), billDay);
        QCOMPARE(RecordSet::convert(dateOf(dated), ColumnType::DateTime).toDateTime(), ownDay);
        QVERIFY(dateOf(orphan).isNull());
    }

    // A store as version 3 left it opens and gains what version 4 adds, in one
    // go; what it held keeps its meaning.
    void upgradeFromVersion3()
    {
        TestEnv env;
        // The order of the removal matters. SQLite refuses to drop a column that a trigger or an
        // index still uses, so triggers and indexes go before the columns. The indexes also go
        // before Oral_RecallCall, because dropping a table takes its indexes with it and a later
        // DROP INDEX would fail.
        dropRecallUpkeep(env);
        for (const IndexDef &i : Schema::indexes())
            if (i.since == 4)
                env.db.exec(QStringLiteral("DROP INDEX ") + i.name);
        env.db.exec(QStringLiteral("DROP TABLE Oral_RecallCall"));
        for (const TableDef &t : Schema::tables())
            for (const ColumnDef &c : t.columns)
                if (c.since == 4 && t.since < 4)
                    env.db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t.name, c.name));
        env.db.exec(QStringLiteral("DELETE FROM PROGRAM WHERE PROGRAM_NAME IN (?, ?)"),
                    {QStringLiteral("复诊提醒"), QStringLiteral("加工进度")});
        env.db.exec(QStringLiteral("UPDATE clinic_schema SET version = 3"));
        // These rows are written while the store has neither the new columns nor the triggers.
        // Whatever the new columns hold for them later can only come from the upgrade.
        const qint64 order = env.db.insertRow(QStringLiteral("Oral_Process"), {{QStringLiteral("Process_Count"), 2}});
        const qint64 p = env.db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("张三")},
                                                                          {QStringLiteral("hz_blh"), QStringLiteral("7")}});
        env.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), p}, {QStringLiteral("fz_date"), QDateTime(QDate(2023, 8, 31), QTime(0, 0))}});
        env.db.insertRow(QStringLiteral("Oral_ChargeMain"), {{QStringLiteral("Patient_id"), p}, {QStringLiteral("Charge_dh"), QStringLiteral("B1")},
                                                             {QStringLiteral("CREATEDATE"), QDateTime(QDate(2023, 7, 1), QTime(0, 0))}});
        // Counted after the two program rows were removed, so the upgrade has to bring the number
        // to exactly two more.
        const int programs = env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt();

        QString error;
        QVERIFY2(Schema::ensure(env.db, &error), qPrintable(error));
        // The tests on version 4 write the number out instead of using Schema::kVersion. Once
        // ensure leads to a higher version, these lines have to be changed by hand.
        QCOMPARE(Schema::storedVersion(env.db), 4);
        QVERIFY(env.db.tableExists(QStringLiteral("Oral_RecallCall")));
        QSqlQuery q = env.db.query(QStringLiteral("SELECT hz_Name, hz_blh, hz_RecallMonths FROM Oral_Patient WHERE ID = ?"), {p});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("7"));
        QVERIFY(q.value(2).isNull()); // no recall until one is set
        QSqlQuery o = env.db.query(QStringLiteral("SELECT Process_Count, Process_SentDate, Process_ReworkCount, Process_ChargeLine "
                                                  "FROM Oral_Process WHERE ID = ?"),
                                   {order});
        QVERIFY(o.next());
        QCOMPARE(o.value(0).toInt(), 2);
        QVERIFY(o.value(1).isNull() && o.value(2).isNull() && o.value(3).isNull()); // not sent yet
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt(), programs + 2);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT PROGRAM_FORMNAME FROM PROGRAM WHERE PROGRAM_NAME = ?"),
                               {QStringLiteral("复诊提醒")}).toString(),
                 QStringLiteral("TfmRecallList"));
        // The new table takes rows with its row version, the new column its values.
        const qint64 call = env.db.insertRow(QStringLiteral("Oral_RecallCall"), {{QStringLiteral("Patient_ID"), p},
                                                                                {QStringLiteral("Call_Result"), QStringLiteral("已联系")}});
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT RowVersion FROM Oral_RecallCall WHERE ID = ?"), {call}).toInt(), 0);
        // The patient stored before counts his last visit, and is due from it once given an interval.
        auto day = [&](const char *column) {
            return RecordSet::convert(env.db.scalar(QStringLiteral("SELECT %1 FROM Oral_Patient WHERE ID = ?").arg(QLatin1StringView(column)), {p}),
                                      ColumnType::DateTime)
                .toDateTime()
                .date();
        };
        // The last-seen day is the later of the last visit and the last bill: 31 August 2023
        // against 1 July 2023. The due day stays empty because the patient has no interval yet.
        QCOMPARE(day("hz_LastSeen"), QDate(2023, 8, 31));
        QVERIFY(!day("hz_RecallDue").isValid());
        env.db.updateRow(QStringLiteral("Oral_Patient"), p, {{QStringLiteral("hz_RecallMonths"), 6}});
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT hz_RecallMonths FROM Oral_Patient WHERE ID = ?"), {p}).toInt(), 6);
        // Six months after 31 August would be 31 February, so the day is cut to the end of that
        // month, the 29th in the leap year 2024.
        QCOMPARE(day("hz_RecallDue"), QDate(2024, 2, 29));
        // Its visits and bills are followed from now on.
        env.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), p}, {QStringLiteral("fz_date"), QDateTime(QDate(2023, 9, 30), QTime(0, 0))}});
        QCOMPARE(day("hz_RecallDue"), QDate(2024, 3, 30));
        // Opening again finds it current.
        QVERIFY(Schema::ensure(env.db, &error));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt(), programs + 2);
    }

    // A store made at version 4 before the appointment length and status were
    // added to it gets them, with the day view's program row, when it opens.
    void storeAtVersion4GetsWhatWasAddedSince()
    {
        TestEnv env;
        // The version number is left at 4 on purpose. It cannot tell this store from a complete
        // one, so ensure has to look at what is there, which is what missingFromVersion4 reports.
        env.db.exec(QStringLiteral("DROP INDEX ix_reservation_doctor_date"));
        for (const char *c : {"Reservation_Minutes", "Reservation_Status"})
            env.db.exec(QStringLiteral("ALTER TABLE Oral_Reservation DROP COLUMN %1").arg(QLatin1StringView(c)));
        env.db.exec(QStringLiteral("DELETE FROM PROGRAM WHERE PROGRAM_NAME = ?"), {QStringLiteral("医生日程")});
        // The length is given as text only. The upgrade does not work out minutes from it: the
        // text is expected unchanged and Reservation_Minutes null.
        const qint64 a = env.db.insertRow(QStringLiteral("Oral_Reservation"), {{QStringLiteral("Patient_ID"), 7},
                                                                              {QStringLiteral("Reservation_Interval"), QStringLiteral("1小时")}});
        const int programs = env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt();
        QCOMPARE(Schema::storedVersion(env.db), 4);
        QVERIFY(Schema::missingFromVersion4(env.db));

        QString error;
        QVERIFY2(Schema::ensure(env.db, &error), qPrintable(error));
        QVERIFY(!Schema::missingFromVersion4(env.db));
        QCOMPARE(Schema::storedVersion(env.db), 4);
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Patient_ID, Reservation_Interval, Reservation_Minutes, Reservation_Status "
                                                  "FROM Oral_Reservation WHERE ID = ?"),
                                   {a});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("1小时"));
        QVERIFY(q.value(2).isNull() && q.value(3).isNull()); // the text stays, the new columns wait
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM WHERE PROGRAM_NAME = ?"), {QStringLiteral("医生日程")}).toInt(), 1);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt(), programs + 1);
        // A value in one of the added columns shows that the second opening neither creates the
        // column anew nor resets it.
        env.db.updateRow(QStringLiteral("Oral_Reservation"), a, {{QStringLiteral("Reservation_Status"), 4}});
        // Opening again changes nothing.
        QVERIFY(Schema::ensure(env.db, &error));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt(), programs + 1);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Reservation_Status FROM Oral_Reservation WHERE ID = ?"), {a}).toInt(), 4);
    }

    // A store made at version 4 before the bill lines' order index was added gets
    // it when it opens; a store upgraded from version 3 has it too.
    void versionFourIndexesAddedToOlderStores()
    {
        auto has = [](TestEnv &env, const QString &name) {
            // PostgreSQL stores unquoted names in lower case, hence lower(?) around the bound
            // name, and the schema condition keeps indexes of the same name in other schemas out
            // of the count. SQLite keeps the name as written, so there it is compared as it is.
            const QString sql = env.db.dialect().isPostgres()
                                    ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                                     "AND indexname = lower(?)")
                                    : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
            return env.db.scalar(sql, {name}).toInt() == 1;
        };
        const QString index = QStringLiteral("ix_charge_dh_created");
        QString error;
        {
            // The store is still at version 4 here, with this one index missing. That alone has to
            // be enough for missingFromVersion4 to report it and for ensure to create it.
            TestEnv env;
            QVERIFY(has(env, index));
            env.db.exec(QStringLiteral("DROP INDEX ") + index);
            QVERIFY(Schema::missingFromVersion4(env.db));
            QVERIFY2(Schema::ensure(env.db, &error), qPrintable(error));
            QVERIFY(has(env, index));
            QVERIFY(!Schema::missingFromVersion4(env.db));
        }
        {
            // The other way to the same indexes: the version is set back to 3, so they are created
            // by the upgrade. Tables and columns stay in place, and the version 4 step has to
            // accept them as they are.
            TestEnv env;
            for (const IndexDef &i : Schema::indexes())
                if (i.since == 4)
                    env.db.exec(QStringLiteral("DROP INDEX ") + i.name);
            env.db.exec(QStringLiteral("UPDATE clinic_schema SET version = 3"));
            QVERIFY2(Schema::ensure(env.db, &error), qPrintable(error));
            QCOMPARE(Schema::storedVersion(env.db), 4);
            for (const IndexDef &i : Schema::indexes())
                if (i.since == 4)
                    QVERIFY2(has(env, i.name), qPrintable(i.name));
        }
    }

    // A failing step leaves the store at version 3 with nothing of version 4.
    void upgradeToVersion4IsOneTransaction()
    {
        TestEnv env;
        // Triggers and index go before the column they work with, for the same reason as in
        // upgradeFromVersion3.
        dropRecallUpkeep(env);
        env.db.exec(QStringLiteral("DROP TABLE Oral_RecallCall"));
        env.db.exec(QStringLiteral("DROP INDEX ix_patient_recall"));
        env.db.exec(QStringLiteral("ALTER TABLE Oral_Patient DROP COLUMN hz_RecallMonths"));
        env.db.exec(QStringLiteral("UPDATE clinic_schema SET version = 3"));
        // The last step, the program rows, fails.
        env.db.exec(QStringLiteral("DROP TABLE PROGRAM"));
        QString error;
        // A failed upgrade is reported by the return value and the error text, not by an
        // exception, so the caller has to check the result.
        QVERIFY(!Schema::ensure(env.db, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(Schema::storedVersion(env.db), 3);
        QVERIFY(!env.db.tableExists(QStringLiteral("Oral_RecallCall")));
        // The lookup needs the table name as the database stores it, in lower case for PostgreSQL.
        // For a name it does not find, Qt returns an empty record, and the check would then pass
        // without having looked at the patient table.
        QVERIFY(!env.db.connection().record(env.db.dialect().isPostgres() ? QStringLiteral("oral_patient") : QStringLiteral("Oral_Patient"))
                     .contains(QStringLiteral("hz_RecallMonths")));
    }

    void installRows()
    {
        TestEnv env;
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), InstallRows::kPlaceholderCompany);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT USERNAME FROM USER_INFO")).toString(), InstallRows::kAdministrator);
        // The total is compared with the list in InstallRows, and the names below are each looked
        // up once more, so a program that is renamed or listed twice does not go unnoticed.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt(), int(InstallRows::programs().size()));
        for (const char *name : {"患者收费", "权限管理", "全部患者信息", "权限设置", "数据备份", "选择性信息维护"})
            QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM WHERE PROGRAM_NAME=?"), {QString::fromUtf8(name)}).toInt(), 1);
    }

    void overlongTextRefused()
    {
        TestEnv env;
        // Twenty characters are accepted and twenty-one refused. Each of them takes three bytes in
        // UTF-8, so the accepted name is 60 bytes long: the limit counts characters, not bytes.
        addPatient(env.db, QString(20, u'张'));
        bool refused = false;
        try {
            addPatient(env.db, QString(21, u'张'));
        } catch (const DbError &e) {
            // The exception is caught so that the test can go on to the row count, which shows
            // that the refused patient was not stored. A refusal without a text does not count.
            refused = !e.message().isEmpty();
        }
        QVERIFY(refused);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt(), 1);
    }

    void auditDefaultsFilledOnInsert()
    {
        TestEnv env;
        // The two seconds on either side allow for stamps coarser than the program's clock. An
        // insert at 10:00:05.7 may be stamped 10:00:05, which is earlier than a start taken at
        // 10:00:05.6.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const qint64 id = addDoctor(env.db, QStringLiteral("李医生"));
        QSqlQuery q = env.db.query(QStringLiteral("SELECT CREATEDATE, CREATETIME FROM Oral_Medical WHERE ID=?"), {id});
        QVERIFY(q.next());
        const QDateTime date = q.value(0).toDateTime();
        const QDateTime time = q.value(1).toDateTime();
        QVERIFY2(date.isValid() && time.isValid(), qPrintable(q.value(0).toString() + u'|' + q.value(1).toString()));
        // CREATEDATE holds the day at midnight and CREATETIME the full moment. Both have to name
        // the same day.
        QCOMPARE(date.time(), QTime(0, 0));
        QCOMPARE(date.date(), time.date());
        QVERIFY(time >= before && time <= QDateTime::currentDateTime().addSecs(2));
        // A date bound by the program compares equal with the day of the stamp.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical WHERE CREATEDATE = ?"), {time.date()}).toInt(), 1);
        // CREATETIME includes the time of day and would not equal a plain date, so the dialect's
        // expression reduces it to the day first.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical WHERE ") + env.db.dialect().dateOf(QStringLiteral("CREATETIME"))
                                   + QStringLiteral(" = ?"),
                               {time.date()})
                     .toInt(),
                 1);
    }

    void billNumberUnique()
    {
        TestEnv env;
        env.db.insertRow(QStringLiteral("Oral_ChargeMain"), {{QStringLiteral("Charge_dh"), QStringLiteral("20240305103000")}});
        // The number is refused by the store itself, since nothing in the test looks for an
        // existing bill before inserting.
        QVERIFY_THROWS_EXCEPTION(DbError, env.db.insertRow(QStringLiteral("Oral_ChargeMain"),
                                                           {{QStringLiteral("Charge_dh"), QStringLiteral("20240305103000")}}));
        // One permission row per user and program.
        env.db.insertRow(QStringLiteral("USERAUTHORITY"), {{QStringLiteral("USERID"), 5}, {QStringLiteral("PROGRAMID"), 1}});
        // The pair has to be unique, so the same user and program a second time is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, env.db.insertRow(QStringLiteral("USERAUTHORITY"),
                                                           {{QStringLiteral("USERID"), 5}, {QStringLiteral("PROGRAMID"), 1}}));
    }

    void yesNoDefaultsFalse()
    {
        TestEnv env;
        // RUN is set and APPEND left out, so the same row shows a stored true next to what an
        // omitted yes/no column reads as.
        const qint64 id = env.db.insertRow(QStringLiteral("USERAUTHORITY"), {{QStringLiteral("USERID"), 7}, {QStringLiteral("PROGRAMID"), 2},
                                                                             {QStringLiteral("RUN"), true}});
        QSqlQuery q = env.db.query(QStringLiteral("SELECT RUN, APPEND FROM USERAUTHORITY WHERE ID=?"), {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toBool(), true);
        QCOMPARE(q.value(1).toBool(), false);
    }
};

// As with any Q_OBJECT class defined in a .cpp file, the moc output is included after the class,
// since it needs the full definition.
CLINIC_TEST(SchemaTest)
#include "SchemaTest.moc"
