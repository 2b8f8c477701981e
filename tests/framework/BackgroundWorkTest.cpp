/*
 * Runs BackgroundWork::run against a real window and checks three promises: the work runs on
 * another thread while the window thread keeps handling events, pressing cancel reaches the work,
 * and an exception thrown in the work comes out of run. The test bodies count on run returning
 * only when the work has ended, since the lambdas write to locals that are read straight
 * afterwards. Anything that must happen meanwhile is therefore set up as a timer before the call.
 */
#include "support/TestMain.h"

#include "framework/BackgroundWork.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <stdexcept>

// Long work on a worker thread while the window keeps painting.
class BackgroundWorkTest : public QObject {
    Q_OBJECT

    static QDialog *progressWindow(QWidget *over)
    {
        return over->findChild<QDialog *>(QStringLiteral("testProgress"));
    }

private slots:
    void workRunsBesideAPaintingWindow()
    {
        QWidget over;
        over.setWindowTitle(QStringLiteral("数据备份"));
        over.show();
        QThread *gui = QThread::currentThread();
        QThread *worker = nullptr;
        bool painted = false;
        QSemaphore seen;      // the window thread saw the progress window
        int ticks = 0;        // the window thread's timer kept running
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            QDialog *d = progressWindow(&over);
            // The bar reads 50 only after the worker's report has reached the window thread, so a
            // release proves the whole trip. The check on available keeps later ticks from piling
            // up permits that nobody has taken yet.
            if (d && d->isVisible() && d->findChild<QProgressBar *>()->value() == 50 && seen.available() == 0)
                seen.release();
        });
        timer.start(5);
        BackgroundWork::run(&over, QStringLiteral("testProgress"), QStringLiteral("正在备份数据..."), false,
                            [&](BackgroundWork::Progress &progress) {
                                worker = QThread::currentThread();
                                progress.report(50);
                                // Holds the work open until the timer has seen the bar. If run
                                // blocked the window thread, no tick could release the semaphore,
                                // and this would give up after 5 seconds with painted false.
                                painted = seen.tryAcquire(1, 5000); // the window thread was free meanwhile
                            });
        QVERIFY(painted);
        QVERIFY(worker && worker != gui);
        QVERIFY(ticks > 0);
        QDialog *d = progressWindow(&over);
        QVERIFY(!d || !d->isVisible());
    }

    void cancelIsPassedToTheWork()
    {
        QWidget over;
        over.show();
        std::atomic<bool> stopped{false};
        // Queued before run, because the next statement after run is reached only when the work is
        // over. It fires from the event handling that goes on during the work.
        QTimer::singleShot(20, this, [&] {
            QDialog *d = progressWindow(&over);
            QVERIFY(d);
            QCOMPARE(d->findChild<QLabel *>()->text(), QStringLiteral("正在恢复数据..."));
            auto *cancel = d->findChild<QPushButton *>(QStringLiteral("btnCancel"));
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        BackgroundWork::run(&over, QStringLiteral("testProgress"), QStringLiteral("正在恢复数据..."), true,
                            [&](BackgroundWork::Progress &progress) {
                                // The bound ends the loop after about 10 seconds (1000 rounds of
                                // 10 ms), so a cancel that never arrives fails the test instead of
                                // hanging it.
                                for (int i = 0; i < 1000 && !progress.cancelled(); ++i) {
                                    progress.report(-1);
                                    QThread::msleep(10);
                                }
                                stopped = progress.cancelled();
                            });
        QVERIFY(stopped);
    }

    void anExceptionReachesTheCaller()
    {
        QWidget over;
        bool caught = false;
        try {
            BackgroundWork::run(&over, QStringLiteral("testProgress"), QStringLiteral("正在导出数据..."), false,
                                [](BackgroundWork::Progress &) { throw std::runtime_error("磁盘已满"); });
        } catch (const std::runtime_error &e) {
            caught = QString::fromUtf8(e.what()) == QStringLiteral("磁盘已满");
        }
        QVERIFY(caught);
    }
};

CLINIC_TEST(BackgroundWorkTest)
#include "BackgroundWorkTest.moc"
