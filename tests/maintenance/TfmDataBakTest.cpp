/*
 * Drives the backup window through backup, restore and compact, with the environment's scripted
 * prompter taking the place of the file dialogs and message boxes. A test queues the path a dialog
 * is to return before it starts the action, then reads the prompter's log to see what was asked
 * and reported, and checks files and rows on the side. In the tests that restore, endProgram is
 * swapped for a counter first, so a successful restore is counted instead of ending the test run.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"
#include "support/Builders.h"

#include "maintenance/DataBackup.h"
#include "maintenance/TfmDataBak.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The tests of this class all build their TestEnv from these options, so none of them runs without
// forceSqlite.
TestEnv::Options sqlite()
{
    TestEnv::Options o;
    o.forceSqlite = true;
    return o;
}

// The row count tells which state of the database is live: a doctor added after a backup must be
// gone once that backup is restored.
int doctorCount(Database &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Medical")).toInt();
}

} // namespace

// The slots run one after another and build their own environment and window, so none depends on
// what another left behind. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class TfmDataBakTest : public QObject {
    Q_OBJECT
private slots:
    void showsAdviceAndButtons()
    {
        TestEnv env(sqlite());
        TfmDataBak w(env.context());
        QCOMPARE(w.windowTitle(), QStringLiteral("数据备份"));
        QCOMPARE(w.btnBackup->text(), QStringLiteral("备份数据"));
        QCOMPARE(w.btnRestore->text(), QStringLiteral("恢复数据"));
        QCOMPARE(w.btnCompact->text(), QStringLiteral("修复压缩"));
        QVERIFY(w.memo->isReadOnly());
        QVERIFY(w.memo->toPlainText().startsWith(QStringLiteral("备份建议: \n   这里建议大家每天做一次备份。")));
        // Twelve pieces mean eleven line breaks; an added or lost trailing newline would change
        // the count too.
        QCOMPARE(w.memo->toPlainText().split(u'\n').size(), 12);
    }

    void backupAddsTheExtensionAndReports()
    {
        TestEnv env(sqlite());
        TfmDataBak w(env.context());
        w.show();
        env.prompter.files.enqueue(env.path(QStringLiteral("2024-03-05data")));
        QTest::mouseClick(w.btnBackup, Qt::LeftButton);
        // The first log entry is the save dialog and the last one the report, which fixes their
        // order.
        QCOMPARE(env.prompter.log.first().kind, ScriptedPrompter::Kind::SaveFile);
        QCOMPARE(env.prompter.last(), QStringLiteral("        备份成功!         "));
        QVERIFY(QFile::exists(env.path(QStringLiteral("2024-03-05data.BAK"))));
        // A file of the right name is not enough: its content has to pass the backup check as
        // well.
        QVERIFY(DataBackup(env.db).checkBackupFile(env.path(QStringLiteral("2024-03-05data.BAK"))).ok);

        // Cancelling the file dialog does nothing.
        env.prompter.clear();
        // An empty path is how the script plays a cancelled dialog. One log entry afterwards means
        // the dialog itself was logged and no message followed it.
        env.prompter.files.enqueue(QString());
        QTest::mouseClick(w.btnBackup, Qt::LeftButton);
        QCOMPARE(env.prompter.log.size(), 1);

        // A folder that cannot be written is reported, not claimed as done.
        env.prompter.clear();
        env.prompter.files.enqueue(env.path(QStringLiteral("no/such/folder/x.BAK")));
        QTest::mouseClick(w.btnBackup, Qt::LeftButton);
        QVERIFY(env.prompter.last().startsWith(QStringLiteral("      备份失败，请重试!    ")));
    }

    void dialogsStartInBasedataOnADatedName()
    {
        TestEnv env(sqlite()); // the clock says 2024-03-05
        TfmDataBak w(env.context());
        int ended = 0;
        w.endProgram = [&] { ++ended; };
        // The expected name follows the environment's clock, so the result does not depend on the
        // day the test runs.
        const QString dated = env.path(QStringLiteral("basedata/zrdata-2024-03-05.BAK"));

        // No backup of today yet: the restore dialog opens on the folder.
        env.prompter.files.enqueue(QString());
        w.restoreData();
        QCOMPARE(env.prompter.log.last().kind, ScriptedPrompter::Kind::OpenFile);
        // The logged dir is the path the dialog opens on: a plain folder here, a full file name
        // once there is something to offer.
        QCOMPARE(env.prompter.log.last().dir, env.path(QStringLiteral("basedata")));

        env.prompter.clear();
        env.prompter.files.enqueue(dated); // the name offered, taken as it is
        w.backupData();
        QCOMPARE(env.prompter.log.first().kind, ScriptedPrompter::Kind::SaveFile);
        QCOMPARE(env.prompter.log.first().dir, dated);
        QCOMPARE(env.prompter.last(), QStringLiteral("        备份成功!         "));
        QVERIFY(QFile::exists(dated));

        // Today's backup is offered to restore.
        env.prompter.clear();
        env.prompter.files.enqueue(QString());
        w.restoreData();
        // The same call as the first restore, with a different start path, because the dated file
        // now exists.
        QCOMPARE(env.prompter.log.last().dir, dated);
        QCOMPARE(ended, 0);
    }

    void restoreOfAFileThatIsNotADatabaseIsRefused()
    {
        TestEnv env(sqlite());
        addDoctor(env.db, QStringLiteral("王医生"));
        const QString junk = env.path(QStringLiteral("photo.BAK"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The extension fits but the bytes lack the header an SQLite file begins with, so the
        // refusal has to come from the content.
        f.write(QByteArray(50000, '\x42'));
        f.close();
        TfmDataBak w(env.context());
        int ended = 0;
        w.endProgram = [&] { ++ended; };
        env.prompter.files.enqueue(junk);
        w.restoreData();
        QVERIFY(env.prompter.last().startsWith(QStringLiteral("   恢复失败,请重试!   ")));
        QCOMPARE(ended, 0);
        // A refused restore must leave the connection open and the one doctor in place.
        QVERIFY(env.db.isOpen());
        QCOMPARE(doctorCount(env.db), 1);
    }

    void restoreBringsTheBackupBackAndEndsTheProgram()
    {
        TestEnv env(sqlite());
        addDoctor(env.db, QStringLiteral("王医生"));
        TfmDataBak w(env.context());
        int ended = 0;
        w.endProgram = [&] { ++ended; };
        env.prompter.files.enqueue(env.path(QStringLiteral("monday")));
        w.backupData();
        // There are now two doctors while the backup holds one. A restore that did nothing would
        // leave 2, so the 1 checked below proves the old state came back.
        addDoctor(env.db, QStringLiteral("李医生"));
        env.prompter.clear();
        // Typed without its extension, as the dialog allows.
        env.prompter.files.enqueue(env.path(QStringLiteral("monday")));
        w.restoreData();
        QVERIFY2(env.prompter.last().startsWith(QStringLiteral("   成功恢复数据!请重新运本软件!   ")),
                 qPrintable(env.prompter.last()));
        QCOMPARE(ended, 1);
        QCOMPARE(doctorCount(env.db), 1);
        // What was there before the restore is kept beside the database.
        const QStringList kept = QDir(env.path(QStringLiteral("basedata")))
                                     .entryList({QStringLiteral("恢复前自动备份-20240305-103000.BAK")});
        // The stamp in the name is the environment's clock, 2024-03-05 10:30:00, so the filter can
        // match one exact file.
        QCOMPARE(kept.size(), 1);
    }

    void compactReports()
    {
        TestEnv env(sqlite());
        addDoctor(env.db, QStringLiteral("王医生"));
        TfmDataBak w(env.context());
        w.show();
        QTest::mouseClick(w.btnCompact, Qt::LeftButton);
        // The whole list of texts is compared, so a second message of whatever kind would fail the
        // test.
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("    数据已经成功修复压缩!       ")});
        QCOMPARE(doctorCount(env.db), 1);
        // The window has to accept input again after compacting.
        QVERIFY(w.isEnabled());
    }
};

CLINIC_TEST(TfmDataBakTest)
#include "TfmDataBakTest.moc"
