/*
 * Exercises PhrasePanel, which shows a tree of categories from JB_Type and, for the selected one,
 * lists of phrases from copy_info. A chosen phrase goes into whatever edit box the target function
 * returns. The tests cover filling and clearing the lists, pasting, the demo data behind the
 * revisit window's pages, and the edit link with and without the right to use it. The panel reads
 * the tree on reload(), so that call comes after the categories are written and before one is
 * selected.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "app/DemoClinic.h"
#include "notation/PhrasePanel.h"
#include "notation/TrmJB_typeNew.h"
#include "revisits/TfmFuZheng.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

using namespace WindowDriver;

// The stock-phrase panel the note windows share.
class PhrasePanelTest : public QObject {
    Q_OBJECT

    static qint64 category(TestEnv &env, qint64 parent, const QString &name)
    {
        // A parent of 0 makes a top category. The returned ID serves as the parent of further
        // categories and as the tid of their phrases.
        return env.db.insertRow(QStringLiteral("JB_Type"), {{QStringLiteral("TypeParentID"), parent}, {QStringLiteral("TypeName"), name}});
    }

private slots:
    void treeListsAndPasting()
    {
        TestEnv env;
        const qint64 top = category(env, 0, QStringLiteral("牙体病"));
        const qint64 first = category(env, top, QStringLiteral("龋病"));
        const qint64 second = category(env, top, QStringLiteral("牙髓炎"));
        // One row holds the phrases of a category, with one column per list and one phrase per
        // line. The first value mixes both kinds of line end and closes with blank lines, yet must
        // give exactly two phrases. The last column belongs to neither exam page.
        env.db.insertRow(QStringLiteral("copy_info"),
                         {{QStringLiteral("tid"), second},
                          {QStringLiteral("检查_部位"), QStringLiteral("上颌\r\n下颌\n\n")},
                          {QStringLiteral("治疗_药物"), QStringLiteral("氢氧化钙")},
                          {QStringLiteral("医嘱内容"), QStringLiteral("不在这两页上")}});

        QWidget host;
        auto *note = new QTextEdit(&host);
        note->setPlainText(QStringLiteral("检查:"));
        // setPlainText leaves the caret at the start, where a pasted phrase would land before the
        // existing text.
        note->moveCursor(QTextCursor::End);
        PhrasePanel panel(env.context(), PhrasePanel::examPages(), &host);
        panel.setTarget([note] { return note; });
        panel.reload();

        QCOMPARE(panel.title(), QStringLiteral("类别编辑"));
        QCOMPARE(panel.pcPhrases->count(), 2);
        QCOMPARE(panel.pcPhrases->tabText(0), QStringLiteral("检查项目"));
        QCOMPARE(panel.pcPhrases->tabText(1), QStringLiteral("治疗项目"));
        QCOMPARE(panel.lists.size(), 8);
        // Siblings in descending order of id.
        QTreeWidgetItem *t = panel.tvJB->topLevelItem(0);
        QCOMPARE(t->text(0), QStringLiteral("牙体病"));
        QCOMPARE(t->child(0)->text(0), QStringLiteral("牙髓炎"));
        QCOMPARE(t->child(1)->text(0), QStringLiteral("龋病"));

        panel.selectCategory(second);
        QCOMPARE(panel.lists.value(QStringLiteral("检查_部位"))->count(), 2);
        QCOMPARE(panel.lists.value(QStringLiteral("检查_部位"))->item(1)->text(), QStringLiteral("下颌"));
        QCOMPARE(panel.lists.value(QStringLiteral("治疗_药物"))->item(0)->text(), QStringLiteral("氢氧化钙"));
        // A category without phrases, and a top category, show none.
        panel.selectCategory(first);
        QCOMPARE(panel.lists.value(QStringLiteral("检查_部位"))->count(), 0);
        // A category with phrases is selected first so that the lists are full; only then does an
        // empty list show that the top category cleared them.
        panel.selectCategory(second);
        panel.selectCategory(top);
        QCOMPARE(panel.lists.value(QStringLiteral("检查_部位"))->count(), 0);

        // A double-click pastes at the caret and leaves the phrase on the clipboard.
        panel.selectCategory(second);
        // Other text goes on the clipboard first, so the check below can pass only if the
        // double-click replaced it.
        QApplication::clipboard()->setText(QStringLiteral("别的内容"));
        host.show();
        panel.popUp();
        QListWidget *list = panel.lists.value(QStringLiteral("检查_部位"));
        QVERIFY(doubleClick(list, list->model()->index(0, 0)));
        QCOMPARE(note->toPlainText(), QStringLiteral("检查:上颌"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("上颌"));

        // A box that is not being edited takes nothing; a plain line edit takes the phrase too.
        note->setReadOnly(true);
        QVERIFY(!panel.choosePhrase(QStringLiteral("下颌")));
        QCOMPARE(note->toPlainText(), QStringLiteral("检查:上颌"));
        auto *line = new QLineEdit(&host);
        panel.setTarget([line] { return line; });
        QVERIFY(panel.choosePhrase(QStringLiteral("下颌")));
        QCOMPARE(line->text(), QStringLiteral("下颌"));
    }

    // The demo clinic shows the feature working: every disease under its group
    // offers a few phrases in every list of the revisit window's panel.
    void demoClinicHasPhrasesInEveryList()
    {
        TestEnv env;
        DemoClinic::Options o;
        o.patients = 0;
        o.activity = false;
        // Even with no patients and no activity the generator must supply the categories and
        // phrases.
        DemoClinic::generate(env.db, o);
        QWidget host;
        auto *note = new QTextEdit(&host);
        PhrasePanel panel(env.context(), TfmFuZheng::phrasePages(), &host);
        panel.setTarget([note] { return note; });
        panel.reload();
        QCOMPARE(panel.lists.size(), 23);
        int diseases = 0;
        for (int t = 0; t < panel.tvJB->topLevelItemCount(); ++t) {
            QTreeWidgetItem *group = panel.tvJB->topLevelItem(t);
            // A group without children would skip the inner loop and pass with nothing checked.
            QVERIFY2(group->childCount() > 0, qPrintable(group->text(0)));
            for (int c = 0; c < group->childCount(); ++c, ++diseases) {
                // The tree items carry their category ID in the user role of column 0.
                panel.selectCategory(group->child(c)->data(0, Qt::UserRole).toLongLong());
                for (auto it = panel.lists.cbegin(); it != panel.lists.cend(); ++it)
                    QVERIFY2(it.value()->count() > 0, qPrintable(group->child(c)->text(0) + u' ' + it.key()));
            }
        }
        // Guards against an empty or nearly empty tree, for which the loops above would have
        // little or nothing to fail on.
        QVERIFY(diseases >= 5);
        QListWidget *advice = panel.lists.value(QStringLiteral("医嘱内容"));
        QVERIFY(panel.choosePhrase(advice->item(0)->text()));
        QCOMPARE(note->toPlainText(), advice->item(0)->text());
    }

    void editLinkChecksTheRightAndRereadsTheTree()
    {
        TestEnv env;
        category(env, 0, QStringLiteral("牙周病"));
        // Only the first of the seven flags is off, and that alone must be enough for the refusal
        // below.
        env.loginAsUser(QStringLiteral("张医生"), {{TrmJB_typeNew::kTitle, QStringLiteral("false|true|true|true|true|true|true")}});
        QWidget host;
        PhrasePanel panel(env.context(), PhrasePanel::examPages(), &host);
        panel.reload();
        QCOMPARE(panel.lblEdit->text().contains(QStringLiteral("添加/修改")), true);
        panel.editCategories();
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有运行该模块的权限,请联系管理员!"));

        // Allowed: the maintenance window opens; what it added is in the tree at once.
        env.loginAsAdministrator();
        // Set up before editCategories(), which does not return until the modal window is closed.
        // The handler adds a row behind the window's back and then cancels it, so the tree has to
        // be read again even when the window is rejected.
        whenModal<TrmJB_typeNew>([&](TrmJB_typeNew *w) {
            category(env, 0, QStringLiteral("黏膜病"));
            w->reject();
        });
        panel.editCategories();
        QCOMPARE(panel.tvJB->topLevelItemCount(), 2);
        // The new category has the higher ID and therefore stands first.
        QCOMPARE(panel.tvJB->topLevelItem(0)->text(0), QStringLiteral("黏膜病"));
    }
};

CLINIC_TEST(PhrasePanelTest)
#include "PhrasePanelTest.moc"
