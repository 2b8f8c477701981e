/*
 * Takes the doctors' list, the record editor and the picker through their use at the desk: adding,
 * renaming, photos, searching by typing, picking, and the rights that close them. Doctors are put
 * into the table by addDoctor, the windows are driven by keys or through their record set, and
 * results are read from the window or with SQL. Windows that block their caller are handled by
 * whenModal, whose callback has to be set before the action that opens them and has to end the
 * window itself. Message boxes, file choices and their answers run through env.prompter.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "support/Builders.h"

#include "access/Authority.h"
#include "catalogues/TfmYSinfo.h"
#include "catalogues/TfmYsinfo_Edit.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace WindowDriver;

// The doctors' list and record windows.
class DoctorWindowsTest : public QObject {
    Q_OBJECT

    // The columns of a doctor these tests list by code.
    static QVariantMap coded(const QString &sp)
    {
        // The search tests depend on the spelling code, so it is given here and not left to the
        // editor, which fills it only when the name field is left.
        return {{QStringLiteral("Medical_sp"), sp}, {QStringLiteral("Medical_sex"), QStringLiteral("男")}};
    }

    // Reads by row number and so leaves the current record where it is; the order is that of the
    // list, which the comparisons check too.
    static QStringList names(const RecordSet *rs)
    {
        QStringList out;
        for (int r = 0; r < rs->rowCount(); ++r)
            out << rs->value(r, QStringLiteral("Medical_Name")).toString();
        return out;
    }

private slots:
    void newDoctorIsCheckedAndSaved()
    {
        TestEnv env;
        addDoctor(env.db, QStringLiteral("张伟"), coded(QStringLiteral("ZW")));
        // A new record has no ID yet, so the last part of the mode string is the word none.
        auto w = openRecord<TfmYsinfo_Edit>(env, QStringLiteral("Add-Oral_Medical-none"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医生信息"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{TfmYsinfo_Edit::kNoName});
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));

        // Two doctors cannot share a name.
        w->edtName->setFocus();
        typeText(w->edtName, QStringLiteral("张伟"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), TfmYsinfo_Edit::kDuplicate);
        // Still an insert after the refusal: the same window can go on to save the doctor under
        // another name.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);

        // Leaving the name fills the empty spelling code.
        QTest::keyClick(w->edtName, Qt::Key_Backspace);
        typeText(w->edtName, QStringLiteral("强"));
        QTest::keyClick(w->edtName, Qt::Key_Return); // Enter moves on, the name is left
        // One letter for each character of the name: 张 gives Z and 强 gives Q. The field was empty
        // until the name was left.
        QCOMPARE(w->edtSp->text(), QStringLiteral("ZQ"));
        w->cbSex->setCurrentText(QStringLiteral("男"));
        w->cbTitle->setEditText(QStringLiteral("主任医师"));
        w->cbQualifications->setEditText(QStringLiteral("硕士")); // typed text is accepted as well
        w->dtBirthday->setDate(QDate(1980, 6, 1));
        w->mmMemo->setPlainText(QStringLiteral("擅长种植牙。\n二十年经验。"));
        // Drops the two refusals, so that the comparison below sees the message of the successful
        // save alone.
        env.prompter.clear();
        QVERIFY(w->saveClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{TfmYsinfo_Edit::kSaved});
        // A successful save closes the editor as accepted. The list tests further down rely on
        // this: their callbacks save and do not close the window.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());

        // Read with SQL and not from the window, to check what reached the table.
        QSqlQuery q = env.db.query(QStringLiteral("SELECT Medical_sp, Medical_sex, Medical_Title, Medical_Qualifications, "
                                                  "Medical_Birthday, Medical_Memo, CREATEMAN FROM Oral_Medical WHERE Medical_Name=?"),
                                   {QStringLiteral("张强")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ZQ"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("男"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("主任医师"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("硕士"));
        // The tests run on SQLite as well, which has no date type of its own, so the raw value is
        // converted before its date is compared.
        QCOMPARE(RecordSet::convert(q.value(4), ColumnType::DateTime).toDate(), QDate(1980, 6, 1));
        QCOMPARE(q.value(5).toString(), QStringLiteral("擅长种植牙。\n二十年经验。"));
        // Not a field the test fills: the name of the user logged in is written with the record.
        QCOMPARE(q.value(6).toString(), QStringLiteral("管理员"));
    }

    void typedSpellingCodeIsKeptAndRenamesAreChecked()
    {
        TestEnv env;
        addDoctor(env.db, QStringLiteral("张伟"), coded(QStringLiteral("ZW")));
        const qint64 other = addDoctor(env.db, QStringLiteral("王芳"), coded(QStringLiteral("WF")));
        auto w = openRecord<TfmYsinfo_Edit>(env, QStringLiteral("Edit-Oral_Medical-%1").arg(other));
        QCOMPARE(w->edtName->text(), QStringLiteral("王芳"));
        w->edtName->setFocus();
        // Selects the old name, so that the typed one replaces it and is not added to it.
        QTest::keyClick(w->edtName, Qt::Key_A, Qt::ControlModifier);
        typeText(w->edtName, QStringLiteral("王小芳"));
        QTest::keyClick(w->edtName, Qt::Key_Return);
        // Filled anew, the code would have become WXF for 王小芳. Only an empty code is filled, so
        // one typed by hand survives a rename.
        QCOMPARE(w->edtSp->text(), QStringLiteral("WF")); // a code already there is kept
        // Renaming onto another doctor's name is refused as well.
        w->ADOQueryMaster->setValue(QStringLiteral("Medical_Name"), QStringLiteral("张伟"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), TfmYsinfo_Edit::kDuplicate);
        // Keeping one's own name is fine.
        w->ADOQueryMaster->setValue(QStringLiteral("Medical_Name"), QStringLiteral("王芳"));
        QVERIFY(w->saveClicked());
    }

    void photoIsLoadedScaledPastedAndCleared()
    {
        TestEnv env;
        const qint64 id = addDoctor(env.db, QStringLiteral("张伟"), coded(QStringLiteral("ZW")));
        // Wider than the limit of 200 shown in the reSize field. 800 is brought down to 200, a
        // quarter, and 600 to 150 with it, so the proportions stay.
        QImage big(800, 600, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        const QString file = env.path(QStringLiteral("photo.png"));
        QVERIFY(big.save(file));

        auto w = openRecord<TfmYsinfo_Edit>(env, QStringLiteral("Browse-Oral_Medical-%1").arg(id));
        QCOMPARE(w->DBImageEx1->text(), QStringLiteral("请上传图片"));
        QCOMPARE(w->reSize->text(), QStringLiteral("200"));
        // The answer to the file dialog, queued before loadPicture() asks for it.
        env.prompter.files << file;
        QVERIFY(w->loadPicture()); // puts the record into edit first
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Edit);
        QCOMPARE(w->DBImageEx1->image().size(), QSize(200, 150));
        QVERIFY(w->saveClicked());
        // The scaled picture is what gets stored, not the original file, and in an image format
        // that QImage recognises from the bytes.
        const QByteArray stored = env.db.scalar(QStringLiteral("SELECT Medical_Photo FROM Oral_Medical WHERE ID=?"), {id}).toByteArray();
        QCOMPARE(QImage::fromData(stored).size(), QSize(200, 150));

        // Opened anew, so the picture shown has to come from the table and not from the first
        // window.
        auto again = openRecord<TfmYsinfo_Edit>(env, QStringLiteral("Edit-Oral_Medical-%1").arg(id));
        QCOMPARE(again->DBImageEx1->image().size(), QSize(200, 150));
        // Smaller than the limit: a pasted picture of 64 by 48 keeps its size and is not blown up
        // to 200.
        QImage shot(64, 48, QImage::Format_RGB32);
        shot.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(shot);
        QVERIFY(again->pastePicture());
        QCOMPARE(again->DBImageEx1->image().size(), QSize(64, 48));
        QVERIFY(again->clearPicture());
        // Clearing sets the field to null, not to an empty byte array, and the save below has to
        // carry that null into the table.
        QVERIFY(again->ADOQueryMaster->value(QStringLiteral("Medical_Photo")).isNull());
        QVERIFY(again->saveClicked());
        QVERIFY(env.db.scalar(QStringLiteral("SELECT Medical_Photo FROM Oral_Medical WHERE ID=?"), {id}).isNull());
    }

    void typingNarrowsTheList()
    {
        TestEnv env;
        addDoctor(env.db, QStringLiteral("张伟"), coded(QStringLiteral("ZW")));
        addDoctor(env.db, QStringLiteral("王芳"), coded(QStringLiteral("WF")));
        addDoctor(env.db, QStringLiteral("李志伟"), coded(QStringLiteral("LZW")));
        auto w = openWindow<TfmYSinfo>(env);
        QVERIFY(w);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 3);
        QTreeView *grid = w->cxGridBrowse->view();
        // Typed into the grid, not into a field: the first key brings up the search field. Case
        // does not matter and the text may stand anywhere in the code, so zw finds ZW and LZW but
        // not WF.
        QTest::keyClicks(grid, QStringLiteral("zw"));
        QVERIFY(w->reLocate->isVisible());
        QCOMPARE(w->reLocate->text(), QStringLiteral("zw"));
        QCOMPARE(names(w->ADOQueryMaster), (QStringList{QStringLiteral("张伟"), QStringLiteral("李志伟")}));
        // Backspace clears the search field; the narrowed list stays.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QVERIFY(!w->reLocate->isVisible());
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        // A name typed in Chinese, with a quote and a percent sign that are only characters.
        typeText(grid, QStringLiteral("芳"));
        // 王芳 was not among the two rows left by zw. Finding her shows that a new search starts
        // from the whole table and not from the narrowed list, and that names are searched as well
        // as codes.
        QCOMPARE(names(w->ADOQueryMaster), QStringList{QStringLiteral("王芳")});
        QTest::keyClick(grid, Qt::Key_Return);
        // Enter puts the search field away, just as Backspace did above.
        QVERIFY(!w->reLocate->isVisible());
        checkTypedQuotesAreCharacters(env, *w, 3);
    }

    void listOpensTheEditorAndFollowsIt()
    {
        TestEnv env;
        const qint64 id = addDoctor(env.db, QStringLiteral("张伟"), coded(QStringLiteral("ZW")));
        auto w = openWindow<TfmYSinfo>(env);
        // Double-click outside a picker shows the doctor, read-only.
        QString mode;
        bool readOnly = false;
        // The values are copied out through references, because the editor can no longer be asked
        // once the double-click returns.
        whenModal<TfmYsinfo_Edit>([&](TfmYsinfo_Edit *e) {
            mode = e->ModeParam();
            readOnly = e->edtName->isReadOnly();
            e->close();
        });
        QVERIFY(doubleClickRecord(w->cxGridBrowse, 0));
        // A double-click opens the record in Browse mode; changing it takes nEdit, tested below.
        QCOMPARE(mode, QStringLiteral("Browse-Oral_Medical-%1").arg(id));
        QVERIFY(readOnly);

        // "添加医生" opens an empty editor; the new doctor is listed and current afterwards.
        whenModal<TfmYsinfo_Edit>([&](TfmYsinfo_Edit *e) {
            mode = e->ModeParam();
            e->ADOQueryMaster->setValue(QStringLiteral("Medical_Name"), QStringLiteral("赵敏"));
            // No close is needed after it: the save itself ends the editor and lets the click
            // below return.
            e->saveClicked();
        });
        w->findChild<QPushButton *>(QStringLiteral("btnAddDoctor"))->click();
        QCOMPARE(mode, QStringLiteral("Add-Oral_Medical-none"));
        QCOMPARE(w->ADOQueryMaster->rowCount(), 2);
        // The list has not just been read again, it also stands on the new doctor, so the edit
        // that follows goes to 赵敏 and not to the first row.
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("赵敏"));

        whenModal<TfmYsinfo_Edit>([&](TfmYsinfo_Edit *e) {
            mode = e->ModeParam();
            e->ADOQueryMaster->setValue(QStringLiteral("Medical_Tel"), QStringLiteral("13912345678"));
            e->saveClicked();
        });
        w->nEdit->trigger();
        // The ID of the doctor added by the window is not known to the test, so only the start of
        // the mode is compared.
        QVERIFY(mode.startsWith(QStringLiteral("Edit-Oral_Medical-")));
        QCOMPARE(w->ADOQueryMaster->value(QStringLiteral("Medical_Tel")).toString(), QStringLiteral("13912345678"));
    }

    void emptyListHasNothingToEdit()
    {
        TestEnv env;
        auto w = openWindow<TfmYSinfo>(env);
        // No callback is set, because no editor may open: the message is the only thing that
        // happens.
        w->nEdit->trigger();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmYSinfo::kNoRecord});
    }

    void pickerHandsTheDoctorToItsCaller()
    {
        TestEnv env;
        addDoctor(env.db, QStringLiteral("张伟"), coded(QStringLiteral("ZW")));
        const qint64 wang = addDoctor(env.db, QStringLiteral("王芳"), coded(QStringLiteral("WF")));
        addDoctor(env.db, QStringLiteral("李志伟"), coded(QStringLiteral("LZW")));
        qint64 startedOn = -1;
        whenModal<TfmYSinfo>([&](TfmYSinfo *w) {
            // Taken before anything is typed, since the search moves the current record.
            startedOn = w->ADOQueryMaster->currentId();
            QTest::keyClicks(w->cxGridBrowse->view(), QStringLiteral("lz")); // type-to-search works in a picker too
            // A double-click chooses the row and closes the picker. Should the row not be found,
            // reject() still ends the modal run, and the test fails on the empty result and does
            // not hang.
            if (!doubleClickRecord(w->cxGridBrowse, 0))
                w->reject();
        });
        // The part after the dash is the ID of the row to start on; 王芳 is the second of three
        // doctors, so starting on the first row would show.
        const std::optional<PickedRow> row = TfmYSinfo::pickDoctor(env.context(), nullptr, QStringLiteral("Medical_sp-%1").arg(wang));
        QCOMPARE(startedOn, wang);
        // Empty when nobody was picked, so it is tested before row is used.
        QVERIFY(row);
        QCOMPARE(row->value(QStringLiteral("Medical_Name")).toString(), QStringLiteral("李志伟"));
        // 李志伟 was added after 王芳, so his ID is the higher one. The row that comes back is the one
        // double-clicked, not the one the picker started on.
        QVERIFY(row->id() > wang);
    }

    void rightsOfTheDoctorWindows()
    {
        TestEnv env;
        const qint64 id = addDoctor(env.db, QStringLiteral("张伟"), coded(QStringLiteral("ZW")));
        // Rights are stored under the name of the function as flags divided by bars. The first
        // flag decides whether its windows open at all.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("医生信息"), QStringLiteral("False|True|True|True|True|True|True")}});
        TfmYSinfo::openWindow(env.context(), nullptr); // refused before anything is shown: returns at once
        QCOMPARE(env.prompter.texts_(), QStringList{kNoRunRightMessage});
        // The picker and the record window come under the same right as the list: the first
        // returns no row, the second no window.
        QVERIFY(!TfmYSinfo::pickDoctor(env.context(), nullptr));
        QVERIFY(!openRecord<TfmYsinfo_Edit>(env, QStringLiteral("Browse-Oral_Medical-%1").arg(id)));

        // The first flag is now True, so the list opens; the second is False, which takes away
        // adding.
        env.loginAsUser(QStringLiteral("医助"), {{QStringLiteral("医生信息"), QStringLiteral("True|False|True|False|True|True|True")}});
        env.prompter.clear();
        auto w = openWindow<TfmYSinfo>(env);
        QVERIFY(w);
        // The button can still be clicked, but the refusal comes before an editor opens, so no
        // modal callback is needed here.
        w->findChild<QPushButton *>(QStringLiteral("btnAddDoctor"))->click();
        QCOMPARE(env.prompter.texts_(), QStringList{TfmBaseChildBrowse::kNoAppend});
    }
};

CLINIC_TEST(DoctorWindowsTest)
#include "DoctorWindowsTest.moc"
