/*
 * Exercises the base of the single-record windows, mostly through TestItemEdit on the
 * Oral_ChargeItem table. A window is opened from a mode string, driven by keys, clicks or direct
 * calls, and then compared with its record set and with the row in the database. Questions take
 * their answers from env.prompter, which must be filled before the action that asks. Two tests at
 * the end stand apart: one ties FieldBinder to controls over an in-memory table, the other checks
 * the shape, resizing and closing of a frameless window.
 */
#include "support/TestMain.h"
#include "TestWindows.h"

#include "access/Authority.h"
#include "common/TextRoutines.h"
#include "framework/FieldBinder.h"
#include "framework/TFormNoarMal.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTextEdit>
#include <QTextDocumentFragment>
#include "framework/DateBox.h"
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace WindowDriver;

// The record window base: modes, buttons and keys, rights, audit columns,
// delete asked twice, and the question before unsaved work is left.
class EditWindowTest : public QObject {
    Q_OBJECT

    static qint64 addItem(TestEnv &env, const QString &name = QStringLiteral("洗牙"))
    {
        // Goes into the table without passing through a window, and returns the ID that the mode
        // strings and stored() need.
        return env.db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), name},
                                                                    {QStringLiteral("Charge_Price"), 100.0},
                                                                    {QStringLiteral("Charge_Unit"), QStringLiteral("次")}});
    }

    // Shown without waiting for activation: modesAndButtons keeps two record windows
    // open and drives the second by keys (openRecord's wait breaks its F12 close; to be looked into).
    static std::unique_ptr<TestItemEdit> open(TestEnv &env, const QString &mode)
    {
        // The mode string joins action, table and row ID, as in Edit-Oral_ChargeItem-7, with none
        // in place of the ID when adding. The result is null if the user may not run the window at
        // all, hence the check before showing it.
        auto *w = TfmDataEdit::CreateWithMode<TestItemEdit>(env.context(), nullptr, mode);
        if (w) {
            w->show();
            w->activateWindow();
        }
        // There is no parent widget, so the caller's pointer is the only owner; a refused window
        // comes back as an empty pointer.
        return std::unique_ptr<TestItemEdit>(w);
    }

    static QString stored(TestEnv &env, qint64 id, const char *column)
    {
        // A column name cannot be a bound parameter in SQL, so it is put into the text and has to
        // be a plain column name; the ID is bound.
        return env.db.scalar(QStringLiteral("SELECT %1 FROM Oral_ChargeItem WHERE ID=?").arg(QString::fromLatin1(column)), {id})
            .toString();
    }

private slots:
    // The second window starts on the row the first one shows, then saves, cancels and adds by key
    // while the first stays open.
    void modesAndButtons()
    {
        TestEnv env;
        const qint64 id = addItem(env);
        auto browse = open(env, QStringLiteral("Browse-Oral_ChargeItem-%1").arg(id));
        QVERIFY(browse);
        QCOMPARE(browse->ADOQueryMaster->state(), RecordSet::State::Browse);
        QCOMPARE(browse->name->text(), QStringLiteral("洗牙"));
        QVERIFY(browse->name->isReadOnly());
        // A combo box has no read-only mode as a line edit has, so it is disabled instead.
        QVERIFY(!browse->unit->isEnabled());
        QVERIFY(browse->sbAdd->isEnabled() && browse->sbEdit->isEnabled() && browse->sbDel->isEnabled());
        QVERIFY(!browse->sbSave->isEnabled() && !browse->sbCancel->isEnabled());
        QCOMPARE(browse->sbSave->text(), QStringLiteral("保存 &S"));

        auto edit = open(env, QStringLiteral("Edit-Oral_ChargeItem-%1").arg(id));
        QCOMPARE(edit->ADOQueryMaster->state(), RecordSet::State::Edit);
        QVERIFY(!edit->name->isReadOnly());
        QVERIFY(!edit->sbAdd->isEnabled() && edit->sbSave->isEnabled() && edit->sbCancel->isEnabled());
        edit->name->setFocus();
        // The text is added after what the box holds: 洗牙 and 机 give 洗牙机.
        typeText(edit->name, QStringLiteral("机"));
        // Sent to the name box and not to the window, since the function keys have to work while a
        // field has the focus.
        QTest::keyClick(edit->name, Qt::Key_F5);
        QCOMPARE(stored(env, id, "Charge_Name"), QStringLiteral("洗牙机"));
        // One key press must give exactly one save.
        QCOMPARE(edit->saves, 1);
        QCOMPARE(edit->ADOQueryMaster->state(), RecordSet::State::Browse);

        // F4 edit, F10 cancel, F3 add, F12 close.
        QTest::keyClick(edit->name, Qt::Key_F4);
        QCOMPARE(edit->ADOQueryMaster->state(), RecordSet::State::Edit);
        QTest::keyClicks(edit->name, QStringLiteral("X"));
        QTest::keyClick(edit->name, Qt::Key_F10);
        QCOMPARE(edit->name->text(), QStringLiteral("洗牙机"));
        QTest::keyClick(edit->name, Qt::Key_F3);
        QCOMPARE(edit->ADOQueryMaster->state(), RecordSet::State::Insert);
        QCOMPARE(edit->name->text(), QString());
        QTest::keyClick(edit->name, Qt::Key_F5); // refused by the window's own check
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有填写项目信息!"));
        QCOMPARE(edit->ADOQueryMaster->state(), RecordSet::State::Insert);
        typeText(edit->name, QStringLiteral("补牙"));
        edit->price->setFocus();
        QTest::keyClicks(edit->price, QStringLiteral("12.5"));
        QTest::keyClick(edit->price, Qt::Key_F5);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT Charge_Price FROM Oral_ChargeItem WHERE Charge_Name=?"), {QStringLiteral("补牙")})
                     .toDouble(),
                 12.5);
        // F11 reads the window's rows again, the added one included.
        QTest::keyClick(edit->name, Qt::Key_F11);
        // The two rows are 洗牙机, which the window was opened on, and 补牙, added since.
        QCOMPARE(edit->ADOQueryMaster->rowCount(), 2);
        // Reading again leaves 补牙 the current row, as it was before F11.
        QCOMPARE(edit->name->text(), QStringLiteral("补牙"));
        QTest::keyClick(edit->name, Qt::Key_F12);
        QVERIFY(!edit->isVisible());
    }

    void enterAndControlArrowsMoveTheFocus()
    {
        TestEnv env;
        auto w = open(env, QStringLiteral("Add-Oral_ChargeItem-none"));
        w->name->setFocus();
        // Focus arrives only once the window has been activated, which takes a few turns of the
        // event loop, so this waits instead of checking once.
        QTRY_VERIFY(w->name->hasFocus());
        QTest::keyClick(w->name, Qt::Key_Return);
        QVERIFY(w->price->hasFocus());
        QTest::keyClick(w->price, Qt::Key_Down, Qt::ControlModifier);
        // An editable combo box may hand the focus to the line edit inside it; either one counts.
        QVERIFY(w->unit->hasFocus() || w->unit->lineEdit()->hasFocus());
        // Sent to whichever widget has the focus, because that may be the inner line edit and not
        // the combo box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
        QVERIFY(w->price->hasFocus());
    }

    void rightsGuardTheRecord()
    {
        TestEnv env;
        const qint64 id = addItem(env);
        // The second, third and fourth flags are False, and adding, editing and deleting are each
        // refused below. The first is True, so the window still opens.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("收费项目"), QStringLiteral("True|False|False|False|True|True|True")}});
        // Add mode without the Append right: the message and an empty window.
        auto add = open(env, QStringLiteral("Add-Oral_ChargeItem-none"));
        QVERIFY(add);
        QCOMPARE(env.prompter.texts_(), QStringList{TfmDataEdit::kNoAppend});
        QCOMPARE(add->ADOQueryMaster->rowCount(), 0);
        QVERIFY(add->name->isReadOnly());
        QVERIFY(!add->sbSave->isEnabled());

        env.prompter.clear();
        // Edit mode without the right still shows the record, but in Browse state after the
        // message.
        auto edit = open(env, QStringLiteral("Edit-Oral_ChargeItem-%1").arg(id));
        QCOMPARE(env.prompter.texts_(), QStringList{TfmDataEdit::kNoEdit});
        QCOMPARE(edit->ADOQueryMaster->state(), RecordSet::State::Browse);
        QVERIFY(!edit->editClicked());
        env.prompter.clear();
        // A single Ok is enough: the right is checked after the first question, and the refusal
        // takes the place of the second.
        env.prompter.buttons << PromptButton::Ok;
        QVERIFY(!edit->deleteClicked());
        QCOMPARE(env.prompter.texts_(), (QStringList{TfmDataEdit::kAskDelete, TfmDataEdit::kNoDelete}));
        QCOMPARE(stored(env, id, "Charge_Name"), QStringLiteral("洗牙"));

        env.prompter.clear();
        // With the first flag False no window is made at all, and open() returns null. The flags
        // are in capitals here, so the reading of them must not depend on case.
        env.loginAsUser(QStringLiteral("访客"), {{QStringLiteral("收费项目"), QStringLiteral("FALSE|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE")}});
        QVERIFY(!open(env, QStringLiteral("Edit-Oral_ChargeItem-%1").arg(id)));
        QCOMPARE(env.prompter.texts_(), QStringList{kNoRunRightMessage});
    }

    void auditColumnsFromLoginAndClock()
    {
        TestEnv env;
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("收费项目"), QStringLiteral("True|True|True|True|True|True|True")}});
        auto w = open(env, QStringLiteral("Add-Oral_ChargeItem-none"));
        typeText(w->name, QStringLiteral("洗牙"));
        QVERIFY(w->saveClicked());
        const qint64 id = w->ADOQueryMaster->currentId();
        QCOMPARE(stored(env, id, "CREATEMAN"), QStringLiteral("前台"));
        QCOMPARE(stored(env, id, "COMPANYID"), env.context().login.CurrentCompanyID);
        // In a row that was never modified, MODIFYMAN holds SpaceString(10) and not null, while
        // the date and time of modification are null.
        QCOMPARE(stored(env, id, "MODIFYMAN"), SpaceString(10));
        QVERIFY(env.db.scalar(QStringLiteral("SELECT MODIFYDATE FROM Oral_ChargeItem WHERE ID=?"), {id}).isNull());
        QVERIFY(env.db.scalar(QStringLiteral("SELECT MODIFYTIME FROM Oral_ChargeItem WHERE ID=?"), {id}).isNull());

        // The test's clock is set by hand, so the times expected after the second save are exact.
        env.clock.set(QDateTime(QDate(2024, 4, 1), QTime(9, 5, 0)));
        QVERIFY(w->editClicked());
        typeText(w->name, QStringLiteral("机"));
        QVERIFY(w->saveClicked());
        QCOMPARE(stored(env, id, "MODIFYMAN"), QStringLiteral("前台"));
        // The raw value is converted first, so the comparison does not depend on the form in which
        // the database hands it back. MODIFYDATE keeps the day at midnight; MODIFYTIME, checked
        // next, keeps day and time together, 9:05 on the same day.
        QCOMPARE(RecordSet::convert(env.db.scalar(QStringLiteral("SELECT MODIFYDATE FROM Oral_ChargeItem WHERE ID=?"), {id}),
                                    ColumnType::DateTime)
                     .toDateTime(),
                 QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        QCOMPARE(RecordSet::convert(env.db.scalar(QStringLiteral("SELECT MODIFYTIME FROM Oral_ChargeItem WHERE ID=?"), {id}),
                                    ColumnType::DateTime)
                     .toDateTime(),
                 QDateTime(QDate(2024, 4, 1), QTime(9, 5, 0)));
    }

    void deleteIsAskedTwice()
    {
        TestEnv env;
        const qint64 id = addItem(env);
        auto w = open(env, QStringLiteral("Browse-Oral_ChargeItem-%1").arg(id));
        // Ok to the first question and Cancel to the second: both must be asked, and the row must
        // survive.
        env.prompter.buttons << PromptButton::Ok << PromptButton::Cancel;
        QVERIFY(!w->deleteClicked());
        QCOMPARE(env.prompter.log.size(), 2);
        QCOMPARE(env.prompter.log.at(0).text, TfmDataEdit::kAskDelete);
        QCOMPARE(env.prompter.log.at(0).title, QStringLiteral("删除提示"));
        // Only the start is compared, since the list of fields may go on after the name.
        QVERIFY(env.prompter.log.at(1).text.startsWith(QStringLiteral("确定删除这笔数据吗?\n\r\n\r收费项目名称 [ 洗牙 ]")));
        QCOMPARE(env.prompter.log.at(1).title, QStringLiteral("删除提醒"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 1);

        env.prompter.clear();
        env.prompter.buttons << PromptButton::Ok << PromptButton::Ok;
        QVERIFY(w->deleteClicked());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 0);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 0);
        // With its only row deleted the window has nothing left to delete, so the button goes off.
        QVERIFY(!w->sbDel->isEnabled());
    }

    void leavingUnsavedWorkIsAsked()
    {
        TestEnv env;
        auto w = open(env, QStringLiteral("Add-Oral_ChargeItem-none"));
        typeText(w->name, QStringLiteral("洗牙"));
        env.prompter.buttons << PromptButton::Cancel;
        // close() returns false when the window turns the close event down, which is what Cancel
        // leads to.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(env.prompter.log.last().text, QStringLiteral("尚有数据未储存，您确定要离开吗？"));
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("操作提示"));
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
        // Escape asks the same.
        env.prompter.buttons << PromptButton::Cancel;
        QTest::keyClick(w->name, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        // One question from close() and one from Escape.
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::AskOKCancel), 2);

        env.prompter.buttons << PromptButton::Ok;
        // The window is still used on the next line, so closing may only hide it and must not
        // delete it.
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        // Ok leaves without saving: the new row never reached the table.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 0);

        // Nothing pending: no question.
        const qint64 id = addItem(env);
        auto b = open(env, QStringLiteral("Browse-Oral_ChargeItem-%1").arg(id));
        env.prompter.clear();
        QVERIFY(b->close());
        QVERIFY(env.prompter.log.isEmpty());
    }

    // A record opened and closed again, or typed in and put back, leaves without
    // a question: only a changed value is unsaved work.
    void leavingUntouchedRecordsIsNotAsked_data()
    {
        // Two modes, each with nothing typed and with text typed and erased again.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed"); // typed, then erased
        QTest::newRow("new, nothing typed") << QStringLiteral("Add") << QString();
        QTest::newRow("new, typed and erased") << QStringLiteral("Add") << QStringLiteral("ab");
        QTest::newRow("edit, nothing typed") << QStringLiteral("Edit") << QString();
        QTest::newRow("edit, typed and erased") << QStringLiteral("Edit") << QStringLiteral("ab");
    }
    void leavingUntouchedRecordsIsNotAsked()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        TestEnv env;
        const qint64 id = addItem(env);
        auto w = open(env, mode == u"Add" ? QStringLiteral("Add-Oral_ChargeItem-none")
                                          : QStringLiteral("Edit-Oral_ChargeItem-%1").arg(id));
        // Without this check the test could pass for the wrong reason, since a window in Browse
        // state has nothing unsaved to ask about.
        QVERIFY(w->ADOQueryMaster->isEditing());
        w->name->setFocus();
        // Puts the cursor at the end with nothing selected, so the backspaces take away just what
        // was typed: 洗牙ab goes back to 洗牙.
        w->name->end(false);
        QTest::keyClicks(w->name, typed);
        // One backspace for each typed character, and none when nothing was typed.
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(w->name, Qt::Key_Backspace);
        QVERIFY(w->close());
        QVERIFY(env.prompter.log.isEmpty());
        QCOMPARE(env.prompter.unanswered, 0);
        // Still only the row from addItem: the new record opened in Add mode was not stored.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_ChargeItem")).toInt(), 1);
        QCOMPARE(stored(env, id, "Charge_Name"), QStringLiteral("洗牙"));
    }

    void storeErrorsAreShownAndTheRowKept()
    {
        TestEnv env;
        auto w = open(env, QStringLiteral("Add-Oral_ChargeItem-none"));
        w->ADOQueryMaster->setValue(QStringLiteral("Charge_Unit"), QString(11, u'件')); // 10 characters at most
        // The name is filled in so that the window's own check passes and the refusal comes from
        // the store, over the unit of 11 characters.
        w->ADOQueryMaster->setValue(QStringLiteral("Charge_Name"), QStringLiteral("洗牙"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.log.size(), 1);
        QCOMPARE(env.prompter.log.at(0).kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
        QCOMPARE(w->name->text(), QStringLiteral("洗牙"));
    }

    void bindingLimitsAndEmptiesFields()
    {
        TestEnv env;
        auto w = open(env, QStringLiteral("Add-Oral_ChargeItem-none"));
        // Binding gives the box the length limit of its field, so longer text cannot be typed.
        QCOMPARE(w->name->maxLength(), 50);
        QTest::keyClicks(w->name, QStringLiteral("a"));
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("Charge_Name")).toString(), QStringLiteral("a"));
        QTest::keyClick(w->name, Qt::Key_Backspace);
        QVERIFY(w->ADOQueryMaster->value(QStringLiteral("Charge_Name")).isNull()); // an empty box is no value
        // Text typed into the combo box reaches the field as it stands, without being picked from
        // the list.
        w->unit->setEditText(QStringLiteral("颗"));
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("Charge_Unit")).toString(), QStringLiteral("颗"));
        QVERIFY(w->price->validator());
    }

    void binderFollowsTheRowAndItsState()
    {
        // An in-memory table stands in for the database, so the binder is tested without a window
        // or a login. The pointer returned is owned here.
        std::unique_ptr<RecordSet> rs(MakeMemTable({MemField(QStringLiteral("notes"), ColumnType::Memo),
                                                    MemField(QStringLiteral("paid"), ColumnType::Bool),
                                                    MemField(QStringLiteral("amount"), ColumnType::Double),
                                                    MemField(QStringLiteral("day"), ColumnType::DateTime)}));
        // Declared before its child controls on purpose: locals are destroyed in reverse order, so
        // each control leaves its parent before the parent goes and is not deleted twice.
        QWidget host;
        QTextEdit rich(&host);
        QCheckBox paid(&host);
        QDoubleSpinBox amount(&host);
        amount.setMaximum(1e6);
        DateBox day(&host);
        // Declared last, so it is destroyed first, while the record set and the controls it refers
        // to still exist.
        FieldBinder b(rs.get());
        // The field is named notes; the binder has to find it whatever the case.
        b.bind(&rich, QStringLiteral("NOTES"));
        b.bind(&paid, QStringLiteral("paid"));
        b.bind(&amount, QStringLiteral("amount"));
        b.bind(&day, QStringLiteral("day"));
        // With no row being edited nothing may be changed. The check box has no read-only mode and
        // is disabled instead.
        QVERIFY(rich.isReadOnly() && !paid.isEnabled() && amount.isReadOnly() && day.isReadOnly());

        QVERIFY(rs->append());
        QVERIFY(!rich.isReadOnly() && paid.isEnabled());
        QVERIFY(!day.nullableDate().isValid()); // a new row has no date: the box is empty
        rich.setHtml(QStringLiteral("<p><b>龋齿</b> 46</p>"));
        paid.setChecked(true);
        amount.setValue(12.34);
        day.setDate(QDate(2024, 3, 5));
        // The editor writes its own HTML around the text, so the stored string is not compared
        // whole: it has to be rich text, keep the bold weight and give the same plain text.
        const QString html = rs->value(QStringLiteral("notes")).toString();
        QVERIFY(Qt::mightBeRichText(html) && html.contains(QStringLiteral("font-weight")));
        QCOMPARE(QTextDocumentFragment::fromHtml(html).toPlainText(), QStringLiteral("龋齿 46"));
        QCOMPARE(rs->value(QStringLiteral("paid")).toBool(), true);
        QCOMPARE(rs->value(QStringLiteral("amount")).toDouble(), 12.34);
        // A date picked without a time is stored as midnight of that day.
        QCOMPARE(rs->value(QStringLiteral("day")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QVERIFY(rs->post());
        QVERIFY(rich.isReadOnly());

        QVERIFY(rs->edit());
        paid.setChecked(false);
        amount.setValue(1);
        rs->cancel(); // the controls show the stored row again
        QVERIFY(paid.isChecked());
        QCOMPARE(amount.value(), 12.34);
        // The controls empty for the new row, and cancelling it brings back the posted one.
        QVERIFY(rs->append());
        QCOMPARE(rich.toPlainText(), QString());
        rs->cancel();
        QCOMPARE(rich.toPlainText(), QStringLiteral("龋齿 46"));
    }

    void borderlessWindowBase()
    {
        TestEnv env;
        // Made without a parent, so the unique_ptr two lines down takes ownership. The window is
        // still used after F12 closes it, so closing must not delete it.
        auto *w = TfmBase::create<TFormNoarMal>(env.context(), nullptr);
        QVERIFY(w);
        std::unique_ptr<TFormNoarMal> keep(w);
        w->setWindowTitle(QStringLiteral("选择性信息维护"));
        w->resize(400, 300);
        w->show();
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->rlbCaption->text(), QStringLiteral("选择性信息维护"));
        QVERIFY(!w->mask().isEmpty());
        // The pixel just below the top left corner lies outside the mask, while the middle of the
        // 400 by 300 window, checked next, lies inside.
        QVERIFY(!w->mask().contains(QPoint(0, 1))); // the corners are cut round
        QVERIFY(w->mask().contains(QPoint(200, 150)));
        // Dragging the bottom-right corner makes it larger.
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(398, 298));
        // Built by hand so that it carries the left button as held, which makes the move a drag.
        // The press was 2 pixels in from the right and bottom edges; moving from 398,298 to
        // 438,338 adds 40 each way, so 400 by 300 becomes 440 by 340.
        QMouseEvent move(QEvent::MouseMove, QPointF(438, 338), w->mapToGlobal(QPointF(438, 338)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(438, 338));
        QCOMPARE(w->size(), QSize(440, 340));
        QTest::keyClick(w, Qt::Key_F12);
        QVERIFY(!w->isVisible());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it, or its
// meta-object code would be missing when linking.
CLINIC_TEST(EditWindowTest)
#include "EditWindowTest.moc"
