// Opening the pictures page of a patient with many pictures: the rows listed
// (no picture data), the four panels and the thumbnails in view made, until
// the page is painted; then the cost of one thumbnail against decoding the
// whole picture, and of making every thumbnail (scrolling through the strip).
// Pictures are 800 × 600 JPEGs of a photo-like pattern, as imports store them.
// Then the clinical record with camera-sized photos and a long note: importing
// photos of 24 to 108 megapixels (time and peak memory), showing a revisit of
// ten 6000 × 4000 photos, and typing into a note of 250,000 characters.
//   bench_pictures [pictures...]      default: 200 1000
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Startup.h"
#include "data/InstallRows.h"
#include "framework/RichNote.h"
#include "framework/RichNoteEdit.h"
#include "notation/ToothSymbols.h"
#include "patients/PatientNotesPage.h"
#include "patients/TfmHZ_infoEdit.h"
#include "pictures/PatientPictures.h"
#include "pictures/PatientPicturesPage.h"
#include "pictures/PictureListModel.h"
#include "pictures/PictureOps.h"
#include "revisits/RevisitRecords.h"
#include "revisits/TfmFuZheng.h"
#include "support/LargePictures.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QInputMethodEvent>
#include <QTextDocument>
#include <cstdio>

namespace {

// Answers every dialog at once, so that no run waits for a person. Messages and questions are
// counted; requests for a text, file or folder come back empty and are not.
class SilentPrompter : public Prompter {
public:
    // Read at the end of each table row: any message means that something unplanned happened while
    // timing, and the row is marked void.
    int messages = 0;
    PromptButton MsgWarn(const QString &, const QString &) override { return note(); }
    PromptButton MsgAskOKCancel(const QString &, const QString &) override { return note(); }
    PromptButton MsgAskYesNoCancel(const QString &, const QString &) override { return note(); }
    PromptButton MsgAskYesNo(const QString &, const QString &) override { return note(); }
    void ShowMessage(const QString &) override { note(); }
    void ShowError(const QString &) override { note(); }
    std::optional<QString> InputText(const QString &, const QString &, const QString &) override { return {}; }
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFileName(const QString &, const QString &, const QString &, QString *) override { return {}; }
    QString ExistingDirectory(const QString &, const QString &) override { return {}; }

private:
    // The shared answer of the six message kinds. It is Ok for the yes/no questions too.
    PromptButton note()
    {
        ++messages;
        return PromptButton::Ok;
    }
};

// A new program folder and store, the administrator logged in.
struct Clinic {
    // The order of the members matters. The folder takes its path from dir, so dir must be made
    // first; on destruction the order is reversed, so ctx and db are gone before the temporary
    // folder is removed.
    QTemporaryDir dir;
    ProgramFolder folder{dir.path()};
    Database db;
    Clock clock;
    SilentPrompter prompter;
    // Null until open() has succeeded, so callers must check its result before they use the
    // context.
    std::unique_ptr<AppContext> ctx;

    bool open()
    {
        Startup::prepareFolder(folder, QString());
        DatabaseOptions o;
        o.sqlitePath = folder.databaseFile();
        QString error;
        // The schema is only made if the store opened, and the callback supplies the rows of a new
        // installation. Both steps report through the same error text.
        if (!db.open(o, &error) || !Schema::ensure(db, &error, [&] { InstallRows::fill(db, QStringLiteral("x")); })) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        LoginContext login;
        login.CurrentUserName = LoginContext::kAdministrator;
        login.LoggedIn = true;
        // Built last, when the store is ready and the login is filled in, because the pages and
        // windows take their user from it.
        ctx = std::make_unique<AppContext>(AppContext{db, folder, login, clock, prompter});
        return true;
    }
};

// The seed fixes the two gradient colours and the 300 outlines, so each run works on the same set
// of pictures. The outlines add the edges that a bare gradient lacks and that make a JPEG larger.
QByteArray samplePicture(int seed)
{
    QImage img(800, 600, QImage::Format_RGB32);
    QRandomGenerator rnd(quint32(seed + 1));
    QPainter p(&img);
    QLinearGradient g(0, 0, 800, 600);
    g.setColorAt(0, QColor::fromHsv(int(rnd.bounded(360)), 120, 220));
    g.setColorAt(1, QColor::fromHsv(int(rnd.bounded(360)), 160, 90));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 300; ++i) {
        p.setPen(QColor::fromRgb(rnd.generate()));
        p.drawEllipse(QPoint(int(rnd.bounded(800)), int(rnd.bounded(600))), int(rnd.bounded(40)), int(rnd.bounded(40)));
    }
    return PictureOps::toJpeg(img);
}

// A photo as a camera takes it: smooth shading with fine grain, so that it
// compresses like one (a few megabytes at 24 megapixels).
QByteArray cameraPhoto(QSize size)
{
    // Four bytes a pixel, which is what lets each scan line be written as QRgb below. At 6000 ×
    // 4000 this is 96 MB in memory.
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rnd(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // One value for all three channels, so the grain changes the brightness and hardly the
            // hue.
            const int grain = int(rnd.bounded(24));
            // Red rises from left to right and green from top to bottom. At the far right red
            // reaches at most 90 + 119 + 23 = 232, so the bounds are not met with these numbers;
            // they guard against changes to them.
            line[x] = qRgb(qBound(0, 90 + x * 120 / size.width() + grain, 255), qBound(0, 60 + y * 100 / size.height() + grain, 255),
                           qBound(0, 120 + grain, 255));
        }
    }
    return PictureOps::toJpeg(img);
}

// Peak memory growth (MiB) and time (ms) of one piece of work.
struct Cost {
    double ms = 0;
    // Stays at -1 where the peak could not be measured, which keeps that apart from a true growth
    // of 0.
    double peakMiB = -1;
};
// Runs the work once. The peak is reset first and the resident size read next, so the result is
// the growth above what the process already held, not its total size.
Cost measure(const std::function<void()> &work)
{
    const bool measured = LargePictures::resetPeakMemory();
    const qint64 before = LargePictures::residentMemoryKiB();
    QElapsedTimer t;
    t.start();
    work();
    Cost c;
    // The time is taken before the memory is asked for, so that reading the peak is not counted.
    c.ms = t.nsecsElapsed() / 1e6;
    // Without a reset the peak could stem from earlier work, and without a baseline there is
    // nothing to subtract.
    if (measured && before > 0)
        c.peakMiB = (LargePictures::peakMemoryKiB() - before) / 1024.0;
    return c;
}

void cameraImports(const QTemporaryDir &dir, const QByteArray &photo)
{
    std::printf("\nImporting camera photos (stored 800 wide)\n%-26s %10s %10s %14s\n", "photo", "import ms", "peak MiB",
                "whole dec ms");
    // The import takes a path, so the photo made in memory is written out first, untimed.
    const QString realistic = dir.filePath(QStringLiteral("camera.jpg"));
    QFile f(realistic);
    f.open(QIODevice::WriteOnly);
    f.write(photo);
    f.close();
    struct Case {
        const char *name;
        QString file;
    };
    const QString plain48 = dir.filePath(QStringLiteral("48mp.jpg")), plain108 = dir.filePath(QStringLiteral("108mp.jpg"));
    LargePictures::writePlainJpeg(plain48, QSize(8000, 6000), QColor(30, 110, 190));
    LargePictures::writePlainJpeg(plain108, QSize(12000, 9000), QColor(30, 110, 190));
    for (const Case &c : {Case{"6000x4000 photo-like", realistic}, Case{"8000x6000 plain", plain48},
                          Case{"12000x9000 plain", plain108}}) {
        PatientPictures::Imported in;
        // The result is kept outside the lambda because its error text is printed at the end of
        // the row.
        const Cost cost = measure([&] { in = PatientPictures::importFile(c.file); });
        // What showing or importing cost when the whole picture was decoded (where Qt still allows it).
        QImage whole;
        const Cost old = measure([&] { whole = QImage(c.file); });
        // A whole picture that Qt would not decode is null and shown as refused. At four bytes a
        // pixel the 12000 × 9000 one needs 432 MB, against 96 MB for the first.
        std::printf("%-26s %10.1f %10.1f %14s%s\n", c.name, cost.ms, cost.peakMiB,
                    whole.isNull() ? "refused" : qPrintable(QString::number(old.ms, 'f', 1)),
                    in.error.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + in.error + u')'));
    }
}

void revisitWithLargePhotos(AppContext &ctx, const QByteArray &photo)
{
    const qint64 patient = ctx.db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("复诊")}});
    RevisitRecords records(ctx.db);
    // The visit without pictures comes first, at position 0, so there is somewhere to switch to
    // between timings; the one with ten photos is at position 1.
    const qint64 empty = ctx.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), patient}, {QStringLiteral("CS"), 1}});
    const qint64 full = ctx.db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), patient}, {QStringLiteral("CS"), 2}});
    Q_UNUSED(empty);
    for (int i = 0; i < 10; ++i)
        records.addPicture(full, photo);
    // The text carries the mode, the table and the patient's ID. The window belongs to the
    // unique_ptr, since it is given no parent.
    std::unique_ptr<TfmFuZheng> w(TfmDataEdit::CreateWithMode<TfmFuZheng>(ctx, nullptr, QStringLiteral("Browse-fuZheng-%1").arg(patient)));
    if (!w)
        return;
    w->show();
    QCoreApplication::processEvents();
    auto *thumbs = qobject_cast<PictureListModel *>(w->lvPictures->model());
    // The visit on screen, the list painted; its thumbnails come one per turn of the event loop after.
    const auto show = [&](int position) {
        w->showVisit(position);
        QCoreApplication::processEvents();
        w->lvPictures->doItemsLayout();
        w->lvPictures->viewport()->repaint();
    };
    // Asks the model directly instead of turning the event loop, then repaints so that drawing the
    // thumbnails counts as well.
    const auto thumbnails = [&] {
        thumbs->makePending();
        w->lvPictures->viewport()->repaint();
    };
    // The first showing must come before anything else touches the visit: it is the only one that
    // finds no thumbnails made.
    const Cost shown = measure([&] { show(1); });
    const Cost made = measure(thumbnails);
    // Read here, before the repeats, so that it matches the time in made and can divide it.
    const int count = thumbs->thumbnailsMade();
    // Leaves the visit, so that the first repeat below is a real change of visit and not a call
    // for the one already shown.
    show(0);
    std::vector<double> again;
    for (int i = 0; i < 5; ++i) {
        again.push_back(measure([&] {
                            show(1);
                            thumbnails();
                        }).ms);
        // Going back to the empty visit is outside the timing.
        show(0);
    }
    std::vector<double> wholeMs;
    // For comparison, the photo is decoded at full size and only then scaled down to fit 110 × 90.
    // Three runs are enough for a median, as each one handles 24 million pixels.
    for (int i = 0; i < 3; ++i)
        wholeMs.push_back(measure([&] {
                              const QImage thumb = QImage::fromData(photo).scaled(110, 90, Qt::KeepAspectRatio,
                                                                                  Qt::SmoothTransformation);
                              Q_UNUSED(thumb);
                          }).ms);
    // The division is guarded because no thumbnail may have been in view. The peak is that of
    // making them all, not of one.
    std::printf("\nShowing a visit of 10 photos of 6000x4000 (%.1f MB each)\n"
                "the visit shown %.1f ms; then the %d thumbnails in view, one per turn of the event loop: %.1f ms each "
                "(peak %.1f MiB);\nthe visit shown again, thumbnails kept: %.1f ms; "
                "one photo decoded whole for its thumbnail, as before: %.1f ms\n",
                photo.size() / 1048576.0, shown.ms, count, count ? made.ms / count : 0.0, made.peakMiB, Median(again),
                Median(wholeMs));
}

// Builds a note as HTML with bold runs and a few inline tooth symbols, so that the editor handles
// formats and pictures and not just plain text.
QString longNote(int characters)
{
    ToothSymbols::Selection teeth;
    teeth.set(ToothSymbols::ys, 1);
    teeth.set(ToothSymbols::zx, 6);
    const QImage symbol = ToothSymbols::draw(teeth);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    symbol.save(&buffer, "PNG");
    // The symbol is embedded as base64 inside the note, so the stored text needs no other file.
    const QString picture = QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString::fromLatin1(png.toBase64()));
    QString html = QStringLiteral("<html><body>");
    int text = 0;
    // Only visible characters count towards the target, not tags or picture data. The first
    // paragraph has 27; for 250,000 the loop makes about 8,400 paragraphs, and every 500th carries
    // the symbol, 17 in all.
    for (int i = 0; text < characters; ++i) {
        const QString plain = QStringLiteral("第%1次检查:左上6远中邻面龋坏,冷测敏感,").arg(i);
        const QString bold = QStringLiteral("叩痛(+)。");
        html += QStringLiteral("<p>") + plain + QStringLiteral("<b>") + bold + QStringLiteral("</b>")
                + (i % 500 == 0 ? picture : QString()) + QStringLiteral("</p>");
        text += int(plain.size() + bold.size());
    }
    return html + QStringLiteral("</body></html>");
}

void typingInALongNote(AppContext &ctx)
{
    const QString note = longNote(250000);
    const qint64 patient = ctx.db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("长病历")},
                                                                             {QStringLiteral("hz_Oral_Inspection"), note.toUtf8()}});
    std::unique_ptr<TfmHZ_infoEdit> w(TfmDataEdit::CreateWithMode<TfmHZ_infoEdit>(ctx, nullptr,
                                                                                 QStringLiteral("Edit-Oral_Patient-%1").arg(patient)));
    if (!w)
        return;
    // The examination tab is brought to the front before the window is shown, so that the note box
    // is visible and its repaint is part of each key's time.
    w->pcInfo->setCurrentWidget(w->tsExam);
    w->show();
    QCoreApplication::processEvents();
    RichNoteEdit *box = w->pgNotes->reExam;
    box->setFocus();
    // Typing goes on at the end, behind all the existing text.
    box->moveCursor(QTextCursor::End);
    std::vector<double> keys;
    double firstKey = 0;
    for (int i = 0; i < 60; ++i) {
        // One run per key, so each key gives its own value. sendEvent delivers the character
        // before it returns, and processEvents then handles the repaint that follows from it.
        const double ms = MedianMs(1, [&] {
            QInputMethodEvent typed; // as an input method delivers Chinese
            typed.setCommitString(QStringLiteral("牙"));
            QApplication::sendEvent(box, &typed);
            QCoreApplication::processEvents(); // the repaint
        });
        // The first key may carry work done only once, so it is reported apart and the median is
        // taken over the other 59.
        if (i == 0)
            firstKey = ms;
        else
            keys.push_back(ms);
    }
    // The conversion is timed by itself first, with the typed characters in the document; the save
    // follows as a single run.
    const double convert = MedianMs(3, [&] { RichNote::store(*box->document()); });
    const double save = MedianMs(1, [&] { w->saveClicked(); });
    std::printf("\nTyping into a note of %lld characters (%.1f MB stored)\n"
                "per key: median %.2f ms, 95th percentile %.2f ms, the first %.2f ms\n"
                "turning the note into its stored form, once when left or saved (before: at every key): %.1f ms; save %.1f ms\n",
                qlonglong(box->document()->characterCount()), note.toUtf8().size() / 1048576.0, Median(keys),
                Percentile(keys, 0.95), firstKey, convert, save);
}

} // namespace

int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QApplication app(argc, argv);
    const QList<int> sizes = SizesFromArgs(argc, argv, {200, 1000});
    std::printf("%-9s %10s %10s %12s %10s %12s %12s %14s\n", "pictures", "MB stored", "list ms", "page open ms",
                "thumbs", "thumb ms", "full dec ms", "all thumbs ms");
    // Every size gets a clinic of its own, so the pictures of an earlier size do not weigh on the
    // next.
    for (int n : sizes) {
        Clinic clinic;
        if (!clinic.open())
            return 1;
        AppContext &ctx = *clinic.ctx;
        Database &db = clinic.db;
        const SilentPrompter &prompter = clinic.prompter;
        PatientPictures pics(ctx);
        const qint64 patient = db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("测试")}});
        // Sixteen different pictures are used in turn, so 1000 rows need only 16 to be drawn and
        // compressed.
        std::vector<QByteArray> samples;
        for (int i = 0; i < 16; ++i)
            samples.push_back(samplePicture(i));
        qint64 bytes = 0;
        {
            // One transaction holds all the inserts; without it SQLite would commit each one
            // separately.
            Database::Transaction tx(db);
            for (int i = 0; i < n; ++i) {
                pics.add(patient, samples[size_t(i) % samples.size()]);
                bytes += samples[size_t(i) % samples.size()].size();
            }
            tx.commit();
        }

        QElapsedTimer t;
        t.start();
        const size_t listed = pics.list(patient).size();
        const double listMs = t.nsecsElapsed() / 1e6;

        PatientPicturesPage page(ctx, nullptr);
        page.resize(1100, 700);
        // The thumbnail strip is made the current tab before the page is shown, so that its
        // thumbnails are in view and get made.
        page.pcSide->setCurrentWidget(page.lvThumbs);
        page.show();
        // Showing the empty page is finished before the clock restarts, so the page time covers
        // only the change to this patient.
        QCoreApplication::processEvents();
        t.restart();
        page.setPatient(patient);
        page.repaint();
        QCoreApplication::processEvents(); // the thumbnails in view are made here
        page.repaint();
        const double openMs = t.nsecsElapsed() / 1e6;
        // Must be read before the scrolling below makes more.
        const int thumbsAtOpen = page.model()->thumbnailsMade();

        std::vector<double> thumb, full;
        // Both ways work on the same bytes in memory, so no reading from the store is included.
        // Twenty rounds over sixteen samples use the first four twice.
        for (int i = 0; i < 20; ++i) {
            const QByteArray &data = samples[size_t(i) % samples.size()];
            t.restart();
            PatientPictures::thumbnail(data, QSize(110, 82));
            thumb.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            PictureOps::fromData(data);
            full.push_back(t.nsecsElapsed() / 1e6);
        }

        t.restart();
        QListView *strip = page.lvThumbs;
        while (page.model()->thumbnailsMade() < int(listed)) {
            const int before = page.model()->thumbnailsMade();
            // Moves on by one screenful. The scroll bar holds the value at its maximum, so the
            // last step may be shorter.
            strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->value() + strip->viewport()->height());
            strip->viewport()->repaint();
            QCoreApplication::processEvents();
            // Stops only when a step made nothing new and the strip is at its end. Further up, a
            // step without new thumbnails is no reason to stop; at the end, some may still be on
            // their way.
            if (page.model()->thumbnailsMade() == before && strip->verticalScrollBar()->value() == strip->verticalScrollBar()->maximum())
                break;
        }
        // Covers the thumbnails that were not yet made when the page opened.
        const double allMs = t.nsecsElapsed() / 1e6;
        std::printf("%-9d %10.1f %10.1f %12.1f %10d %12.2f %12.2f %14.0f%s\n", n, bytes / 1048576.0, listMs, openMs,
                    thumbsAtOpen, Median(thumb), Median(full), allMs, prompter.messages ? "  (messages shown: void)" : "");
    }

    Clinic clinic;
    if (!clinic.open())
        return 1;
    // Made once, outside any timing, and shared by the import and the revisit.
    const QByteArray photo = cameraPhoto(QSize(6000, 4000));
    cameraImports(clinic.dir, photo);
    revisitWithLargePhotos(*clinic.ctx, photo);
    typingInALongNote(*clinic.ctx);
    return 0;
}
