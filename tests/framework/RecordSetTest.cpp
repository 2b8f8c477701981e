/*
 * Exercises RecordSet against the test store and, in one test, without a store. A test fills
 * tables through TestEnv, gives the set its statement, hooks or extra fields, opens it and checks
 * values, state and return codes, often beside a direct query to tell what the set holds from what
 * was written. An edit runs from edit or append through setValue to post or cancel; a hook that
 * refuses makes the call return false, while a store that refuses throws DbError. With background
 * reading, rows keep arriving after open until finishReading or the event loop has brought in the
 * rest.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "framework/GridView.h"
#include "framework/RecordSet.h"
#include "common/TextRoutines.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

// The dataset on both engines: typed values, editing with hooks, audit columns,
// lookups, and the memory mode.
class RecordSetTest : public QObject {
    Q_OBJECT

private slots:
    void valuesComeTypedAndFieldsIgnoreCase()
    {
        TestEnv env;
        // The length is given because these are raw bytes, not text: 0x89 cannot begin a UTF-8
        // character, so a photo that passed through a string on its way would come back changed.
        const QByteArray photo("\x89PNG\r\n\x1a\n....", 12);
        addDoctor(env.db, QStringLiteral("张伟"),
                  {{QStringLiteral("Medical_Age"), 41},
                   {QStringLiteral("Medical_Birthday"), QDate(1983, 5, 17)},
                   {QStringLiteral("Medical_Photo"), photo},
                   {QStringLiteral("MODIFYTIME"), QDateTime(QDate(2024, 3, 1), QTime(8, 15, 30))}});
        // APPEND is not given here. toBool answers false for a null as well as for a stored false,
        // so the last check holds either way.
        env.db.insertRow(QStringLiteral("USERAUTHORITY"), {{QStringLiteral("USERID"), 5}, {QStringLiteral("RUN"), true}});

        RecordSet rs(env.context());
        rs.setSql(QStringLiteral("SELECT * FROM Oral_Medical"));
        rs.open();
        QCOMPARE(rs.rowCount(), 1);
        // Two names that were both missing could also give equal indexes; the hasField check after
        // it rules that out.
        QCOMPARE(rs.fieldIndex(QStringLiteral("medical_name")), rs.fieldIndex(QStringLiteral("MEDICAL_NAME")));
        QVERIFY(rs.hasField(QStringLiteral("Medical_Name")));
        QCOMPARE(rs.value(QStringLiteral("MEDICAL_NAME")).toString(), QStringLiteral("张伟"));
        QCOMPARE(rs.value(QStringLiteral("medical_age")).typeId(), QMetaType::LongLong);
        // A plain date comes back as a QDateTime at midnight, so code reading a set deals with one
        // type for dates and times.
        QCOMPARE(rs.value(QStringLiteral("Medical_Birthday")).typeId(), QMetaType::QDateTime);
        QCOMPARE(rs.value(QStringLiteral("Medical_Birthday")).toDateTime(), QDateTime(QDate(1983, 5, 17), QTime(0, 0)));
        QCOMPARE(rs.value(QStringLiteral("ModifyTime")).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 15, 30)));
        QCOMPARE(rs.value(QStringLiteral("Medical_Photo")).toByteArray(), photo);
        QVERIFY(rs.value(QStringLiteral("Medical_sex")).isNull());
        QCOMPARE(rs.field(rs.fieldIndex(QStringLiteral("Medical_Name"))).label, QStringLiteral("医生姓名"));

        RecordSet rights(env.context());
        rights.setSql(QStringLiteral("SELECT RUN, APPEND FROM USERAUTHORITY"));
        rights.open();
        QCOMPARE(rights.value(QStringLiteral("run")).typeId(), QMetaType::Bool);
        QCOMPARE(rights.value(QStringLiteral("RUN")).toBool(), true);
        QCOMPARE(rights.value(QStringLiteral("Append")).toBool(), false);
    }

    // A big list shows its first rows at once and a worker reads the rest; every
    // row arrives once and in order, whatever the window does meanwhile.
    // On PostgreSQL a bound statement is read through a cursor whose values are
    // settings of its transaction; whatever the values, the rows must be those
    // the plain statement gives, and a value the cursor cannot take (a text
    // compared with a number) falls back to the plain statement.
    void boundStatementsReadInTheBackgroundGiveThePlainRows()
    {
        TestEnv env;
        {
            // One transaction for 3000 inserts, as committing each row by itself would make the
            // setup slow. Every third name, i = 0, 3, 6 and so on, holds a quote and a question
            // mark, two characters that can upset a search for placeholders or the quoting of
            // values.
            Database::Transaction tx(env.db);
            for (int i = 0; i < 3000; ++i)
                addPatient(env.db, i % 3 ? QStringLiteral("患者%1").arg(i) : QStringLiteral("O'Neil?%1").arg(i),
                           {{QStringLiteral("hz_firstDate"), QDate(2024, 1, 1).addDays(i % 300)}});
            tx.commit();
        }
        const QString select = QStringLiteral("SELECT ID, hz_Name, hz_firstDate FROM Oral_Patient ");
        // The cases carry dates, a number and a text in one statement; a question mark inside a
        // quoted literal, which is no placeholder; a text bound against the numeric ID; and a date
        // with a time against hz_firstDate. The second matches the 1000 names with a question
        // mark, i = 0 to 2997 in steps of 3.
        const struct {
            QString where;
            QVariantList values;
        } cases[] = {
            {QStringLiteral("WHERE hz_firstDate >= ? AND hz_firstDate < ? AND hz_Name LIKE ? AND ID > ? "
                            "ORDER BY hz_firstDate DESC, ID"),
             {QDate(2024, 1, 31), QDate(2024, 8, 1), QStringLiteral("%1%"), 3}},
            {QStringLiteral("WHERE hz_Name <> 'a?''b' AND hz_Name LIKE ? ORDER BY hz_Name, ID"), {QStringLiteral("%?%")}},
            {QStringLiteral("WHERE ID > ? ORDER BY ID"), {QStringLiteral("10")}},
            {QStringLiteral("WHERE hz_firstDate < ? ORDER BY ID"), {QDateTime(QDate(2024, 9, 1), QTime(12, 30))}},
        };
        for (const auto &c : cases) {
            RecordSet plain(env.context());
            plain.setSql(select + c.where, c.values);
            plain.open();
            // The other test of big lists expects at least 500 rows right after open, so a smaller
            // result might leave nothing for the background and prove nothing.
            QVERIFY2(plain.rowCount() > 500, qPrintable(c.where));
            RecordSet rs(env.context());
            rs.setSql(select + c.where, c.values);
            rs.setReadInBackground(true);
            // Set up before open, or a signal sent early would be missed.
            QSignalSpy finished(&rs, &RecordSet::readingFinished);
            rs.open();
            rs.finishReading();
            // The signal may not have come at all when the worker was quick, so the loop accepts
            // none; where it came, its text must be empty.
            for (const QList<QVariant> &f : finished)
                QCOMPARE(f.first().toString(), QString());
            QCOMPARE(rs.rowCount(), plain.rowCount());
            for (int r = 0; r < rs.rowCount(); ++r)
                for (const char *f : {"ID", "hz_Name", "hz_firstDate"})
                    QCOMPARE(rs.value(r, QString::fromLatin1(f)), plain.value(r, QString::fromLatin1(f)));
        }
    }

    void readsBigListsInTheBackground()
    {
        TestEnv env;
        const int n = 3000;
        {
            Database::Transaction tx(env.db);
            for (int i = 0; i < n; ++i)
                addPatient(env.db, QStringLiteral("患者%1").arg(i), {{QStringLiteral("hz_firstDate"), QDate(2024, 1, 1).addDays(i % 300)}});
            tx.commit();
        }
        const QString sql = QStringLiteral("SELECT ID, hz_Name, hz_firstDate FROM Oral_Patient ORDER BY ID");
        RecordSet plain(env.context());
        plain.setSql(sql);
        plain.open();

        RecordSet rs(env.context());
        rs.setSql(sql);
        rs.setReadInBackground(true);
        GridView grid;
        grid.setRecordSet(&rs);
        QSignalSpy finished(&rs, &RecordSet::readingFinished);
        rs.open();
        QVERIFY(rs.rowCount() >= 500);
        // A worker quicker than the window may have read all by the time the first
        // rows are taken (a busy machine): the set is then read whole, no signal.
        const bool streamed = rs.isReading();
        QVERIFY(rs.setRowFilter({0, 1, 2})); // a search while rows still come shows what it chose
        // QTRY_VERIFY keeps the event loop turning while it waits, so what the worker sends to
        // this thread can be delivered.
        QTRY_VERIFY(!rs.isReading());
        QCOMPARE(finished.size(), streamed ? 1 : 0);
        if (streamed)
            QCOMPARE(finished.first().first().toString(), QString());
        // rowCount tells only what is shown, three rows, while loadedRowCount has all 3000: rows
        // arriving under a filter are kept but do not join the view.
        QCOMPARE(rs.rowCount(), 3);
        QCOMPARE(rs.loadedRowCount(), n);
        QVERIFY(rs.clearRowFilter());
        // The grid is given a screenful of rows, and more as it scrolls on.
        GroupModel *g = grid.groupModel();
        QVERIFY(g->rowCount() < n);
        // canFetchMore and fetchMore are what a Qt view calls as it scrolls; the loop does the
        // same until the model has handed out all rows.
        while (g->canFetchMore({}))
            g->fetchMore({});
        QCOMPARE(g->rowCount(), n);
        // Steps of 97 look at 31 rows, from 0 to 2910, spread over the first block and what came
        // after it.
        for (int r = 0; r < n; r += 97)
            for (const char *f : {"ID", "hz_Name", "hz_firstDate"})
                QCOMPARE(rs.value(r, QString::fromLatin1(f)), plain.value(r, QString::fromLatin1(f)));

        // Rows joining an unfiltered list are inserted into the grid, one after another.
        rs.open();
        QTRY_VERIFY(!rs.isReading());
        QCOMPARE(g->lines().size(), size_t(n));
        rs.setCurrentRow(n - 1); // the grid reaches a row far down when it becomes current
        QCOMPARE(grid.recordAt(grid.view()->currentIndex()), n - 1);
        QCOMPARE(rs.value(n - 1, QStringLiteral("ID")), plain.value(n - 1, QStringLiteral("ID")));
        // A new row goes after every row: it waits for the rest.
        rs.open();
        QVERIFY(rs.append());
        QVERIFY(!rs.isReading());
        // The new row sits at index 3000, behind the 3000 stored ones, and has no ID until it is
        // posted.
        QCOMPARE(rs.rowCount(), n + 1);
        QVERIFY(rs.value(n, QStringLiteral("ID")).isNull());
        rs.cancel();
        // A small result is whole at once; a statement the store refuses leaves the set closed.
        rs.setSql(QStringLiteral("SELECT ID, hz_Name FROM Oral_Patient WHERE ID <= ? ORDER BY ID"), {plain.value(9, QStringLiteral("ID"))});
        rs.open();
        QVERIFY(!rs.isReading());
        // The bound value is the ID in row 9 of the ordered list, the tenth, so ten rows match.
        QCOMPARE(rs.rowCount(), 10);
        rs.setSql(QStringLiteral("SELECT no_such_column FROM Oral_Patient"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.open());
        QVERIFY(!rs.isOpen());
    }

    void auditColumnsOnInsertAndEdit()
    {
        TestEnv env;
        env.loginAsUser(QStringLiteral("前台"));
        RecordSet rs(env.context());
        rs.setTable(QStringLiteral("Oral_Medical"));
        // None of the audit columns is selected, so post has to write them without the set showing
        // them.
        rs.setSql(QStringLiteral("SELECT ID, Medical_Name FROM Oral_Medical"));
        rs.open();
        QVERIFY(rs.append());
        QCOMPARE(rs.state(), RecordSet::State::Insert);
        QVERIFY(rs.setValue(QStringLiteral("medical_name"), QStringLiteral("李娜")));
        QVERIFY(rs.post());
        // The store gives the ID on insert, and the set must know it after post; the queries below
        // find the row by it.
        const qint64 id = rs.currentId();
        QVERIFY(id > 0);

        QSqlQuery q = env.db.query(QStringLiteral("SELECT COMPANYID, CREATEMAN, CREATEDATE, CREATETIME, MODIFYMAN, MODIFYDATE, "
                                                  "MODIFYTIME, Medical_Name FROM Oral_Medical WHERE ID=?"),
                                   {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), env.context().login.CurrentCompanyID);
        QCOMPARE(q.value(1).toString(), QStringLiteral("前台"));
        // convert brings what the engine's driver hands back for a date to a QDateTime. CREATEDATE
        // keeps the day alone, at midnight; CREATETIME has the day and the clock's 10:30.
        QCOMPARE(RecordSet::convert(q.value(2), ColumnType::DateTime).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(RecordSet::convert(q.value(3), ColumnType::DateTime).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        // A new row nobody has changed yet: ten blanks, no modification date or time.
        QCOMPARE(q.value(4).toString(), SpaceString(10));
        QVERIFY(q.value(5).isNull());
        QVERIFY(q.value(6).isNull());
        // Ends the open select before the same connection writes again.
        q.finish();

        // Another day and time, so the stamps of the change can be told from those of the
        // creation.
        env.clock.set(QDateTime(QDate(2024, 3, 7), QTime(16, 45, 10)));
        QVERIFY(rs.edit());
        QVERIFY(rs.setValue(QStringLiteral("Medical_Name"), QStringLiteral("李娜娜")));
        QVERIFY(rs.post());
        QSqlQuery m = env.db.query(QStringLiteral("SELECT MODIFYMAN, MODIFYDATE, MODIFYTIME, CREATEMAN, Medical_Name "
                                                  "FROM Oral_Medical WHERE ID=?"),
                                   {id});
        QVERIFY(m.next());
        QCOMPARE(m.value(0).toString(), QStringLiteral("前台"));
        QCOMPARE(RecordSet::convert(m.value(1), ColumnType::DateTime).toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
        QCOMPARE(RecordSet::convert(m.value(2), ColumnType::DateTime).toDateTime(),
                 QDateTime(QDate(2024, 3, 7), QTime(16, 45, 10)));
        QCOMPARE(m.value(3).toString(), QStringLiteral("前台"));
        QCOMPARE(m.value(4).toString(), QStringLiteral("李娜娜"));
    }

    // Modified means a value differs from what the row held once adding or editing
    // began: the audit columns and the new-record defaults are no change of the user's.
    void modifiedOnlyWhenAValueChanged_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("modified");
        // Stands for a null value. Together with an empty field name it means that the test types
        // nothing at all.
        const QVariant none;
        QTest::newRow("new row, nothing typed") << true << QString() << none << false;
        QTest::newRow("new row, a name") << true << QStringLiteral("Medical_Name") << QVariant(QStringLiteral("李")) << true;
        // An empty string counts the same as the null the new row started with, so a box entered
        // and left empty is no change.
        QTest::newRow("new row, emptied text") << true << QStringLiteral("Medical_Name") << QVariant(QString()) << false;
        QTest::newRow("new row, the default again") << true << QStringLiteral("Medical_sex") << QVariant(QStringLiteral("男")) << false;
        QTest::newRow("new row, another sex") << true << QStringLiteral("Medical_sex") << QVariant(QStringLiteral("女")) << true;
        QTest::newRow("edit, nothing typed") << false << QString() << none << false;
        QTest::newRow("edit, the same name") << false << QStringLiteral("Medical_Name") << QVariant(QStringLiteral("张伟")) << false;
        QTest::newRow("edit, another name") << false << QStringLiteral("Medical_Name") << QVariant(QStringLiteral("张伟伟")) << true;
        // Clearing is a change here because the row held 张伟, unlike the emptied box on a new row,
        // which held nothing.
        QTest::newRow("edit, name cleared") << false << QStringLiteral("Medical_Name") << none << true;
        QTest::newRow("edit, an age") << false << QStringLiteral("Medical_Age") << QVariant(40) << true;
    }
    void modifiedOnlyWhenAValueChanged()
    {
        QFETCH(bool, adding);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, modified);
        TestEnv env;
        // Only the name is given, so sex and age are null when editing begins; the step below that
        // puts values back relies on it.
        addDoctor(env.db, QStringLiteral("张伟"));
        RecordSet rs(env.context());
        rs.setSql(QStringLiteral("SELECT * FROM Oral_Medical"));
        rs.setTable(QStringLiteral("Oral_Medical"));
        rs.addOnNewRecord([](RecordSet &r) { r.setValue(QStringLiteral("Medical_sex"), QStringLiteral("男")); });
        rs.open();
        QVERIFY(!rs.isModified()); // browsing
        QVERIFY(adding ? rs.append() : rs.edit());
        QVERIFY(!rs.isModified());
        if (!field.isEmpty())
            QVERIFY(rs.setValue(field, value));
        QCOMPARE(rs.isModified(), modified);
        // Typed, then put back as it was: no change left.
        if (!field.isEmpty() && modified) {
            // All three fields are put back whichever one was changed; the untouched ones just get
            // their starting value again, which is no change. For a new row the name goes to null
            // and sex to 男, for an edit the name to 张伟 and sex to null.
            rs.setValue(QStringLiteral("Medical_Name"), adding ? QVariant() : QVariant(QStringLiteral("张伟")));
            rs.setValue(QStringLiteral("Medical_sex"), adding ? QVariant(QStringLiteral("男")) : QVariant());
            rs.setValue(QStringLiteral("Medical_Age"), QVariant());
            QVERIFY(!rs.isModified());
        }
        rs.cancel();
        QVERIFY(!rs.isModified());
    }

    void checksRefuseAndChangeNothing()
    {
        TestEnv env;
        const qint64 id = addDoctor(env.db, QStringLiteral("王芳"));
        RecordSet rs(env.context());
        rs.setTable(QStringLiteral("Oral_Medical"));
        rs.setSql(QStringLiteral("SELECT * FROM Oral_Medical"));
        // The hooks capture these by reference, so the test can switch a refusal off between two
        // calls without adding new hooks.
        bool allowEdit = false, allowPost = false, allowDelete = false;
        QStringList order;
        rs.addBeforeEdit([&](RecordSet &) { order << QStringLiteral("edit"); return allowEdit; });
        rs.addBeforePost([&](RecordSet &) { order << QStringLiteral("post1"); return allowPost; });
        rs.addBeforePost([&](RecordSet &) { order << QStringLiteral("post2"); return true; });
        rs.addBeforeDelete([&](RecordSet &) { return allowDelete; });
        rs.addOnNewRecord([](RecordSet &r) { r.setValue(QStringLiteral("Medical_sex"), QStringLiteral("女")); });
        rs.open();

        QVERIFY(!rs.edit());
        QCOMPARE(rs.state(), RecordSet::State::Browse);
        allowEdit = true;
        QVERIFY(rs.edit());
        rs.setValue(QStringLiteral("Medical_Name"), QStringLiteral("改名"));
        QVERIFY(!rs.post()); // the first check refuses; the second never runs
        // The edit hook ran twice, once refusing and once agreeing; of the post hooks only the
        // first ran. Hooks are asked in the order they were added, up to the first false.
        QCOMPARE(order, (QStringList{QStringLiteral("edit"), QStringLiteral("edit"), QStringLiteral("post1")}));
        QCOMPARE(rs.state(), RecordSet::State::Edit);
        rs.cancel();
        QCOMPARE(rs.value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("王芳"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Medical_Name FROM Oral_Medical WHERE ID=?"), {id}).toString(),
                 QStringLiteral("王芳"));

        // The grid cannot leave a row that is being edited.
        QVERIFY(rs.append());
        QCOMPARE(rs.value(QStringLiteral("Medical_sex")).toString(), QStringLiteral("女"));
        // Moving away would leave the unsaved row behind, so the call answers false until post or
        // cancel ends the edit.
        QVERIFY(!rs.setCurrentRow(0));
        rs.cancel();
        // Cancelling an append takes the new row out again: back from two rows to one.
        QCOMPARE(rs.rowCount(), 1);

        QVERIFY(!rs.deleteCurrent());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical")).toInt(), 1);
        allowDelete = true;
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rs.rowCount(), 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical")).toInt(), 0);
    }

    void storeRefusalKeepsTheRowBeingEdited()
    {
        TestEnv env;
        RecordSet rs(env.context());
        rs.setTable(QStringLiteral("Oral_Medical"));
        rs.setSql(QStringLiteral("SELECT * FROM Oral_Medical"));
        rs.open();
        QVERIFY(rs.append());
        rs.setValue(QStringLiteral("Medical_Name"), QString(21, u'长')); // 20 characters at most
        // The refusal comes from the store, so it arrives as an exception and not as the false a
        // hook gives.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.post());
        QCOMPARE(rs.state(), RecordSet::State::Insert);
        // The text is neither cut nor lost, so the user can shorten it and post the same row
        // again.
        QCOMPARE(rs.value(QStringLiteral("Medical_Name")).toString(), QString(21, u'长'));
        rs.setValue(QStringLiteral("Medical_Name"), QStringLiteral("赵强"));
        QVERIFY(rs.post());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical")).toInt(), 1);
    }

    void refreshKeepsTheCurrentRow()
    {
        TestEnv env;
        for (const char *n : {"甲", "乙", "丙"})
            addDoctor(env.db, QString::fromUtf8(n));
        RecordSet rs(env.context());
        rs.setSql(QStringLiteral("SELECT ID, Medical_Name FROM Oral_Medical ORDER BY ID"));
        rs.open();
        QVERIFY(rs.locate(QStringLiteral("Medical_Name"), QStringLiteral("乙")));
        // Removes the row before the current one behind the set's back. 乙 moves from index 1 to 0,
        // so a refresh that kept only the index would land on 丙.
        env.db.exec(QStringLiteral("DELETE FROM Oral_Medical WHERE Medical_Name=?"), {QStringLiteral("甲")});
        QSignalSpy reset(&rs, &RecordSet::reset);
        rs.refresh();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(rs.rowCount(), 2);
        QCOMPARE(rs.value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("乙"));
    }

    // One row read again after a change, without the rest: changed, new and
    // deleted rows, with and without a row filter, and while rows still come.
    void reloadsOneRow()
    {
        TestEnv env;
        // The condition gives a second way out of the list besides deletion: a row renamed to 不列出
        // still exists, but the statement no longer returns it.
        const QString sql = QStringLiteral("SELECT ID, Medical_Name FROM Oral_Medical WHERE Medical_Name <> ? ORDER BY ID");
        const QVariantList hidden{QStringLiteral("不列出")};
        QList<qint64> ids;
        for (const char *n : {"甲", "乙", "丙", "丁"})
            ids << addDoctor(env.db, QString::fromUtf8(n));
        RecordSet rs(env.context());
        rs.setSql(sql, hidden);
        rs.open();
        auto names = [&rs] {
            QStringList out;
            for (int r = 0; r < rs.rowCount(); ++r)
                out << rs.value(r, QStringLiteral("Medical_Name")).toString();
            return out.join(u',');
        };
        auto rename = [&env](qint64 id, const QString &name) {
            env.db.exec(QStringLiteral("UPDATE Oral_Medical SET Medical_Name=? WHERE ID=?"), {name, id});
        };
        QVERIFY(rs.setCurrentRow(2)); // 丙

        rename(ids[1], QStringLiteral("乙二"));
        QSignalSpy reset(&rs, &RecordSet::reset);
        // The result is the index of the row in the set, here 1 as before, since the new name does
        // not change the ID order.
        QCOMPARE(rs.reloadRow(QStringLiteral("id"), ids[1]), 1);
        QCOMPARE(names(), QStringLiteral("甲,乙二,丙,丁"));
        const qint64 added = addDoctor(env.db, QStringLiteral("戊"));
        QCOMPARE(rs.reloadRow(QStringLiteral("ID"), added), 4);
        // Deleted, or no longer given by the statement: the row leaves, the current row stays on 丙.
        env.db.exec(QStringLiteral("DELETE FROM Oral_Medical WHERE ID=?"), {ids[0]});
        QCOMPARE(rs.reloadRow(QStringLiteral("ID"), ids[0]), -1);
        // With 甲 gone, 丙 slides from index 2 to 1; the set has to move its current index along to
        // stay on the same record.
        QCOMPARE(rs.value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("丙"));
        rename(ids[3], hidden.first().toString());
        QCOMPARE(rs.reloadRow(QStringLiteral("ID"), ids[3]), -1);
        QCOMPARE(names(), QStringLiteral("乙二,丙,戊"));
        QCOMPARE(rs.value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("丙"));
        QCOMPARE(rs.reloadRow(QStringLiteral("ID"), 999999), -1); // never there: nothing changes
        // None of these calls sent a reset, so a view is not made to rebuild everything for one
        // row.
        QCOMPARE(reset.count(), 0);

        // A row filter in force: rows not shown change and leave without showing.
        QVERIFY(rs.setRowFilter({2})); // 戊
        rename(ids[2], QStringLiteral("丙二"));
        // -1 has a second meaning here: the row was read again, but the filter does not show it.
        QCOMPARE(rs.reloadRow(QStringLiteral("ID"), ids[2]), -1);
        env.db.exec(QStringLiteral("DELETE FROM Oral_Medical WHERE ID=?"), {ids[1]});
        QCOMPARE(rs.reloadRow(QStringLiteral("ID"), ids[1]), -1);
        // The filter was set as index 2. With 乙二 gone, 戊 is at loaded index 1, and the filter had
        // to follow it.
        QCOMPARE(names(), QStringLiteral("戊"));
        const qint64 another = addDoctor(env.db, QStringLiteral("己"));
        QCOMPARE(rs.reloadRow(QStringLiteral("ID"), another), -1);
        QCOMPARE(rs.loadedRowCount(), 3);
        QVERIFY(rs.clearRowFilter());
        QCOMPARE(names(), QStringLiteral("丙二,戊,己"));

        // Rows still coming are read as the set opened: the changed row is not
        // taken twice, nor its old values after the new.
        Database::Transaction tx(env.db);
        // With the three rows listed so far this makes 3003; 丁, renamed to 不列出, is not among them.
        for (int i = 0; i < 3000; ++i)
            addDoctor(env.db, QStringLiteral("医生%1").arg(i));
        tx.commit();
        rs.setReadInBackground(true);
        rs.open();
        QSqlQuery q = env.db.query(QStringLiteral("SELECT MAX(ID) FROM Oral_Medical"));
        QVERIFY(q.next());
        const qint64 lastId = q.value(0).toLongLong();
        // Changed after open, so the running read may still deliver the old name.
        rename(lastId, QStringLiteral("最后一位"));
        const int at = rs.reloadRow(QStringLiteral("ID"), lastId);
        rs.finishReading(); // whether the row had come yet or not
        // A row taken twice would make 3004. The last of 3003 rows is at index 3002, and it must
        // carry the new name even if the background read brought the old one later.
        QCOMPARE(rs.rowCount(), 3003);
        QCOMPARE(at, 3002);
        QCOMPARE(rs.value(at, QStringLiteral("Medical_Name")).toString(), QStringLiteral("最后一位"));
    }

    void lookupAndComputedFields()
    {
        TestEnv env;
        const qint64 doc = addDoctor(env.db, QStringLiteral("周杰"));
        // 3 × 120.5 = 361.5 is the amount expected below; Process_PatientPrice plays no part in
        // it.
        addOrder(env.db, {{QStringLiteral("Process_Medical"), doc},
                          {QStringLiteral("Process_Count"), 3},
                          {QStringLiteral("Process_Price"), 120.5},
                          {QStringLiteral("Process_PatientPrice"), 300.0}});
        addOrder(env.db, {{QStringLiteral("Process_Medical"), 999}});
        RecordSet rs(env.context());
        rs.setSql(QStringLiteral("SELECT * FROM Oral_Process ORDER BY ID"));
        // Takes Process_Medical of a row, finds the Oral_Medical row whose ID equals it and shows
        // that row's Medical_Name. Like the computed field, it is added before open.
        rs.addLookupField(QStringLiteral("医生"), QStringLiteral("Process_Medical"), QStringLiteral("Oral_Medical"),
                          QStringLiteral("ID"), QStringLiteral("Medical_Name"));
        // The function gets the set and a row index and must read with that index, since the row
        // asked for need not be the current one.
        rs.addComputedField(QStringLiteral("成本金额"), ColumnType::Double, [](const RecordSet &r, int row) {
            return r.value(row, QStringLiteral("Process_Count")).toDouble() * r.value(row, QStringLiteral("Process_Price")).toDouble();
        });
        rs.open();
        QCOMPARE(rs.value(0, QStringLiteral("医生")).toString(), QStringLiteral("周杰"));
        QVERIFY(rs.value(1, QStringLiteral("医生")).isNull()); // a doctor that no longer exists: empty
        QCOMPARE(rs.value(0, QStringLiteral("成本金额")).toDouble(), 361.5);
        QCOMPARE(rs.field(rs.fieldIndex(QStringLiteral("医生"))).kind, FieldDef::Kind::Lookup);
    }

    void memoryTableKeepsRowsWithoutAStore()
    {
        // MakeMemTable returns a bare pointer, taken over here by the unique_ptr. The set is open
        // at once, with no statement and no call of open.
        std::unique_ptr<RecordSet> t(MakeMemTable({MemField(QStringLiteral("name"), ColumnType::Text, QStringLiteral("名称")),
                                                   MemField(QStringLiteral("price"), ColumnType::Double),
                                                   MemField(QStringLiteral("day"), ColumnType::DateTime)}));
        QVERIFY(t->isOpen());
        QVERIFY(t->append());
        t->setValue(QStringLiteral("NAME"), QStringLiteral("洗牙"));
        t->setValue(QStringLiteral("price"), QStringLiteral("12.5")); // typed text becomes a number
        t->setValue(QStringLiteral("day"), QDate(2024, 3, 5));
        QVERIFY(t->post());
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->value(0, QStringLiteral("price")).toDouble(), 12.5);
        QCOMPARE(t->value(0, QStringLiteral("day")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(t->field(0).label, QStringLiteral("名称"));
        QVERIFY(t->deleteCurrent());
        QCOMPARE(t->rowCount(), 0);
    }

    void listingShowsTextAndNumbersOnly()
    {
        TestEnv env;
        addDoctor(env.db, QStringLiteral("张伟"), {{QStringLiteral("Medical_sex"), QStringLiteral("男")},
                                               {QStringLiteral("Medical_Age"), 41},
                                               {QStringLiteral("Medical_Birthday"), QDate(1983, 5, 17)},
                                               {QStringLiteral("Medical_Tel"), QStringLiteral("13800000000")},
                                               {QStringLiteral("MODIFYMAN"), SpaceString(10)}});
        RecordSet rs(env.context());
        rs.setSql(QStringLiteral("SELECT * FROM Oral_Medical"));
        rs.open();
        // The birthday has a value but is a date, and the ID is a number, yet neither is listed;
        // MODIFYMAN holds ten blanks and is left out too. Fields without a value, such as the
        // address, give no line.
        QCOMPARE(RecordListing(rs, 0), QStringLiteral("确定删除这笔数据吗?\n\r\n\r"
                                                      "医生姓名 [ 张伟 ]\n\r"
                                                      "性别 [ 男 ]\n\r"
                                                      "年龄 [ 41 ]\n\r"
                                                      "联系电话 [ 13800000000 ]\n\r"));
    }
};

CLINIC_TEST(RecordSetTest)
#include "RecordSetTest.moc"
