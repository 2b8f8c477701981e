/*
 * Checks how the entries of a list are read, added, removed and refused. Both tests first truncate
 * config.ini in the environment's folder, so results depend on what the test itself puts there.
 * They then work through one PickLists object and compare its answers, and where the layout
 * matters also the raw bytes of the file.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"

#include "patients/PickLists.h"

#include <QFile>
#include <QTest>

// The pick lists of config.ini.
class PickListsTest : public QObject {
    Q_OBJECT

    static QByteArray file(TestEnv &env)
    {
        // A file that cannot be opened gives the same empty array as an empty file.
        QFile f(env.folder.configFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void entriesKeepTheirOrder()
    {
        TestEnv env;
        QFile f(env.folder.configFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An entry is the key and its value stays empty. In code point order the three Zy entries
        // would come out reversed, so a sorted reading fails here.
        f.write("[Zy]\n教师=\n工人=\n医生=\n[Mz]\n汉族=\n");
        f.close();
        const PickLists lists(env.folder);
        QCOMPARE(lists.entries(QStringLiteral("Zy")), (QStringList{"教师", "工人", "医生"}));
        QCOMPARE(lists.entries(QStringLiteral("GJ")), QStringList());

        // Blanks around the text are dropped: 学生 is stored and goes to the end of the list.
        QCOMPARE(lists.add(QStringLiteral("Zy"), QStringLiteral("  学生 ")), PickLists::AddResult::Added);
        QCOMPARE(lists.entries(QStringLiteral("Zy")), (QStringList{"教师", "工人", "医生", "学生"}));
        QVERIFY(lists.remove(QStringLiteral("Zy"), QStringLiteral("工人")));
        QCOMPARE(lists.entries(QStringLiteral("Zy")), (QStringList{"教师", "医生", "学生"}));
        // Other lists are left as they were.
        QCOMPARE(lists.entries(QStringLiteral("Mz")), QStringList{"汉族"});
        QVERIFY(file(env).contains("学生=\n"));

        // A list that did not exist starts with its first entry.
        QCOMPARE(lists.add(QStringLiteral("GJ"), QStringLiteral("中国")), PickLists::AddResult::Added);
        QCOMPARE(lists.entries(QStringLiteral("GJ")), QStringList{"中国"});
    }

    void refusedEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("empty") << "" << int(PickLists::AddResult::Empty);
        QTest::newRow("blanks") << "   " << int(PickLists::AddResult::Empty);
        QTest::newRow("already there") << "教师" << int(PickLists::AddResult::Exists);
        QTest::newRow("already there, blanks around") << " 教师 " << int(PickLists::AddResult::Exists);
        // Matches the VIP that the test body adds before it tries the row's text.
        QTest::newRow("letters in another case") << "vip" << int(PickLists::AddResult::Exists);
        // In an ini file this would read back as key a with value b, not as the entry a=b. The
        // next two would read back as a comment and a section header.
        QTest::newRow("equals sign") << "a=b" << int(PickLists::AddResult::Unusable);
        QTest::newRow("comment") << ";x" << int(PickLists::AddResult::Unusable);
        QTest::newRow("section") << "[x]" << int(PickLists::AddResult::Unusable);
    }
    void refusedEntries()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        TestEnv env;
        QFile f(env.folder.configFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); // the installed lists set aside
        f.close();
        const PickLists lists(env.folder);
        QCOMPARE(lists.add(QStringLiteral("Zy"), QStringLiteral("教师")), PickLists::AddResult::Added);
        QCOMPARE(lists.add(QStringLiteral("Zy"), QStringLiteral("VIP")), PickLists::AddResult::Added);
        const QByteArray before = file(env);
        QCOMPARE(int(lists.add(QStringLiteral("Zy"), text)), result);
        // A refusal must not rewrite the file, not even with equal content in another layout.
        QCOMPARE(file(env), before);
    }
};

CLINIC_TEST(PickListsTest)
#include "PickListsTest.moc"
