/*
 * Drives the revisit window TfmFuZheng through its controls and handlers, then compares what the
 * window shows with what the database holds. Each test seeds its own TestEnv, opens the window
 * either on one patient or in add mode, and moves it between browsing, inserting and editing with
 * the add, edit, save and cancel handlers. Questions and file choices are answered by
 * env.prompter: an answer must be queued before the call that asks, and the messages are read from
 * the same object afterwards. It is cleared where a test compares the whole list of messages
 * rather than the last one.
 */
#include "support/Builders.h"
#include "support/LargePictures.h"
#include "support/ReportFixtures.h"
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"

#include "common/FloatingPanel.h"
#include "framework/Report.h"
#include "framework/RichNote.h"
#include "notation/PhraseSets.h"
#include "notation/TfmpicGen.h"
#include "patients/TfmHz_Find.h"
#include "patients/TfmHz_info.h"
#include "pictures/PictureListModel.h"
#include "pictures/PictureView.h"
#include "revisits/TfmFuZheng.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using namespace WindowDriver;

// The revisit window as the staff use it: choosing the patient, numbering and
// saving visits, the notes, the pictures, printing and the keys.
class RevisitWindowTest : public QObject {
    Q_OBJECT

    static qint64 visit(TestEnv &env, qint64 patientId, int number, const QVariantMap &more = {})
    {
        // As the arguments are inserted after the extra columns, they win over the same keys in
        // more. Writing the row directly lets a test use any number, also one the window would not
        // have offered.
        QVariantMap row = more;
        row.insert(QStringLiteral("hz_id"), patientId);
        row.insert(QStringLiteral("CS"), number);
        return env.db.insertRow(QStringLiteral("fuZheng"), row);
    }
    static std::unique_ptr<TfmFuZheng> openOn(TestEnv &env, qint64 patientId)
    {
        // The patient's ID is part of the mode string, which is how the window learns whose visits
        // to load when it is opened from a patient.
        return openRecord<TfmFuZheng>(env, QStringLiteral("Browse-fuZheng-%1").arg(patientId));
    }
    static int count(TestEnv &env, const QString &sql, const QVariantList &values = {})
    {
        return env.db.scalar(sql, values).toInt();
    }
    static QString pictureFile(TestEnv &env, const QString &name, const QColor &colour, const char *format)
    {
        // One plain colour for each file, so a single pixel is enough to tell later which picture
        // is on screen. The format is named explicitly and does not depend on the file's
        // extension.
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        const QString file = env.path(name);
        img.save(file, format);
        return file;
    }

private slots:
    void newVisitIsNumberedAfterTheLatest()
    {
        TestEnv env;
        env.context().login.CurrentCompanyName = QStringLiteral("康乐口腔");
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        visit(env, p, 9); // an older visit with a number typed over by hand
        // Recorded after the visit numbered 9, so this is the latest one and the next number must
        // be 5, not 10.
        visit(env, p, 4, {{QStringLiteral("zhushu"), QStringLiteral("牙龈出血")}});
        auto w = openOn(env, p);
        QVERIFY(w);
        QCOMPARE(w->lvVisits->count(), 2);
        // The window opens on the first visit recorded, not the latest, so the second has to be
        // chosen before its note and title can be checked.
        QCOMPARE(w->lvVisits->currentRow(), 0);
        QCOMPARE(w->edtNumber->text(), QStringLiteral("9"));
        QVERIFY(w->showVisit(1));
        QCOMPARE(w->mmZhushu->toPlainText(), QStringLiteral("牙龈出血"));
        QCOMPARE(w->windowTitle(), QStringLiteral("康乐口腔患者【张三】4次复诊!"));

        QVERIFY(w->addClicked());
        // The number and the title are already set while the visit is only being added; nothing
        // has been written yet.
        QCOMPARE(w->edtNumber->text(), QStringLiteral("5"));
        QCOMPARE(w->windowTitle(), QStringLiteral("康乐口腔患者【张三】5次复诊!"));
        QCOMPARE(w->mmZhushu->toPlainText(), QString());
        // The boxes have to be empty as well as writable, otherwise the notes of the visit shown
        // before would be carried into the new one.
        for (QTextEdit *r : w->richBoxes())
            QVERIFY(r->document()->isEmpty() && !r->isReadOnly());
        typeText(w->mmZhushu, QStringLiteral("冷热刺激痛"));
        QVERIFY(w->saveClicked());
        // Saving leaves the record set on the row just inserted, so its ID can be used to read the
        // columns back.
        const qint64 id = w->ADOQueryMaster->currentId();
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT CS FROM fuZheng WHERE ID = ?"), {id}).toInt(), 5);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT zhushu FROM fuZheng WHERE ID = ?"), {id}).toString(),
                 QStringLiteral("冷热刺激痛"));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT fz_date FROM fuZheng WHERE ID = ?"), {id}).toDateTime(), env.clock.now());
        // The new visit has its button at once, and is the one chosen.
        QCOMPARE(w->lvVisits->count(), 3);
        // Rows 0 and 1 are the two seeded visits; the new one is appended as row 2.
        QCOMPARE(w->lvVisits->currentRow(), 2);
        QCOMPARE(w->windowTitle(), QStringLiteral("康乐口腔患者【张三】5次复诊!"));
    }

    void patientWithoutVisitsIsOfferedTheFirst()
    {
        TestEnv env;
        // Two patients share the initials zs and one has ls, so a search by initials must find two
        // of the three.
        const qint64 p = addPatient(env.db, QStringLiteral("张三"), {{QStringLiteral("hz_sp"), QStringLiteral("zs")}});
        addPatient(env.db, QStringLiteral("李四"), {{QStringLiteral("hz_sp"), QStringLiteral("ls")}});
        const qint64 other = addPatient(env.db, QStringLiteral("赵山"), {{QStringLiteral("hz_sp"), QStringLiteral("zs")}});
        visit(env, other, 1);

        // From the patient list: an empty window, 增加 makes visit 1.
        auto listed = openOn(env, p);
        QCOMPARE(listed->ADOQueryMaster->rowCount(), 0);
        QCOMPARE(listed->lvVisits->count(), 0);
        // There is no visit to print yet, so the button is disabled rather than printing an empty
        // page.
        QVERIFY(!listed->btnPrint->isEnabled());
        QVERIFY(listed->addClicked());
        QCOMPARE(listed->edtNumber->text(), QStringLiteral("1"));
        // Drops the visit begun here. The count of 1 further down would be 2 if it had been
        // stored.
        listed->cancelClicked();

        // From the navigation: typing finds patients by initials or name; one
        // without visits is offered the first.
        auto w = openRecord<TfmFuZheng>(env, TfmFuZheng::kAddMode);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 0);
        // Add mode does not begin a visit by itself; the window waits in Browse until a patient is
        // chosen or the add button is used.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
        typeText(w->edtSearch, QStringLiteral("zs"));
        QVERIFY(w->pnlSearch->isVisible());
        QCOMPARE(w->qyPatients->rowCount(), 2);
        QCOMPARE(w->grdPatients->footerText(0), QStringLiteral("共: 2"));
        // Emptied first, so that the name is searched on its own and not after the initials typed
        // before.
        w->edtSearch->clear();
        typeText(w->edtSearch, QStringLiteral("李"));
        QCOMPARE(w->qyPatients->rowCount(), 1);

        // Queued beforehand because the question is asked inside choosePatient, which needs the
        // answer to go on to Insert.
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(w->choosePatient(p));
        QCOMPARE(env.prompter.last(), QStringLiteral("目前不存在该用户的复诊信息,您要添加吗?"));
        QVERIFY(!w->pnlSearch->isVisible());
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
        QCOMPARE(w->edtPatient->text(), QStringLiteral("张三"));
        QCOMPARE(w->edtNumber->text(), QStringLiteral("1"));
        QVERIFY(w->saveClicked());
        // Looks for this patient's ID in particular, as the other patient already has a visit of
        // its own.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng WHERE hz_id = ?"), {p}), 1);
        QCOMPARE(w->lvVisits->count(), 1);

        // A patient with visits shows them without asking.
        env.prompter.clear();
        QVERIFY(w->choosePatient(other));
        QCOMPARE(env.prompter.log.size(), 0);
        QCOMPARE(w->lvVisits->count(), 1);
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
    }

    void saveIsRefusedWithoutAPatient()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        auto w = openRecord<TfmFuZheng>(env, TfmFuZheng::kAddMode);
        // Adding without a patient only gives a warning: the call succeeds and the visit can be
        // filled in, while saving is what refuses.
        QVERIFY(w->addClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("需要先选择患者!")});
        typeText(w->mmZhushu, QStringLiteral("牙痛"));
        QVERIFY(!w->saveClicked());
        QCOMPARE(env.prompter.last(), QStringLiteral("请选择患者!"));
        // The refused save must keep the visit open with its text, and put the focus where the
        // missing patient is typed.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Insert);
        QVERIFY(w->edtSearch->hasFocus());
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng")), 0);

        // Choosing the patient now gives the visit begun to that patient.
        QVERIFY(w->choosePatient(p));
        QCOMPARE(w->mmZhushu->toPlainText(), QStringLiteral("牙痛"));
        QCOMPARE(w->edtNumber->text(), QStringLiteral("1"));
        QVERIFY(w->saveClicked());
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT hz_id FROM fuZheng")).toLongLong(), p);
    }

    void notesKeepFormattingSymbolsAndOlderRtf()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        // A note as RTF with its characters escaped as bytes of code page 936, which the header
        // names. The window has to show it as the plain text compared below.
        const QByteArray rtf("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                             "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 \\'d7\\'f3\\'c9\\'cf6\\'c8\\'a3\\'b3\\'dd\\par}");
        const qint64 v = visit(env, p, 1, {{QStringLiteral("jieCha"), rtf}});
        PhraseSets sets(env.db);
        // The inner call makes the top category and its ID becomes the parent of the one that gets
        // the phrases.
        const qint64 category = sets.addCategory(sets.addCategory(0, QStringLiteral("牙体牙髓")), QStringLiteral("牙髓炎"));
        QVERIFY(sets.addRow(category));
        // One column holds several phrases, one on each line, so the two lines here become the two
        // entries counted in the list below.
        sets.save(category, {{QStringLiteral("治疗_药物"), QStringLiteral("氢氧化钙\n碘仿糊剂")},
                             {QStringLiteral("医嘱内容"), QStringLiteral("两小时后进食")}});
        auto w = openOn(env, p);
        QCOMPARE(w->reJieCha->toPlainText().trimmed(), QStringLiteral("左上6龋齿"));
        // The notes are read-only until editClicked, so merely looking at a visit cannot change
        // it.
        QVERIFY(w->reJieCha->isReadOnly());

        QVERIFY(w->editClicked());
        // Changing the page must also move the focus into that page's box, as the keys and the
        // phrases that follow go to the focused control.
        w->pcPages->setCurrentIndex(4); // " 治疗 "
        QCOMPARE(w->pcPages->tabText(4), QStringLiteral(" 治疗 "));
        QVERIFY(w->reZhiLiao->hasFocus());
        typeText(w->reZhiLiao, QStringLiteral("开髓"));
        QTest::keyClick(w->reZhiLiao, Qt::Key_Return); // a new line, not the next control
        QVERIFY(w->reZhiLiao->hasFocus());
        typeText(w->reZhiLiao, QStringLiteral("封药"));
        // The phrase panel shows the page of the window's page; a double-click pastes.
        QStringList shownPages;
        // Hidden tabs are still counted by the tab widget, so visibility is asked for each one to
        // get only the pages the user sees.
        for (int i = 0; i < w->pnlPhrases->pcPhrases->count(); ++i)
            if (w->pnlPhrases->pcPhrases->isTabVisible(i))
                shownPages << w->pnlPhrases->pcPhrases->tabText(i);
        QCOMPARE(shownPages, QStringList{QStringLiteral("治疗")});
        // The lists of the hidden pages exist too; changing the page only shows or hides them.
        QCOMPARE(w->pnlPhrases->lists.size(), 23);
        w->showPhrasePanel();
        w->pnlPhrases->selectCategory(category);
        QListWidget *drugs = w->pnlPhrases->lists.value(QStringLiteral("治疗_药物"));
        QCOMPARE(drugs->count(), 2);
        // Row 0 is the first of the two phrases. It is pasted at the cursor, directly behind the
        // text just typed, and the second phrase must not come along.
        QVERIFY(doubleClick(drugs, drugs->model()->index(0, 0)));
        QImage symbol(24, 24, QImage::Format_RGB32);
        symbol.fill(Qt::blue);
        QVERIFY(w->insertSymbolPicture(symbol));
        QVERIFY(w->saveClicked());

        const QString stored = QString::fromUtf8(
            env.db.scalar(QStringLiteral("SELECT ZhiLiao FROM fuZheng WHERE ID = ?"), {v}).toByteArray());
        // The symbol is embedded in the note's HTML, so the note needs no separate picture file or
        // row.
        QVERIFY(stored.contains(QStringLiteral("data:image/png;base64,")));
        QTextDocument doc;
        doc.setHtml(stored);
        // Plain text shows an embedded picture as one object replacement character. It is removed
        // so that only the typed and pasted text is compared, with the line break from the Return
        // key.
        QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("开髓\n封药氢氧化钙"));
        // The older note was not touched, so it stays as it was.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT jieCha FROM fuZheng WHERE ID = ?"), {v}).toByteArray(), rtf);

        // A memo entered last takes the phrase; the symbol commands need a rich-text box.
        QVERIFY(w->editClicked());
        w->pcPages->setCurrentIndex(0);
        QVERIFY(w->mmZhushu->hasFocus());
        // No target is passed; the phrase goes to the control that last had the focus, here a
        // plain memo.
        w->insertPhrase(QStringLiteral("左下"));
        QCOMPARE(w->mmZhushu->toPlainText(), QStringLiteral("左下"));
        // A plain-text memo cannot hold a picture, so the command answers false and tells the user
        // why.
        QVERIFY(!w->insertToothSymbol(false));
        QCOMPARE(env.prompter.last(), QStringLiteral("光标所在控件不支持插入图像符号!"));
        // Leaving with a changed note asks first.
        w->cancelClicked();
        QVERIFY(w->editClicked());
        w->pcPages->setCurrentIndex(1);
        typeText(w->reJieCha, QStringLiteral("叩痛"));
        // Typing into a rich-text box must mark the record as changed at once, before any save or
        // change of focus.
        QVERIFY(w->ADOQueryMaster->isModified());
    }

    void picturesAreAddedDeletedAndShownLarge()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        auto w = openOn(env, p);
        const QString red = pictureFile(env, QStringLiteral("red.png"), Qt::red, "PNG");
        const QString green = pictureFile(env, QStringLiteral("green.bmp"), Qt::green, "BMP");

        // Without any visit there is nothing to attach a picture to.
        QVERIFY(!w->addPictureFile(red));
        QCOMPARE(env.prompter.last(), QStringLiteral("请先添加或选择一次复诊!"));

        // A visit being added is stored first, together with its picture.
        QVERIFY(w->addClicked());
        typeText(w->mmZhushu, QStringLiteral("拍片复查"));
        env.prompter.clear();
        // Declining stores neither visit nor picture and leaves the visit being added open, which
        // the second attempt below depends on.
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        QVERIFY(!w->addPictureFile(red));
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("目前还有复诊数据没有保存,载入图片之前必先保存,您要保存吗?")});
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng")), 0);
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(w->addPictureFile(red));
        QCOMPARE(env.prompter.last(), QStringLiteral("图片操作成功!"));
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));
        // Accepting saves the visit first and then stores the picture, so the window is back in
        // Browse and currentId is the new visit's.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
        const qint64 v = w->ADOQueryMaster->currentId();
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT zhushu FROM fuZheng WHERE ID = ?"), {v}).toString(), QStringLiteral("拍片复查"));
        QCOMPARE(w->lvVisits->count(), 1);

        // A stored visit takes the file's bytes as they are, any picture format.
        env.prompter.files.enqueue(green);
        QVERIFY(w->loadPicture());
        QCOMPARE(w->lvPictures->model()->rowCount(), 2);
        QFile file(green);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The newest picture comes first in this order and scalar reads one value, so this is the
        // green file. Equal bytes show that the BMP was not converted to another format.
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT fuZheng_pic FROM fuZheng_pic WHERE fuZheng_id = ? ORDER BY id DESC"), {v})
                     .toByteArray(),
                 file.readAll());
        // A file that is no picture is refused.
        QFile text(env.path(QStringLiteral("note.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // The content decides: plain text cannot be read as a picture, so nothing is stored and
        // the count of two pictures stays valid for the stepping below.
        QVERIFY(!w->addPictureFile(text.fileName()));
        QCOMPARE(env.prompter.last(), QStringLiteral("所选文件不是可以显示的图片!"));

        // Large picture, stepping over the visit's own pictures.
        QVERIFY(w->showBigPicture(0));
        QVERIFY(w->pnlBigPicture->isVisible());
        QCOMPARE(w->imgBig->image().pixelColor(1, 1), QColor(Qt::red));
        // Stepping does not wrap round. At either end the call answers false and a message says
        // so.
        QVERIFY(!w->stepBigPicture(-1));
        QCOMPARE(env.prompter.last(), QStringLiteral("已经是第一张了!"));
        QVERIFY(w->stepBigPicture(1));
        QCOMPARE(w->imgBig->image().pixelColor(1, 1), QColor(Qt::green));
        QVERIFY(!w->stepBigPicture(1));
        QCOMPARE(env.prompter.last(), QStringLiteral("已经是最后一张了!"));

        // Deleting takes effect at once, without a question.
        env.prompter.clear();
        // deletePicture works on the current entry of the list, so the red picture has to be
        // selected first.
        w->lvPictures->setCurrentIndex(w->lvPictures->model()->index(0, 0));
        QVERIFY(w->deletePicture());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("图片已经成功删除!")});
        QCOMPARE(w->lvPictures->model()->rowCount(), 1);
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng_pic WHERE fuZheng_id = ?"), {v}), 1);
        w->cancelClicked();
        // Cancelling does not bring the picture back, because the deletion was already written to
        // the database.
        QCOMPARE(count(env, QStringLiteral("SELECT count(*) FROM fuZheng_pic WHERE fuZheng_id = ?"), {v}), 1);
    }

    // A phone's 48-megapixel photo is taken as it is and shown, without ever
    // being decoded whole; the note typed into the visit being added is stored
    // with it as it stands, the last keys included.
    void cameraPhotoGoesWithTheVisitBeingAdded()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        const QString photo = env.path(QStringLiteral("phone.jpg"));
        const QColor colour(200, 60, 40);
        // 8000 by 6000 is 48 million pixels; decoded whole at four bytes each it would take 192
        // MB.
        QVERIFY(LargePictures::writePlainJpeg(photo, QSize(8000, 6000), colour));
        auto w = openOn(env, p);
        QVERIFY(w->addClicked());
        w->pcPages->setCurrentIndex(1);
        // No other control gets the focus after the typing, so storing the visit must collect the
        // box's text by itself.
        typeText(w->reJieCha, QStringLiteral("左上6远中邻面龋坏"));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(w->addPictureFile(photo));
        QCOMPARE(env.prompter.last(), QStringLiteral("图片操作成功!"));
        const qint64 v = w->ADOQueryMaster->currentId();
        QCOMPARE(RichNote::toPlainText(RichNote::fromColumn(
                     env.db.scalar(QStringLiteral("SELECT jieCha FROM fuZheng WHERE ID = ?"), {v}))),
                 QStringLiteral("左上6远中邻面龋坏"));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT fuZheng_pic FROM fuZheng_pic WHERE fuZheng_id = ?"), {v}).toByteArray(),
                 file.readAll());

        // Its thumbnail, made once the list has painted, and the large picture.
        auto *thumbs = qobject_cast<PictureListModel *>(w->lvPictures->model());
        QCOMPARE(thumbs->rowCount(), 1);
        const QModelIndex first = thumbs->index(0);
        // The first request only notes that a thumbnail is wanted. makePending then makes it, and
        // the second request returns it; without the steps in between there would be no picture to
        // measure.
        thumbs->data(first, Qt::DecorationRole);
        thumbs->makePending();
        const QImage thumb = qvariant_cast<QImage>(thumbs->data(first, Qt::DecorationRole));
        // The photo is 4 to 3, so a width of 110 gives a height of 82.5, cut to 82.
        QCOMPARE(thumb.size(), QSize(110, 82));
        // JPEG is lossy and scaling rounds, so the colour may differ by a few levels.
        QVERIFY(qAbs(thumb.pixelColor(55, 41).red() - colour.red()) <= 4);
        QVERIFY(w->showBigPicture(0));
        // Scaled by 0.32 with the proportions kept: 8000 becomes 2560 and 6000 becomes 1920.
        QCOMPARE(w->imgBig->image().size(), QSize(2560, 1920));
        QVERIFY(qAbs(w->imgBig->image().pixelColor(10, 10).red() - colour.red()) <= 4);
    }

    void printsTheVisitShown()
    {
        TestEnv env;
        env.context().login.CurrentCompanyName = QStringLiteral("康乐口腔");
        const qint64 doctor = addDoctor(env.db, QStringLiteral("李明华"));
        const qint64 p = addPatient(env.db, QStringLiteral("张三丰"),
                                 {{QStringLiteral("hz_blh"), QStringLiteral("202435_12")}, {QStringLiteral("hz_Medical"), doctor}});
        // A note of an older installation (RTF) prints like the others.
        const QByteArray rtf("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                             "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 \\'d7\\'f3\\'c9\\'cf6\\'c8\\'a3\\'b3\\'dd\\par}");
        // Three notes stored in three ways, as plain text, as UTF-8 bytes and as RTF; all of them
        // must reach the page as readable text.
        visit(env, p, 2, {{QStringLiteral("zhushu"), QStringLiteral("右上后牙咬合痛")},
                          {QStringLiteral("ZhenDuan"), QStringLiteral("急性根尖周炎").toUtf8()},
                          {QStringLiteral("jieCha"), rtf}});
        auto w = openOn(env, p);
        QVERIFY(w->btnPrint->isEnabled() && w->btnDesign->isEnabled());
        std::unique_ptr<Report> report = w->visitReport();
        QVERIFY(report);
        QCOMPARE(report->templateName(), QStringLiteral("hzFuZhen.html"));
        const QString pdf = env.path(QStringLiteral("visit.pdf"));
        QVERIFY(report->exportPdf(pdf));
        // Problems are read after the export, when the template has been filled, and are printed
        // if there are any.
        QVERIFY2(report->problems().isEmpty(), qPrintable(report->problems().join(u'\n')));
        const ReportFixtures::PdfText read = ReportFixtures::readPdf(pdf);
        QCOMPARE(read.pages, 1);
        const QString text = read.all();
        // The texts come from the login, the patient, the doctor and the visit, so a missing one
        // points to the source that was not filled in. The last is the RTF note in readable form.
        for (const QString &t : {QStringLiteral("康乐口腔诊所病历"), QStringLiteral("张三丰"), QStringLiteral("202435_12"),
                                 QStringLiteral("李明华"), QStringLiteral("右上后牙咬合痛"), QStringLiteral("急性根尖周炎"),
                                 QStringLiteral("左上6龋齿")})
            QVERIFY2(text.contains(t), qPrintable(t));

        // Only a visit merely shown prints, and only with the right to.
        QVERIFY(w->editClicked());
        QVERIFY(!w->btnPrint->isEnabled());
        // The disabled button is not the only guard: the handler itself also refuses while the
        // visit is being edited.
        QVERIFY(!w->printClicked());
        w->cancelClicked();
        // The rights are set before the second window is opened. The fifth flag is the one that is
        // False, and with it printing is refused.
        env.loginAsUser(QStringLiteral("前台"), {{QStringLiteral("患者复诊病历"), QStringLiteral("True|True|True|True|False|True|True")}});
        auto limited = openOn(env, p);
        env.prompter.clear();
        QVERIFY(!limited->printClicked());
        QCOMPARE(env.prompter.texts_(), QStringList{QStringLiteral("您没有打印数据的权限,请联系管理员!")});
    }

    void onlyF12IsAWindowKey()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        visit(env, p, 1);
        auto w = openOn(env, p);
        w->mmZhushu->setFocus();
        QVERIFY(w->mmZhushu->hasFocus());
        QTest::keyClick(w->mmZhushu, Qt::Key_F4); // the record keys do nothing here
        // Still Browse, so F4 began neither an edit nor a new visit.
        QCOMPARE(w->ADOQueryMaster->state(), RecordSet::State::Browse);
        QTest::keyClick(w->mmZhushu, Qt::Key_F3);
        QCOMPARE(w->ADOQueryMaster->rowCount(), 1);
        QTest::keyClick(w->mmZhushu, Qt::Key_F12);
        // F12 closes the window even with the focus in a memo.
        QVERIFY(!w->isVisible());
    }

    void patientWindowsOpenTheRevisits()
    {
        TestEnv env;
        // Added first, so the patient looked for is not simply the first row and has to be located
        // in each window.
        addPatient(env.db, QStringLiteral("李四"));
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        visit(env, p, 1);
        visit(env, p, 2);
        auto list = openWindow<TfmHz_info>(env);
        auto find = openWindow<TfmHz_Find>(env);
        // Both windows share this base class, so the menu entry and the record set can be tested
        // by the same steps.
        for (PatientBrowseBase *w : {static_cast<PatientBrowseBase *>(list.get()), static_cast<PatientBrowseBase *>(find.get())}) {
            QVERIFY(w->nFuZhen->isEnabled());
            QVERIFY(w->ADOQueryMaster->locate(QStringLiteral("ID"), p));
            // Values no real window would give; if the revisit window does not open, the
            // comparisons below fail.
            qint64 seen = -1;
            int strip = -1;
            // Set up before the trigger, because the modal window holds up the code that opens it.
            // The callback reads what it needs and closes the window, which lets trigger return.
            whenModal<TfmFuZheng>([&](TfmFuZheng *r) {
                seen = r->patientId();
                strip = r->lvVisits->count();
                r->close();
            });
            w->nFuZhen->trigger();
            QCOMPARE(seen, p);
            QCOMPARE(strip, 2);
        }
    }
};

// The moc output is included after the class, since a Q_OBJECT class in a source file has no
// header for moc to process.
CLINIC_TEST(RevisitWindowTest)
#include "RevisitWindowTest.moc"
