// Opening the pictures page of a patient with many pictures: the rows listed
// (no picture data), the four panels and the thumbnails in view made, until
// the page is painted; then the cost of one thumbnail against decoding the
// whole picture, and of making every thumbnail (scrolling through the strip).
// Pictures are 800 × 600 JPEGs of a photo-like pattern, as imports store them.
//   bench_pictures [pictures...]      default: 200 1000
#include "BenchSupport.h"
#include "common/AppContext.h"
#include "common/Startup.h"
#include "data/InstallRows.h"
#include "patients/PatientPictures.h"
#include "patients/PatientPicturesPage.h"
#include "patients/PictureListModel.h"
#include "patients/PictureOps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

class SilentPrompter : public Prompter {
public:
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
    PromptButton note()
    {
        ++messages;
        return PromptButton::Ok;
    }
};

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

} // namespace

int main(int argc, char **argv)
{
    SetUpBenchProcess();
    QApplication app(argc, argv);
    const QList<int> sizes = SizesFromArgs(argc, argv, {200, 1000});
    std::printf("%-9s %10s %10s %12s %10s %12s %12s %14s\n", "pictures", "MB stored", "list ms", "page open ms",
                "thumbs", "thumb ms", "full dec ms", "all thumbs ms");
    for (int n : sizes) {
        QTemporaryDir dir;
        ProgramFolder folder(dir.path());
        Startup::prepareFolder(folder, QString());
        Database db;
        DatabaseOptions o;
        o.sqlitePath = folder.databaseFile();
        QString error;
        if (!db.open(o, &error) || !Schema::ensure(db, &error, [&] { InstallRows::fill(db, QStringLiteral("x")); })) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        Clock clock;
        SilentPrompter prompter;
        LoginContext login;
        login.CurrentUserName = LoginContext::kAdministrator;
        login.LoggedIn = true;
        AppContext ctx{db, folder, login, clock, prompter};
        PatientPictures pics(ctx);
        const qint64 patient = db.insertRow(QStringLiteral("Oral_Patient"), {{QStringLiteral("hz_Name"), QStringLiteral("测试")}});
        std::vector<QByteArray> samples;
        for (int i = 0; i < 16; ++i)
            samples.push_back(samplePicture(i));
        qint64 bytes = 0;
        {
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
        page.pcSide->setCurrentWidget(page.lvThumbs);
        page.show();
        QCoreApplication::processEvents();
        t.restart();
        page.setPatient(patient);
        page.repaint();
        QCoreApplication::processEvents(); // the thumbnails in view are made here
        page.repaint();
        const double openMs = t.nsecsElapsed() / 1e6;
        const int thumbsAtOpen = page.model()->thumbnailsMade();

        std::vector<double> thumb, full;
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
            strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->value() + strip->viewport()->height());
            strip->viewport()->repaint();
            QCoreApplication::processEvents();
            if (page.model()->thumbnailsMade() == before && strip->verticalScrollBar()->value() == strip->verticalScrollBar()->maximum())
                break;
        }
        const double allMs = t.nsecsElapsed() / 1e6;
        std::printf("%-9d %10.1f %10.1f %12.1f %10d %12.2f %12.2f %14.0f%s\n", n, bytes / 1048576.0, listMs, openMs,
                    thumbsAtOpen, Median(thumb), Median(full), allMs, prompter.messages ? "  (messages shown: void)" : "");
    }
    return 0;
}
