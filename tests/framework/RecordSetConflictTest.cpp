/*
 * Plays out a save conflict between two RecordSets on the same stored row. One set works through
 * the context of TestEnv, the other through a Workstation. The tests queue the button to press
 * before calling post, then check three places: the prompts logged, the state and values of the
 * set, and the row read straight from the store. A save is refused when the row was changed or
 * deleted after editing began, and post then returns false whichever button is chosen.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/Builders.h"

#include "framework/RecordSet.h"

#include <QTest>

// Two workstations on one record: the later save is never written over the
// earlier one unasked. Each workstation has its own connection, login, clock
// and prompter.
class RecordSetConflictTest : public QObject {
    Q_OBJECT

    struct Workstation {
        Database db;
        // This time shows up in kChangedByOther: the conflict message tells when the other side
        // saved, by that side's clock.
        FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(11, 45, 10))};
        ScriptedPrompter prompter;
        std::unique_ptr<AppContext> ctx;

        Workstation(TestEnv &env, const QString &user)
        {
            // qFatal ends the run at once; a failed QVERIFY would only return from the constructor
            // and let the test go on without a connection.
            QString error;
            if (!db.open(env.db.options(), &error))
                qFatal("second connection: %s", qPrintable(error));
            ctx.reset(new AppContext{db, env.folder, env.context().login, clock, prompter});
            ctx->login.CurrentUserName = user;
        }
        ~Workstation()
        {
            // The context goes first, while the connection it was built on is still open.
            ctx.reset();
            db.close();
        }
    };

    // Gives back an opened set standing on its first row, so a test can call edit at once.
    static std::unique_ptr<RecordSet> doctors(AppContext &ctx, const QString &sql = QStringLiteral("SELECT * FROM Oral_Medical"))
    {
        auto rs = std::make_unique<RecordSet>(ctx);
        rs->setTable(QStringLiteral("Oral_Medical"));
        rs->setSql(sql);
        rs->open();
        return rs;
    }
    // Reads past both sets, so it shows what was really written and not what a set holds. The
    // column name is put into the text because a placeholder can stand only for a value; the ID is
    // bound.
    static QVariant stored(TestEnv &env, const char *column, qint64 id)
    {
        return env.db.scalar(QStringLiteral("SELECT %1 FROM Oral_Medical WHERE ID = ?").arg(QLatin1StringView(column)), {id});
    }

    static inline const QString kChangedByOther = QStringLiteral(
        "该记录已被 前台 于 2024-03-05 11:45:10 修改,您的修改没有保存。\n\n"
        "确定:重新读取该记录,并列出您输入的内容以便复制\n"
        "取消:返回,您输入的内容仍在屏幕上");

private slots:
    void laterSaveIsStoppedAndTheUserChooses()
    {
        TestEnv env;
        const qint64 id = addDoctor(env.db, QStringLiteral("张伟"));
        Workstation front(env, QStringLiteral("前台"));
        auto mine = doctors(env.context());
        auto theirs = doctors(*front.ctx);

        // Both begin; the other workstation saves first.
        QVERIFY(mine->edit());
        // The two sides change different columns, telephone here and name there, and it still
        // counts as a conflict: the check is on the row, not on the column.
        QVERIFY(mine->setValue(QStringLiteral("Medical_Tel"), QStringLiteral("13800001111")));
        QVERIFY(theirs->edit());
        QVERIFY(theirs->setValue(QStringLiteral("Medical_Name"), QStringLiteral("张卫")));
        QVERIFY(theirs->post());
        QVERIFY(front.prompter.log.isEmpty());

        // Cancel: nothing written, the typing stays in the edit.
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        QVERIFY(!mine->post());
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(env.prompter.log.first().title, QStringLiteral("保存冲突"));
        QCOMPARE(env.prompter.last(), kChangedByOther);
        QCOMPARE(mine->state(), RecordSet::State::Edit);
        QCOMPARE(mine->value(QStringLiteral("Medical_Tel")).toString(), QStringLiteral("13800001111"));
        QCOMPARE(stored(env, "Medical_Name", id).toString(), QStringLiteral("张卫"));
        QVERIFY(stored(env, "Medical_Tel", id).isNull());

        // Reload: the stored row comes in and the typing is listed to copy from.
        env.prompter.clear();
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(!mine->post());
        QCOMPARE(env.prompter.log.size(), 2);
        QCOMPARE(env.prompter.log.at(0).text, kChangedByOther);
        // Only the changed field is listed, under its label; the name was changed by the other
        // side and is not the user's typing.
        QCOMPARE(env.prompter.log.at(1).text,
                 QStringLiteral("您输入的内容如下(没有保存,可按 Ctrl+C 复制):\n\r\n\r联系电话 [ 13800001111 ]\n\r"));
        // The set stays in Edit after the reload, so the user can type again without a new call of
        // edit, and the next post starts from the row just read.
        QCOMPARE(mine->state(), RecordSet::State::Edit);
        QCOMPARE(mine->value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("张卫"));
        QVERIFY(mine->value(QStringLiteral("Medical_Tel")).isNull());
        QVERIFY(stored(env, "Medical_Tel", id).isNull());

        // Typed again on the fresh row, the save goes through and keeps the other's change.
        env.prompter.clear();
        QVERIFY(mine->setValue(QStringLiteral("Medical_Tel"), QStringLiteral("13800001111")));
        QVERIFY(mine->post());
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(stored(env, "Medical_Name", id).toString(), QStringLiteral("张卫"));
        QCOMPARE(stored(env, "Medical_Tel", id).toString(), QStringLiteral("13800001111"));
        // Two saves went through, the other side's and this one, and the two refused posts added
        // nothing, so the count is 2. The set must hold the new number as well, or the next edit
        // would start from an old one and collide with the user's own save.
        QCOMPARE(stored(env, "RowVersion", id).toLongLong(), 2);
        QCOMPARE(mine->value(QStringLiteral("RowVersion")).toLongLong(), 2);

        // One's own saves one after another never collide.
        for (const char *tel : {"1", "2"}) {
            QVERIFY(mine->edit());
            QVERIFY(mine->setValue(QStringLiteral("Medical_Tel"), QString::fromLatin1(tel)));
            QVERIFY(mine->post());
        }
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(stored(env, "RowVersion", id).toLongLong(), 4);
        // The version is no field a user sees.
        QVERIFY(!RecordListing(*mine, 0).contains(QStringLiteral("RowVersion"), Qt::CaseInsensitive));
    }

    void rowDeletedElsewhere()
    {
        TestEnv env;
        const qint64 id = addDoctor(env.db, QStringLiteral("张伟"));
        addDoctor(env.db, QStringLiteral("李娜"));
        Workstation front(env, QStringLiteral("前台"));
        auto mine = doctors(env.context(), QStringLiteral("SELECT * FROM Oral_Medical ORDER BY ID"));
        auto theirs = doctors(*front.ctx, QStringLiteral("SELECT * FROM Oral_Medical ORDER BY ID"));
        QVERIFY(mine->edit());
        QVERIFY(mine->setValue(QStringLiteral("Medical_Title"), QStringLiteral("主治医师")));
        // Both sets are ordered by ID and stand on 张伟, so this removes the very row being edited
        // on the other side.
        QVERIFY(theirs->deleteCurrent());

        const QString text = QStringLiteral("该记录已被其他用户删除,您的修改没有保存。\n\n"
                                            "确定:移去该记录,并列出您输入的内容以便复制\n"
                                            "取消:返回,您输入的内容仍在屏幕上");
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        QVERIFY(!mine->post());
        QCOMPARE(env.prompter.last(), text);
        QCOMPARE(mine->state(), RecordSet::State::Edit);
        QCOMPARE(mine->value(QStringLiteral("Medical_Title")).toString(), QStringLiteral("主治医师"));

        env.prompter.clear();
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(!mine->post());
        QCOMPARE(env.prompter.log.size(), 2);
        QCOMPARE(env.prompter.log.at(1).text,
                 QStringLiteral("您输入的内容如下(没有保存,可按 Ctrl+C 复制):\n\r\n\r职称 [ 主治医师 ]\n\r"));
        // With its row gone there is nothing left to edit: the set falls back to Browse, drops the
        // row from its list and stands on 李娜.
        QCOMPARE(mine->state(), RecordSet::State::Browse);
        QCOMPARE(mine->rowCount(), 1);
        QCOMPARE(mine->value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("李娜"));
        // Nothing came back to life.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical WHERE ID = ?"), {id}).toInt(), 0);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical")).toInt(), 1);
    }

    void listWithoutTheVersionColumnReadsItWhenEditingBegins()
    {
        TestEnv env;
        const qint64 id = addDoctor(env.db, QStringLiteral("张伟"));
        Workstation front(env, QStringLiteral("前台"));
        auto mine = doctors(env.context(), QStringLiteral("SELECT ID, Medical_Name, Medical_Tel FROM Oral_Medical"));

        // A change before the edit begins is simply what the edit starts from.
        front.db.updateRow(QStringLiteral("Oral_Medical"), id, {{QStringLiteral("Medical_Address"), QStringLiteral("北京")}});
        QVERIFY(mine->edit());
        QVERIFY(mine->setValue(QStringLiteral("Medical_Tel"), QStringLiteral("010-1")));
        // Goes through although the row changed after the list was opened: what counts is the row
        // at the moment of edit, not at open.
        QVERIFY(mine->post());
        QVERIFY(env.prompter.log.isEmpty());

        // One made during the edit is caught.
        QVERIFY(mine->edit());
        QVERIFY(mine->setValue(QStringLiteral("Medical_Tel"), QStringLiteral("010-2")));
        // Written straight to the table and not through a RecordSet, so the test gives the audit
        // columns itself; the message takes its name and time from them.
        front.db.updateRow(QStringLiteral("Oral_Medical"), id,
                           {{QStringLiteral("Medical_Tel"), QStringLiteral("010-9")},
                            {QStringLiteral("MODIFYMAN"), QStringLiteral("前台")},
                            {QStringLiteral("MODIFYTIME"), QDateTime(QDate(2024, 3, 5), QTime(11, 45, 10))}});
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        QVERIFY(!mine->post());
        QCOMPARE(env.prompter.last(), kChangedByOther);
        QCOMPARE(stored(env, "Medical_Tel", id).toString(), QStringLiteral("010-9"));
        // The list does not select the address, and the save above left that column alone: 北京 from
        // the first change is still there.
        QCOMPARE(stored(env, "Medical_Address", id).toString(), QStringLiteral("北京"));
    }
};

CLINIC_TEST(RecordSetConflictTest)
#include "RecordSetConflictTest.moc"
