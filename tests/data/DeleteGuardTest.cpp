/*
 * Each test fills the store of a TestEnv with rows that refer to one another, then deletes one of
 * them through a RecordSet, or in one case through DeleteGuard directly. It then counts what is
 * left with plain SQL. The two refusal tests compare the whole message text, so its wording, the
 * order of its parts and its counts are all fixed here. The remaining tests cover a delete that
 * takes dependants along, one that fails halfway, and the report on money rows whose patient is
 * gone. The patient tests share one set of records, whose counts read 1, 2, 2, 3, 1 while nothing
 * has been deleted.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "data/DeleteGuard.h"
#include "framework/RecordSet.h"

#include <QTest>

// Deleting rows others refer to, through the dataset every window deletes with:
// refused with where the row is used, or deleted with its dependants in one
// transaction.
class DeleteGuardTest : public QObject {
    Q_OBJECT

    static qint64 add(TestEnv &env, const char *table, const QVariantMap &v)
    {
        // Returns the new row's ID, which the tests use as the reference value in the rows they
        // add next. Column names are passed on as given, so they have to match the schema.
        return env.db.insertRow(QString::fromUtf8(table), v);
    }
    static int count(TestEnv &env, const QString &sql, const QVariantList &v = {})
    {
        return env.db.scalar(sql, v).toInt();
    }

    // A RecordSet on one row, as the list and record windows hold it.
    static std::unique_ptr<RecordSet> rowOf(TestEnv &env, const QString &table, qint64 id)
    {
        // The caller owns the RecordSet. It is made from env's context, so it has to be declared
        // after env in the test: locals are destroyed in reverse order, and the RecordSet goes
        // first.
        auto rs = std::make_unique<RecordSet>(env.context());
        rs->setTable(table);
        // The table name goes into the SQL text because a name cannot be bound, while the ID is
        // bound to the placeholder. Table and SQL both have to be set before open() runs.
        rs->setSql(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table), {id});
        rs->open();
        return rs;
    }

    // The IDs a test needs later: the patient's own, and the revisits' in the order they were
    // added, so that a single revisit can be deleted.
    struct Patient {
        qint64 id;
        QList<qint64> revisits;
    };
    // A patient with two pictures, two revisits holding three pictures, one appointment.
    static Patient patientWithRecords(TestEnv &env, const QString &name)
    {
        Patient p;
        p.id = add(env, "Oral_Patient", {{"hz_Name", name}, {"hz_blh", QString(name + QStringLiteral("-1"))}});
        for (int i = 0; i < 2; ++i)
            add(env, "Oral_pic", {{"Patient_id", p.id}, {"Oral_pic", QByteArray("jpeg")}, {"Oral_text", QStringLiteral("正面")}});
        for (int i = 0; i < 2; ++i)
            p.revisits << add(env, "fuZheng", {{"hz_id", p.id}, {"CS", i + 1}});
        // i % 2 deals the three pictures out unevenly: 0 and 2 go to the first revisit, 1 to the
        // second. Deleting the first revisit therefore has to remove exactly two pictures, and a
        // mix-up of the two revisits would show in the count.
        for (int i = 0; i < 3; ++i)
            add(env, "fuZheng_pic", {{"fuZheng_id", p.revisits.at(i % 2)}, {"fuZheng_pic", QByteArray("png")}});
        add(env, "Oral_Reservation", {{"Patient_ID", p.id}, {"Reservation_Content", QStringLiteral("洗牙")}});
        return p;
    }
    // Counts in a fixed order: the patient, the patient's own pictures, the revisits, the
    // revisits' pictures, the appointments. The fourth count reaches the pictures through their
    // revisit, so a picture whose revisit is gone is not counted. A test that must find such
    // leftovers has to count fuZheng_pic by itself.
    static QList<int> recordsOf(TestEnv &env, qint64 id)
    {
        return {count(env, QStringLiteral("SELECT count(*) FROM Oral_Patient WHERE ID = ?"), {id}),
                count(env, QStringLiteral("SELECT count(*) FROM Oral_pic WHERE Patient_id = ?"), {id}),
                count(env, QStringLiteral("SELECT count(*) FROM fuZheng WHERE hz_id = ?"), {id}),
                count(env, QStringLiteral("SELECT count(*) FROM fuZheng_pic p JOIN fuZheng f ON f.ID = p.fuZheng_id WHERE f.hz_id = ?"), {id}),
                count(env, QStringLiteral("SELECT count(*) FROM Oral_Reservation WHERE Patient_ID = ?"), {id})};
    }

private slots:
    // Qt Test pairs this with the test of the same name without _data and runs that test once for
    // each row, so the two have to be renamed together.
    void patientWithMoneyOrOrdersStays_data()
    {
        QTest::addColumn<int>("bills");      // headers with lines
        QTest::addColumn<int>("loneLines");  // lines of a bill whose header is missing
        QTest::addColumn<int>("advances");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("message");
        // Charges are counted by bill and not by row. Two headers with two lines each and one line
        // under a number without a header make seven rows, but three bill numbers: SF0, SF1 and
        // LOST. The zero orders are left out of the message.
        QTest::newRow("bills and an advance") << 2 << 1 << 1 << 0
                                              << QStringLiteral("该患者已有收费记录 3 条、预付款记录 1 条,不能删除!");
        QTest::newRow("orders only") << 0 << 0 << 0 << 2 << QStringLiteral("该患者已有加工记录 2 条,不能删除!");
        QTest::newRow("an advance only") << 0 << 0 << 1 << 0 << QStringLiteral("该患者已有预付款记录 1 条,不能删除!");
    }
    void patientWithMoneyOrOrdersStays()
    {
        QFETCH(int, bills);
        QFETCH(int, loneLines);
        QFETCH(int, advances);
        QFETCH(int, orders);
        QFETCH(QString, message);
        TestEnv env;
        // The patient also has pictures, revisits and an appointment. These alone do not stop a
        // delete, so the message must not mention them, and the counts below show that a refusal
        // leaves them untouched.
        const Patient p = patientWithRecords(env, QStringLiteral("王芳"));
        for (int i = 0; i < bills; ++i) {
            const QString dh = QStringLiteral("SF%1").arg(i);
            add(env, "Oral_ChargeMain", {{"Charge_dh", dh}, {"Patient_id", p.id}});
            add(env, "Oral_Charge", {{"Charge_dh", dh}, {"Patient_id", p.id}});
            add(env, "Oral_Charge", {{"Charge_dh", dh}, {"Patient_id", p.id}});
        }
        for (int i = 0; i < loneLines; ++i)
            add(env, "Oral_Charge", {{"Charge_dh", QStringLiteral("LOST")}, {"Patient_id", p.id}});
        for (int i = 0; i < advances; ++i)
            add(env, "Oral_Ysk", {{"Hz_ID", p.id}, {"Yfk_je", 100.0}});
        for (int i = 0; i < orders; ++i)
            add(env, "Oral_Process", {{"Process_Patient", p.id}});

        auto rs = rowOf(env, QStringLiteral("Oral_Patient"), p.id);
        // An Ok is ready in case a question is asked. If the delete asked for confirmation before
        // looking for money rows, it would be answered, and the log would hold more than the
        // refusal.
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(!rs->deleteCurrent());
        QCOMPARE(env.prompter.log.size(), 1); // refused before any question
        QCOMPARE(env.prompter.last(), message);
        QCOMPARE(recordsOf(env, p.id), (QList<int>{1, 2, 2, 3, 1}));
        QCOMPARE(rs->rowCount(), 1);
        // The store is asked again inside the delete itself.
        try {
            // This call goes past the RecordSet and its prompts. Here the refusal arrives as a
            // DbError with the same text, and QFAIL is reached only if nothing was thrown.
            DeleteGuard::deleteRow(env.db, QStringLiteral("Oral_Patient"), p.id);
            QFAIL("deleted a patient with records");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(recordsOf(env, p.id), (QList<int>{1, 2, 2, 3, 1}));
    }

    void rowsInUseStay_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        // One doctor is referred to from four kinds of record. The counts come from the rows set
        // up in rowsInUseStay, so a row added there changes the expected text here.
        QTest::newRow("doctor") << QStringLiteral("Oral_Medical")
                                << QStringLiteral("该医生已用于患者资料 1 条、收费记录 2 条、预约记录 1 条、加工记录 2 条,不能删除!");
        QTest::newRow("laboratory") << QStringLiteral("Oral_ProcessUnit") << QStringLiteral("该加工厂已用于加工记录 1 条,不能删除!");
        QTest::newRow("object") << QStringLiteral("Oral_ProcessObject") << QStringLiteral("该加工对象已用于加工记录 1 条,不能删除!");
        QTest::newRow("shade") << QStringLiteral("Oral_Color") << QStringLiteral("该色号已用于加工记录 1 条,不能删除!");
        // For a charge item the lines themselves are counted: the two lines below name it, on
        // bills A1 and A2.
        QTest::newRow("charge item") << QStringLiteral("Oral_ChargeItem") << QStringLiteral("该收费项目已用于收费明细 2 条,不能删除!");
    }
    void rowsInUseStay()
    {
        QFETCH(QString, table);
        QFETCH(QString, message);
        TestEnv env;
        const qint64 doctor = add(env, "Oral_Medical", {{"Medical_Name", QStringLiteral("张伟")}});
        const qint64 spare = add(env, "Oral_Medical", {{"Medical_Name", QStringLiteral("空闲")}});
        const qint64 lab = add(env, "Oral_ProcessUnit", {{"Unit_Name", QStringLiteral("义齿厂")}});
        const qint64 object = add(env, "Oral_ProcessObject", {{"Process_ObjectName", QStringLiteral("烤瓷冠")}});
        const qint64 shade = add(env, "Oral_Color", {{"Color_Name", QStringLiteral("A2")}});
        const qint64 item = add(env, "Oral_ChargeItem", {{"Charge_Name", QStringLiteral("洗牙")}});
        const qint64 patient = add(env, "Oral_Patient", {{"hz_Name", QStringLiteral("李雷")}, {"hz_Medical", doctor}});
        // Bill A1 names the doctor in its header and again in its line, yet counts once. With A2,
        // which has only a line, that makes the two charge records of the expected message.
        add(env, "Oral_ChargeMain", {{"Charge_dh", QStringLiteral("A1")}, {"Patient_id", patient}, {"Patient_Handing", doctor}});
        add(env, "Oral_Charge", {{"Charge_dh", QStringLiteral("A1")}, {"Charge_ID", item}, {"Patient_Handing", doctor}});
        // Lines name the doctor where the header does not: still a bill of the doctor's.
        add(env, "Oral_Charge", {{"Charge_dh", QStringLiteral("A2")}, {"Charge_ID", item}, {"Patient_Handing", doctor}});
        add(env, "Oral_Reservation", {{"Patient_ID", patient}, {"Reservation_Medical", doctor}});
        add(env, "Oral_Process", {{"Process_Patient", patient}, {"Process_Medical", doctor}, {"Process_Unit", lab},
                                  {"Process_object", object}, {"Process_Color", shade}});
        // The second order names the doctor in Process_TakeMan and not in Process_Medical. Both
        // columns count as use, hence two orders for the doctor but one for the laboratory, the
        // object and the shade.
        add(env, "Oral_Process", {{"Process_Patient", patient}, {"Process_TakeMan", doctor}});
        const QHash<QString, qint64> ids{{"Oral_Medical", doctor}, {"Oral_ProcessUnit", lab}, {"Oral_ProcessObject", object},
                                         {"Oral_Color", shade}, {"Oral_ChargeItem", item}};

        auto rs = rowOf(env, table, ids.value(table));
        // Asking first and deleting straight away have to agree: checkDeletable() reports the use
        // without deleting, and deleteCurrent() refuses by itself.
        QVERIFY(!rs->checkDeletable());
        QCOMPARE(env.prompter.last(), message);
        QVERIFY(!rs->deleteCurrent());
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM %1 WHERE ID = ?").arg(table), {ids.value(table)}), 1);

        // A row nobody names goes at once.
        env.prompter.clear();
        auto free = rowOf(env, QStringLiteral("Oral_Medical"), spare);
        QVERIFY(free->deleteCurrent());
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Oral_Medical WHERE ID = ?"), {spare}), 0);
    }

    void patientGoesWithPicturesRevisitsAndAppointments()
    {
        TestEnv env;
        const Patient p = patientWithRecords(env, QStringLiteral("王芳"));
        // A second patient with the same set of records shows that the delete is limited to the
        // first patient's rows.
        const Patient other = patientWithRecords(env, QStringLiteral("赵强"));
        auto rs = rowOf(env, QStringLiteral("Oral_Patient"), p.id);
        const QString listing = RecordListing(*rs, 0);
        QVERIFY(listing.startsWith(QStringLiteral("确定删除这笔数据吗?")));
        // The counts are those of patientWithRecords: 2 pictures, 3 revisit pictures, 2 revisits,
        // 1 appointment. The sentence has to come last, after the listing of the row itself.
        QVERIFY2(listing.endsWith(QStringLiteral("\n\r同时删除该患者的图片 2 张、复诊图片 3 张、复诊记录 2 条、预约记录 1 条。")),
                 qPrintable(listing));
        QVERIFY(!listing.contains(QStringLiteral("RowVersion"), Qt::CaseInsensitive));

        QVERIFY(rs->deleteCurrent());
        QCOMPARE(recordsOf(env, p.id), (QList<int>{0, 0, 0, 0, 0}));
        // Counted without the join in recordsOf, which would also give 0 if the revisits were
        // deleted and their pictures left behind. Six pictures less the first patient's three
        // leaves three.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng_pic")), 3); // the other patient's
        QCOMPARE(recordsOf(env, other.id), (QList<int>{1, 2, 2, 3, 1}));

        // A revisit alone takes its pictures with it.
        auto visit = rowOf(env, QStringLiteral("fuZheng"), other.revisits.first());
        // The first revisit holds pictures 0 and 2 of its patient, so two are announced. After the
        // delete one of the three remains.
        QCOMPARE(RecordListing(*visit, 0).section(QStringLiteral("\n\r"), -1), QStringLiteral("同时删除该复诊记录的图片 2 张。"));
        QVERIFY(visit->deleteCurrent());
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng_pic")), 1);

        // Nothing goes with a patient without records: the listing says nothing more.
        const qint64 bare = add(env, "Oral_Patient", {{"hz_Name", QStringLiteral("孙丽")}});
        // The unique_ptr is a temporary that lives until the end of the full expression, so the
        // RecordSet is still there while the listing is built and searched.
        QVERIFY(!RecordListing(*rowOf(env, QStringLiteral("Oral_Patient"), bare), 0).contains(QStringLiteral("同时删除")));
    }

    void failureInTheMiddleDeletesNothing()
    {
        TestEnv env;
        const Patient p = patientWithRecords(env, QStringLiteral("王芳"));
        // Appointments go after the pictures and revisits: the store refuses them.
        if (env.db.dialect().isPostgres()) {
            env.db.exec(QStringLiteral("CREATE FUNCTION stop_delete() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                       "BEGIN RAISE EXCEPTION 'stopped'; END $$"));
            env.db.exec(QStringLiteral("CREATE TRIGGER stop_delete BEFORE DELETE ON Oral_Reservation "
                                       "FOR EACH ROW EXECUTE FUNCTION stop_delete()"));
        } else {
            // In SQLite, RAISE(ABORT) undoes only the statement that hit it and leaves the
            // transaction open. The pictures and revisits deleted before it come back only if the
            // delete itself rolls back.
            env.db.exec(QStringLiteral("CREATE TRIGGER stop_delete BEFORE DELETE ON Oral_Reservation "
                                       "BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
        }
        auto rs = rowOf(env, QStringLiteral("Oral_Patient"), p.id);
        // A failure in the store comes out as an exception, unlike a refusal, which returns false.
        // The RecordSet must still hold its row afterwards.
        QVERIFY_THROWS_EXCEPTION(DbError, rs->deleteCurrent());
        QCOMPARE(recordsOf(env, p.id), (QList<int>{1, 2, 2, 3, 1}));
        QCOMPARE(rs->rowCount(), 1);
        // The connection is usable afterwards: no transaction was left open.
        add(env, "Oral_pic", {{"Patient_id", p.id}});
        // The two pictures the rollback kept and the one just added make three. PostgreSQL would
        // refuse that insert if the failed transaction were still open.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM Oral_pic WHERE Patient_id = ?"), {p.id}), 3);
    }

    // Money rows of patients no longer there (stored before a bill's save and a
    // delete took the patient first) are reported; rows of existing patients, and
    // rows naming no patient, are not.
    void orphansOfDeletedPatients()
    {
        TestEnv env;
        // An empty text is the answer when there is nothing to report. It is checked on a store
        // without patients, and again once valid rows and a bill without a patient are in it.
        QCOMPARE(DeleteGuard::orphans(env.db), QString());
        const qint64 kept = add(env, "Oral_Patient", {{"hz_Name", QStringLiteral("张三")}});
        add(env, "Oral_ChargeMain", {{"Charge_dh", QStringLiteral("A")}, {"Patient_id", kept}});
        add(env, "Oral_Charge", {{"Charge_dh", QStringLiteral("A")}, {"Patient_id", kept}});
        add(env, "Oral_Ysk", {{"Hz_ID", kept}, {"Yfk_je", 100.0}});
        add(env, "Oral_ChargeMain", {{"Charge_dh", QStringLiteral("N")}});
        QCOMPARE(DeleteGuard::orphans(env.db), QString());
        // The higher number is stored first, but the report lists 23 before 900. The order of the
        // numbers therefore does not follow the order of the rows.
        for (qint64 gone : {qint64(900), qint64(23)}) {
            const QString dh = QStringLiteral("B%1").arg(gone);
            add(env, "Oral_ChargeMain", {{"Charge_dh", dh}, {"Patient_id", gone}});
            add(env, "Oral_Charge", {{"Charge_dh", dh}, {"Patient_id", gone}});
        }
        // A second line on bill B23 sets the counts apart: 2 bills, 3 lines, 1 advance. Each
        // patient now has three rows but is named once in the report.
        add(env, "Oral_Charge", {{"Charge_dh", QStringLiteral("B23")}, {"Patient_id", 23}});
        add(env, "Oral_Ysk", {{"Hz_ID", 900}, {"Yfk_zc", 50.0}});
        QCOMPARE(DeleteGuard::orphans(env.db),
                 QStringLiteral("收费单 2 张、收费明细 3 条、预付款记录 1 条所属的患者已不存在(患者编号 23、900)"));
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so its moc output is included at the end, where
// the class is already complete.
CLINIC_TEST(DeleteGuardTest)
#include "DeleteGuardTest.moc"
