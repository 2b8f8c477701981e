#include "support/TestMain.h"
#include "TestWindows.h"

#include "framework/GridExporter.h"

#include <QTest>

using namespace WindowDriver;

// A list whose reading an error stops part-way: the window says that the list is
// incomplete, and printing and export refuse it until it has been read again whole.
class BrowseReadErrorTest : public QObject {
    Q_OBJECT

    static inline const QString kRefused = QStringLiteral("列表没有读全,不能打印或导出。请刷新后再试!");

    // The user was told once; export and print refuse; read again whole, the
    // list may be exported (the save dialog is then cancelled).
    static void checkToldAndRefused(TestEnv &env, TestItemList &w, const QString &listSql)
    {
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Error), 1);
        QVERIFY2(env.prompter.last().startsWith(QStringLiteral("读取数据时出错,列表不完整")), qPrintable(env.prompter.last()));
        env.prompter.clear();
        w.nImportExcel->trigger();
        w.printClicked();
        QCOMPARE(env.prompter.texts_(), (QStringList{kRefused, kRefused}));
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::SaveFile), 0);

        w.ADOQueryMaster->setSql(listSql);
        w.ADOQueryMaster->open();
        w.ADOQueryMaster->finishReading();
        env.prompter.clear();
        w.nImportExcel->trigger();
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::SaveFile), 1);
        QCOMPARE(env.prompter.last(), GridExporter::kNoFileName);
    }

private slots:
    void readFailingPartWay()
    {
        TestEnv env;
        env.db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), QStringLiteral("洗牙")}});
        auto w = openWindow<TestItemList>(env);
        QVERIFY(w);
        RecordSet *rs = w->ADOQueryMaster;
        const QString listSql = rs->sql();
        // Far more rows than the first batch, and the last one fails on either
        // engine: the smallest 64-bit integer has no positive to take.
        const int count = 200000;
        rs->setSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "SELECT i AS ID, 'x' AS Charge_Name, abs(CASE WHEN i = %1 THEN -9223372036854775807 - 1 "
                                  "ELSE i END) AS Charge_Price, 'x' AS Charge_Unit FROM n")
                       .arg(count));
        env.prompter.clear();
        rs->open();
        QTRY_VERIFY_WITH_TIMEOUT(!rs->isReading(), 60000);
        QVERIFY(rs->rowCount() > 0 && rs->rowCount() < count);
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Error), 1);
        checkToldAndRefused(env, *w, listSql);
    }

    // The window's side alone, on any engine: the reader reports the error it met.
    void readerReportsAnError()
    {
        TestEnv env;
        env.db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), QStringLiteral("洗牙")}});
        auto w = openWindow<TestItemList>(env);
        QVERIFY(w);
        env.prompter.clear();
        emit w->ADOQueryMaster->readingFinished(QStringLiteral("disk I/O error"));
        checkToldAndRefused(env, *w, w->ADOQueryMaster->sql());
    }
};

CLINIC_TEST(BrowseReadErrorTest)
#include "BrowseReadErrorTest.moc"
