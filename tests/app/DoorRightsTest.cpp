#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "support/Builders.h"

#include "app/Commands.h"
#include "app/TfmMain.h"
#include "charging/Tfmhz_cwwlUniot.h"
#include "maintenance/DataBackup.h"
#include "maintenance/TfmDataBak.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace WindowDriver;

namespace {

const QString kRefusal = QStringLiteral("您没有运行该模块的权限,请联系管理员!");
const QString kAdministrator = QStringLiteral("管理员");

// The administrator, or a new user "前台" with rights given as "程序=Run|Append|...".
void logIn(TestEnv &env, const QString &who, const QStringList &rights)
{
    if (who == kAdministrator)
        return env.loginAsAdministrator();
    QList<QPair<QString, QString>> rows;
    for (const QString &r : rights)
        rows.append({r.section(u'=', 0, 0), r.section(u'=', 1)});
    env.loginAsUser(who, rows);
}

int doctorCount(Database &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical")).toInt();
}

} // namespace

// The doors a user without the right must find closed, however he comes: a
// backup holds every password hash and a restore brings back any rights the
// file holds; the patient statement shows any patient's bills.
class DoorRightsTest : public QObject {
    Q_OBJECT
private slots:
    void backupAndRestore_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("allowed");
        const QString onlyRun = QStringLiteral("True|False|False|False|False|False|False");
        QTest::newRow("administrator without rows") << kAdministrator << QStringList() << true;
        QTest::newRow("user holding 数据备份") << "前台" << QStringList{"数据备份=" + onlyRun} << true;
        QTest::newRow("user holding only 查看 on 患者信息") << "前台" << QStringList{"患者信息=" + onlyRun} << false;
        QTest::newRow("user whose 数据备份 row denies running")
            << "前台" << QStringList{"数据备份=False|True|True|True|True|True|True"} << false;
    }
    // Through the menu item, which stays enabled for everyone: the window
    // refuses before any file is asked for, and the store stays as it was.
    void backupAndRestore()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, rights);
        QFETCH(bool, allowed);
        TestEnv env(TestEnv::Options{.forceSqlite = true});
        logIn(env, who, rights);
        addDoctor(env.db, QStringLiteral("王医生"));
        // A copy someone made earlier, which a restore would bring back.
        const QString earlier = env.path(QStringLiteral("earlier.BAK"));
        QVERIFY(DataBackup(env.db).backup(earlier).ok);
        addDoctor(env.db, QStringLiteral("李医生"));
        const Opener menuItem = Commands::standard().opener(QStringLiteral("数据备份"));
        QVERIFY(menuItem);

        // A refused window is never shown: nothing is waited for then.
        const QString copy = env.path(QStringLiteral("copy.BAK"));
        int opened = 0;
        if (allowed)
            whenModal<TfmDataBak>([&](TfmDataBak *w) {
                ++opened;
                env.prompter.files.enqueue(copy);
                w->backupData();
                w->reject();
            });
        menuItem(env.context(), nullptr);
        if (allowed)
            whenModal<TfmDataBak>([&](TfmDataBak *w) {
                ++opened;
                w->endProgram = [] {};
                env.prompter.files.enqueue(earlier);
                w->restoreData();
                w->reject();
            });
        menuItem(env.context(), nullptr);

        QCOMPARE(opened, allowed ? 2 : 0);
        QCOMPARE(QFile::exists(copy), allowed);
        QCOMPARE(doctorCount(env.db), allowed ? 1 : 2);
        if (!allowed) {
            QCOMPARE(env.prompter.texts_(), (QStringList{kRefusal, kRefusal}));
            QCOMPARE(env.prompter.log.first().kind, ScriptedPrompter::Kind::Warn);
        }
    }

    // Closing the program offers a backup only to a user who may make one.
    void closeQuestion_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("asked");
        QTest::newRow("administrator") << kAdministrator << QStringList() << true;
        QTest::newRow("user holding 数据备份")
            << "前台" << QStringList{"数据备份=True|False|False|False|False|False|False"} << true;
        QTest::newRow("user without it")
            << "前台" << QStringList{"患者信息=True|False|False|False|False|False|False"} << false;
    }
    void closeQuestion()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, rights);
        QFETCH(bool, asked);
        TestEnv env;
        logIn(env, who, rights);
        TfmMain w(env.context());
        w.show();
        env.prompter.clear();
        QSignalSpy closed(&w, &TfmMain::closed);
        if (asked)
            env.prompter.buttons.enqueue(PromptButton::No);
        QVERIFY(w.close());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::AskYesNoCancel), asked ? 1 : 0);
        QCOMPARE(env.prompter.log.size(), asked ? 1 : 0);
        QCOMPARE(env.prompter.unanswered, 0);
    }

    // "患者个人收费信息详查" reads any patient's bills: it needs the right of the
    // line query 收费信息查询, and prints only with its print right.
    void patientStatement_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("prints");
        const QString all = QStringLiteral("True|True|True|True|True|True|True");
        QTest::newRow("administrator without rows") << kAdministrator << QStringList() << true << true;
        QTest::newRow("user holding 收费信息查询")
            << "前台" << QStringList{"收费信息查询=True|False|False|False|True|False|False"} << true << true;
        QTest::newRow("user holding 收费信息查询 without printing")
            << "前台" << QStringList{"收费信息查询=True|True|True|True|False|True|True"} << true << false;
        QTest::newRow("user holding the other charge windows only")
            << "前台" << QStringList{"主明细方式收费查询=" + all, "患者收费=" + all, "简明收费=" + all} << false << false;
        QTest::newRow("user without rows") << "前台" << QStringList() << false << false;
    }
    void patientStatement()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, rights);
        QFETCH(bool, opens);
        QFETCH(bool, prints);
        TestEnv env;
        logIn(env, who, rights);
        auto w = openWindow<Tfmhz_cwwlUniot>(env);
        QCOMPARE(bool(w), opens);
        if (!opens) {
            QCOMPARE(env.prompter.texts_(), QStringList{kRefusal});
            return;
        }
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(w->CanPrint, prints);
        if (!prints) {
            w->print();
            QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("您没有打印数据的权限,请联系管理员!")});
        }
    }
};

CLINIC_TEST(DoorRightsTest)
#include "DoorRightsTest.moc"
