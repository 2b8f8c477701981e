/*
 * Drives the pictures page inside a real patient window and checks the outcome in the database as
 * well as in the widgets. A typical test stores a patient with generated pictures, opens the
 * window on that record, queues the answers the prompter will give and then calls the page's
 * commands. Answers and modal handlers have to be in place before the command that needs them,
 * because the command does not return until its dialogs are dealt with. Stored pictures are read
 * back through PatientPictures, so a page that merely looks right does not pass.
 */
#include "support/TestEnv.h"
#include "support/TestMain.h"
#include "support/WindowDriver.h"
#include "support/Builders.h"

#include "common/FloatingPanel.h"
#include "notation/TfmpicGen.h"
#include "patients/TfmHZ_infoEdit.h"
#include "pictures/CameraControl.h"
#include "pictures/PatientPictures.h"
#include "pictures/PatientPicturesPage.h"
#include "pictures/PictureListModel.h"
#include "pictures/PictureOps.h"
#include "pictures/TfmBigPic.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTest>

using namespace WindowDriver;

// The pictures page of the patient record and its camera commands.
class PicturesPageTest : public QObject {
    Q_OBJECT

    static qint64 patient(TestEnv &env, int pictures = 0, QSize size = QSize(80, 60))
    {
        // Pictures are stored before a window exists, so the page finds them when it loads. With
        // the default count of 0 the patient has none.
        const qint64 id = addPatient(env.db, QStringLiteral("王芳"));
        PatientPictures pics(env.context());
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QByteArray jpeg = PictureOps::toJpeg(img);
        for (int i = 0; i < pictures; ++i)
            pics.add(id, jpeg);
        return id;
    }

    static std::unique_ptr<TfmHZ_infoEdit> open(TestEnv &env, const char *mode, qint64 id)
    {
        // Mode, table and id travel in one string: Browse and id 5 give Browse-Oral_Patient-5.
        auto w = openRecord<TfmHZ_infoEdit>(env, QStringLiteral("%1-Oral_Patient-%2").arg(QLatin1String(mode)).arg(id));
        if (w)
            w->pcInfo->setCurrentWidget(w->pgPictures);
        // May be null when the window did not open, so callers check it before use.
        return w;
    }

    static int pictureRows(TestEnv &env, qint64 patientId)
    {
        // Asks the table and not the page's model, so a picture that is shown but not stored is
        // noticed.
        return env.db.scalar(QStringLiteral("SELECT count(*) FROM Oral_pic WHERE Patient_id = ?"), {patientId}).toInt();
    }

    static QString imageFile(TestEnv &env, const QString &name, QSize size)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::yellow);
        // The format is given explicitly, so the content is JPEG whatever the name ends in.
        img.save(env.path(name), "JPEG");
        return env.path(name);
    }

private slots:
    void newPatientHasNoPictures()
    {
        TestEnv env;
        auto w = openRecord<TfmHZ_infoEdit>(env, TfmHZ_infoEdit::kAddMode);
        QVERIFY(w);
        // The tab can still be chosen. Choosing it brings the message and leaves the page
        // disabled.
        QVERIFY(w->pcInfo->isTabEnabled(w->pcInfo->indexOf(w->pgPictures)));
        w->pcInfo->setCurrentWidget(w->pgPictures);
        QCOMPARE(env.prompter.last(), QStringLiteral("新增状态下不能进行图像采集操作!,需要在修改状态下进行!"));
        QVERIFY(!w->pgPictures->isEnabled());
        // Emptied so that the next check cannot be met by the message from the tab change.
        env.prompter.clear();
        // Called directly, since a disabled page takes no clicks but its methods can still be
        // reached and must refuse by themselves.
        QVERIFY(!w->pgPictures->startDevice());
        QCOMPARE(env.prompter.last(), QStringLiteral("请您在输入完姓名后敲回车键并填写完患者信息后进行该操作!"));
        QVERIFY(!w->pgPictures->captureClicked());
        QCOMPARE(env.prompter.last(), QStringLiteral("该功能需要在新增或修改状态下进行!"));
    }

    void importFromFiles()
    {
        TestEnv env;
        const qint64 id = patient(env);
        auto w = open(env, "Browse", id);
        QVERIFY(w);
        PatientPicturesPage *page = w->pgPictures;
        QVERIFY(page->isEnabled());

        // Nothing chosen: nothing happens.
        env.prompter.files.enqueue(QString());
        QVERIFY(!page->importNew());
        QCOMPARE(pictureRows(env, id), 0);

        env.prompter.files.enqueue(imageFile(env, QStringLiteral("big.jpg"), QSize(1600, 1200)));
        QVERIFY(page->importNew());
        QCOMPARE(env.prompter.last(), QStringLiteral("文件成功被导入"));
        QCOMPARE(pictureRows(env, id), 1);
        const qint64 pic = page->currentId();
        // 1600 x 1200 is stored at half its width and height, which keeps the proportions.
        QCOMPARE(PictureOps::fromData(PatientPictures(env.context()).picture(pic)).size(), QSize(800, 600));
        QCOMPARE(page->panelOf(0)->id(), pic);

        // The panel's import replaces its picture, after asking.
        env.prompter.files.enqueue(imageFile(env, QStringLiteral("small.jpg"), QSize(640, 480)));
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        QVERIFY(!page->importInto(0));
        QCOMPARE(env.prompter.last(), QStringLiteral("导入的图片将替换本框中的图片,确定吗?"));
        // File and answer are queued anew for the second attempt.
        env.prompter.files.enqueue(imageFile(env, QStringLiteral("small.jpg"), QSize(640, 480)));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(page->importInto(0));
        // Still one row under the same id: the picture is replaced in place. 640 x 480 is kept as
        // it is and not enlarged to 800 x 600.
        QCOMPARE(pictureRows(env, id), 1);
        QCOMPARE(PictureOps::fromData(PatientPictures(env.context()).picture(pic)).size(), QSize(640, 480));

        // A file that is no picture changes nothing.
        const QByteArray before = PatientPictures(env.context()).picture(pic);
        QFile junk(env.path(QStringLiteral("junk.jpg")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The name ends in jpg, so the refusal has to come from the content.
        junk.write("no picture");
        junk.close();
        env.prompter.files.enqueue(junk.fileName());
        env.prompter.buttons.enqueue(PromptButton::Ok);
        QVERIFY(!page->importInto(0));
        // Just the beginning is compared, so the message may go on with a reason.
        QVERIFY(env.prompter.last().startsWith(QStringLiteral("图片导入失败,没有改动任何数据。")));
        QCOMPARE(PatientPictures(env.context()).picture(pic), before);
        QCOMPARE(pictureRows(env, id), 1);
    }

    void orientationCaptionAndDelete()
    {
        TestEnv env;
        const qint64 id = patient(env, 2);
        auto w = open(env, "Browse", id);
        QVERIFY(w);
        PatientPicturesPage *page = w->pgPictures;
        PatientPictures pics(env.context());
        // Kept by id because the row disappears later in the test, when the id is used once more
        // to look for leftovers.
        const qint64 second = page->model()->idAt(1);

        // Closed without choosing: the symbol stays as it was.
        whenModal<TfmpicGen>([](TfmpicGen *g) { g->reject(); });
        QVERIFY(!page->changeOrientation(1));
        QVERIFY(pics.orientation(second).isEmpty());
        whenModal<TfmpicGen>([](TfmpicGen *g) {
            QTest::mouseClick(g->toothButton(ToothSymbols::Quadrant::ys, 1), Qt::LeftButton);
            QTest::mouseClick(g->btnOK, Qt::LeftButton);
        });
        QVERIFY(page->changeOrientation(1));
        // Working on row 1 also makes it current. deleteCurrent further down relies on this to hit
        // the second picture.
        QCOMPARE(page->currentRow(), 1);
        // The symbol is stored as an image of its own, not as a list of teeth, hence the decoding
        // before its size is checked.
        const QImage symbol = PictureOps::fromData(pics.orientation(second));
        QCOMPARE(symbol.size(), QSize(57, 27));
        QVERIFY(!page->panelOf(1)->imgSymbol->pixmap().isNull());
        // A click shows it larger beside the small one.
        QTest::mouseClick(page->panelOf(1)->imgSymbol, Qt::LeftButton);
        QVERIFY(page->panelOf(1)->imgSymbol->large()->isVisible());
        // Whole, although the small one sits at the panel's bottom edge.
        QVERIFY(page->panelOf(1)->rect().contains(page->panelOf(1)->imgSymbol->large()->geometry()));

        QVERIFY(page->editCaption(1));
        QVERIFY(page->pnlCaption->isVisible());
        page->edtCaption->clear();
        typeText(page->edtCaption, QStringLiteral("下颌左侧磨牙"));
        // Closing the panel is what saves the caption. No other save step takes place between
        // typing and the check in the store.
        QTest::mouseClick(page->pnlCaption->closeButton(), Qt::LeftButton);
        QVERIFY(!page->pnlCaption->isVisible());
        QCOMPARE(pics.list(id)[1].caption, QStringLiteral("下颌左侧磨牙"));
        QCOMPARE(page->panelOf(1)->lblCaption->text(), QStringLiteral("下颌左侧磨牙"));

        env.prompter.clear();
        env.prompter.buttons.enqueue(PromptButton::Cancel);
        QVERIFY(!page->deleteCurrent());
        QCOMPARE(pictureRows(env, id), 2);
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("删除确认"));
        QCOMPARE(env.prompter.last(), QStringLiteral("您确认要删除本图片记录吗?"));
        env.prompter.buttons.enqueue(PromptButton::Ok);
        // The confirmed deletion goes through the menu action, so its connection is covered too.
        // The cancelled one above called the method directly.
        page->nDelete->trigger();
        QCOMPARE(pictureRows(env, id), 1);
        // The symbol has to go together with its picture.
        QVERIFY(pics.orientation(second).isEmpty());
        QCOMPARE(page->model()->rowCount(), 1);
        // Row 1 was current and no longer exists, so the selection moves to the row that is left.
        QCOMPARE(page->currentRow(), 0);
        // The second panel remains but holds no picture, which its id of -1 tells.
        QCOMPARE(page->panelOf(1)->id(), -1);
    }

    // A caption as long as the store takes, Chinese or not, never changes the
    // record window's size: it is cut to the panel and readable whole as a tooltip.
    void longCaptionKeepsTheWindowsSize()
    {
        TestEnv env;
        auto plain = open(env, "Browse", patient(env, 1));
        QVERIFY(plain);
        // The measure for both captions: a window on a patient whose picture was given no caption.
        const QSize size = plain->size();
        const int minimum = plain->minimumSizeHint().width();
        plain->close();
        // The Chinese text has 14 characters, so four copies make 56 and are cut to 50. The row of
        // W is the wide case for Latin letters.
        for (const QString &caption : {QStringLiteral("上颌右侧第一磨牙远中邻面深龋").repeated(4).left(50), QString(50, u'W')}) {
            QCOMPARE(caption.size(), 50);
            const qint64 id = patient(env, 1);
            PatientPictures pics(env.context());
            pics.setCaption(pics.list(id)[0].id, caption);
            auto w = open(env, "Browse", id);
            QVERIFY(w);
            QCOMPARE(w->size(), size);
            QCOMPARE(w->minimumSizeHint().width(), minimum);
            const QLabel *label = w->pgPictures->panelOf(0)->lblCaption;
            // The label keeps the whole text, so the shortening is a matter of display.
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->toolTip(), caption);
            // Proves that the caption really does not fit. Without this a very wide label would
            // pass the checks above without any cutting.
            QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(caption));
        }
    }

    void largePictureKeepsTheAdjustment()
    {
        TestEnv env;
        const qint64 id = patient(env, 1, QSize(80, 60));
        auto w = open(env, "Browse", id);
        QVERIFY(w);
        PatientPicturesPage *page = w->pgPictures;
        PatientPictures pics(env.context());
        const qint64 pic = page->currentId();
        // Bytes are compared rather than pixels, because encoding a JPEG again can change the data
        // while the size stays the same.
        const QByteArray stored = pics.picture(pic);

        // Only looked at: stored as it was, not re-encoded.
        whenModal<TfmBigPic>([](TfmBigPic *big) { big->reject(); });
        QVERIFY(page->bigPicture());
        QCOMPARE(pics.picture(pic), stored);

        whenModal<TfmBigPic>([](TfmBigPic *big) {
            QCOMPARE(big->windowTitle(), QStringLiteral("图像调整 大小:80 X 60"));
            QTest::mouseClick(big->btnRotateRight, Qt::LeftButton);
            // Closing this way does not discard the rotation: the adjusted picture is stored all
            // the same.
            big->reject();
        });
        QVERIFY(page->bigPicture());
        // A quarter turn swaps the sides, so 80 x 60 becomes 60 x 80.
        QCOMPARE(PictureOps::fromData(pics.picture(pic)).size(), QSize(60, 80));
    }

    void manyPicturesOpenWithOnlyTheVisibleThumbnails()
    {
        TestEnv env;
        const qint64 id = patient(env, 200, QSize(800, 600));
        auto w = open(env, "Browse", id);
        QVERIFY(w);
        PatientPicturesPage *page = w->pgPictures;
        // The model knows all rows at once. It is the thumbnails that are made on demand.
        QCOMPARE(page->model()->rowCount(), 200);
        // The strip has to be on show first, since thumbnails are made for what it displays.
        page->pcSide->setCurrentWidget(page->lvThumbs);
        // They appear while events are processed, so the test waits for the first one instead of
        // checking right away.
        QTRY_VERIFY(page->model()->thumbnailsMade() > 0);
        QCoreApplication::processEvents();
        const int made = page->model()->thumbnailsMade();
        // The exact number depends on how many fit the strip. The limit of 40 leaves room for that
        // and is still far below 200.
        QVERIFY2(made < 40, qPrintable(QString::number(made)));
        // Scrolling to the end makes the ones that come into view, and no more than once.
        page->lvThumbs->scrollToBottom();
        QTRY_VERIFY(page->model()->thumbnailsMade() > made);
        const QModelIndex last = page->model()->index(199);
        // The decoration is an empty image until the thumbnail exists, so it is asked for
        // repeatedly.
        QTRY_VERIFY(!qvariant_cast<QImage>(last.data(Qt::DecorationRole)).isNull());
        const int after = page->model()->thumbnailsMade();
        // A forced repaint asks for the visible thumbnails again. An unchanged count shows that
        // they were kept.
        page->lvThumbs->viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(page->model()->thumbnailsMade(), after);
        // The panels follow the strip.
        page->lvThumbs->setCurrentIndex(last);
        QCOMPARE(page->currentRow(), 199);
        QVERIFY(page->panelOf(199));
    }

    void capturedFrameIsStoredWithThePatient()
    {
        TestEnv env;
        const qint64 id = patient(env);
        auto w = open(env, "Edit", id);
        QVERIFY(w);
        // The frame is stored together with the pending edit, so the test needs a record that is
        // really being edited.
        QVERIFY(w->ADOQueryMaster->isEditing());
        PatientPicturesPage *page = w->pgPictures;
        QImage frame(QSize(640, 480), QImage::Format_RGB32);
        frame.fill(Qt::blue);

        // The patient row is refused (no name): the frame is not stored either.
        w->edtName->clear();
        // Qt sends textEdited for typing but not for clear(), so it is sent by hand to let the
        // form notice the empty name.
        emit w->edtName->textEdited(QString());
        QVERIFY(!page->addCapturedFrame(frame));
        QCOMPARE(env.prompter.last(), QStringLiteral("您没有填写患者姓名!"));
        QCOMPARE(pictureRows(env, id), 0);
        // The record stays in editing after the refusal, so the name can be filled in and the
        // frame added again.
        QVERIFY(w->ADOQueryMaster->isEditing());

        typeText(w->edtName, QStringLiteral("王小芳"));
        // One call writes both the changed name and the picture, and then ends the editing.
        QVERIFY(page->addCapturedFrame(frame));
        QCOMPARE(pictureRows(env, id), 1);
        QCOMPARE(env.db.scalar(QStringLiteral("SELECT hz_Name FROM Oral_Patient WHERE ID = ?"), {id}).toString(),
                 QStringLiteral("王小芳"));
        QVERIFY(!w->ADOQueryMaster->isEditing());
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(PictureOps::fromData(PatientPictures(env.context()).picture(page->currentId())).size(), QSize(640, 480));
    }

    void withoutCameraEveryCommandSaysSo()
    {
        // The messages below appear just when no camera is found, so a machine with one cannot run
        // this test.
        if (!CameraControl::cameras().isEmpty())
            QSKIP("this machine has a camera");
        TestEnv env;
        const qint64 id = patient(env);
        auto w = open(env, "Browse", id);
        QVERIFY(w);
        PatientPicturesPage *page = w->pgPictures;
        const QString none = QStringLiteral("没有找到摄像头,请连接摄像头后再试!");
        // The commands are called as methods, because the buttons for stopping and capturing are
        // disabled at this point.
        QVERIFY(!page->startDevice());
        QCOMPARE(env.prompter.last(), none);
        QVERIFY(!page->deviceStarted());
        QVERIFY(!page->captureClicked());
        QCOMPARE(env.prompter.last(), none);
        QVERIFY(!page->recordClicked());
        QCOMPARE(env.prompter.last(), none);
        QVERIFY(!page->testClicked());
        // This command complains that the device was not started, not that no camera exists. The
        // blanks around the text belong to the message.
        QCOMPARE(env.prompter.last(), QStringLiteral("    你还没有开启设备!    "));
        QVERIFY(!page->btnStop->isEnabled());
        QVERIFY(!page->btnCapture->isEnabled());
        QCOMPARE(pictureRows(env, id), 0);
    }

    void cameraSettingsPanelReadsBackWhatWasSaved()
    {
        TestEnv env;
        const qint64 id = patient(env);
        auto w = open(env, "Browse", id);
        QVERIFY(w);
        PatientPicturesPage *page = w->pgPictures;
        page->showCameraSettings();
        QVERIFY(page->pnlCameraSettings->isVisible());
        QCOMPARE(page->pcCameraSettings->count(), 3);
        // The values shown while nothing has been saved yet: 700 to 1800, without driver.
        QCOMPARE(page->edtLow->text(), QStringLiteral("700"));
        QCOMPARE(page->edtHigh->text(), QStringLiteral("1800"));
        QVERIFY(page->rbWithoutDriver->isChecked());

        // 2000 lies above the upper value of 1800, so the range is refused.
        page->edtLow->setText(QStringLiteral("2000"));
        QVERIFY(!page->saveCameraSettings());
        QCOMPARE(env.prompter.last(), QStringLiteral("摄像延时范围必须是整数,且前一个值不大于后一个值!"));

        // The upper value is still 1800, so 600 makes the range valid again.
        page->edtLow->setText(QStringLiteral("600"));
        page->edtCamFile->setText(QStringLiteral("Snap.exe"));
        page->rbWithDriver->setChecked(true);
        QVERIFY(page->saveCameraSettings());
        QCOMPARE(env.prompter.last(), QStringLiteral("    已经成功存储!       "));
        page->pnlCameraSettings->hide();

        // A second window has fresh widgets, so what it shows must come from the stored settings
        // and not from the first window's fields.
        auto again = open(env, "Browse", id);
        again->pgPictures->showCameraSettings();
        QCOMPARE(again->pgPictures->edtLow->text(), QStringLiteral("600"));
        QCOMPARE(again->pgPictures->edtCamFile->text(), QStringLiteral("Snap.exe"));
        QVERIFY(again->pgPictures->rbWithDriver->isChecked());
    }
};

CLINIC_TEST(PicturesPageTest)
#include "PicturesPageTest.moc"
