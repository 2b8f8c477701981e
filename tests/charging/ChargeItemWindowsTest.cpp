/*
 * Drives the charge item editor with simulated typing and clicks, and checks which stored item
 * names its hint panel offers. Each test fills a TestEnv of its own through addItem, opens the
 * editor with a text naming mode, table and row, types into the name box and reads the offered
 * names through hinted. One test takes a new item from typing through saving to the next item; the
 * other changes a stored item.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "charging/TfmSFxmEdit.h"
#include "framework/AmountEdit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace WindowDriver;

// The charge item editor's list of similar names while a name is typed.
class ChargeItemWindowsTest : public QObject {
    Q_OBJECT

    static qint64 addItem(TestEnv &env, const QString &name, double price)
    {
        return env.db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), name},
                                                                    {QStringLiteral("Charge_Price"), price},
                                                                    {QStringLiteral("Charge_Unit"), QStringLiteral("颗")}});
    }

    // Reads the rows of the query behind the panel, not what is drawn, so callers check the
    // panel's visibility separately.
    static QStringList hinted(const TfmSFxmEdit &w)
    {
        QStringList out;
        for (int r = 0; r < w.qyHint->rowCount(); ++r)
            out << w.qyHint->value(r, QStringLiteral("Charge_Name")).toString();
        return out;
    }

private slots:
    void similarNamesAreListedWhileTyping()
    {
        TestEnv env;
        addItem(env, QStringLiteral("根管治疗"), 300);
        addItem(env, QStringLiteral("根管再治疗"), 450);
        addItem(env, QStringLiteral("洁牙 50%"), 80);
        auto w = openRecord<TfmSFxmEdit>(env, QStringLiteral("Add-Oral_ChargeItem-none"));
        QVERIFY(!w->pnlHint->isVisible());
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lblHint"))->text(), QStringLiteral("  如果你录入的已经存在请停止添加并退出"));

        typeText(w->edtName, QStringLiteral("根管"));
        QVERIFY(w->pnlHint->isVisible());
        // The item stored second is expected first, so a list in insertion order would fail here.
        QCOMPARE(hinted(*w), (QStringList{QStringLiteral("根管再治疗"), QStringLiteral("根管治疗")}));
        typeText(w->edtName, QStringLiteral("x"));
        QVERIFY(!w->pnlHint->isVisible()); // nothing similar any more

        // % and _ are only characters in what is typed.
        w->edtName->selectAll();
        QTest::keyClick(w->edtName, Qt::Key_Delete);
        typeText(w->edtName, QStringLiteral("0%"));
        QCOMPARE(hinted(*w), QStringList{QStringLiteral("洁牙 50%")});
        typeText(w->edtName, QStringLiteral("_"));
        // As a wildcard pattern, 0%_ would still match 洁牙 50%, whose 0 has one more character
        // after it; a hidden panel therefore proves a literal comparison.
        QVERIFY(!w->pnlHint->isVisible());
        // Back to 0%, which brings the panel up again so that the close button has something to
        // close.
        QTest::keyClick(w->edtName, Qt::Key_Backspace);
        QVERIFY(w->pnlHint->isVisible());
        w->findChild<QToolButton *>(QStringLiteral("btnHintClose"))->click();
        QVERIFY(!w->pnlHint->isVisible());

        // The hint does not block a new name; the saved row hides it and F3 starts the next item.
        typeText(w->edtName, QStringLiteral("x"));
        w->edtPrice->setFocus();
        typeText(w->edtPrice, QStringLiteral("120.5"));
        QVERIFY(w->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("数据已经成功保存!")});
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));
        QCOMPARE(env.db.scalar(QStringLiteral("select Charge_Price from Oral_ChargeItem where Charge_Name=?"),
                               {QStringLiteral("0%x")}).toDouble(), 120.5);
        typeText(w->edtName, QStringLiteral("根")); // read-only after the save: no search
        QVERIFY(!w->pnlHint->isVisible());
        // The key goes to whichever widget holds the focus after the save, as it would for a user.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
        QCOMPARE(QApplication::focusWidget(), w->edtName);
    }

    void anItemBeingChangedIsNoHintOfItself()
    {
        TestEnv env;
        const qint64 id = addItem(env, QStringLiteral("根管治疗"), 300);
        addItem(env, QStringLiteral("根管再治疗"), 450);
        auto w = openRecord<TfmSFxmEdit>(env, QStringLiteral("Edit-Oral_ChargeItem-%1").arg(id));
        w->edtName->setFocus();
        w->edtName->end(false);
        QTest::keyClick(w->edtName, Qt::Key_Backspace);
        QTest::keyClick(w->edtName, Qt::Key_Backspace);
        // Two characters removed from 根管治疗 leave 根管, which both stored names contain; the row
        // being edited is left out by its id.
        QCOMPARE(hinted(*w), QStringList{QStringLiteral("根管再治疗")});
        // Leaving the editor's row hides the hint.
        QVERIFY(w->saveClicked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QVERIFY(!w->pnlHint->isVisible());
    }
};

CLINIC_TEST(ChargeItemWindowsTest)
#include "ChargeItemWindowsTest.moc"
