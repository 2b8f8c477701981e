// Cold start to the login window: the clinic program started on an existing
// program folder until its login window has been shown (the program ends
// there when CLINIC_EXIT_AT_LOGIN is set), timed from outside. The first
// start creates the folder and its database and is not counted.
//   bench_cold_start [runs]      default 15 runs
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

double startOnce(const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CLINIC_EXIT_AT_LOGIN"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(CLINIC_EXECUTABLE), {QStringLiteral("--home"), home});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the program did not end: %s\n", qPrintable(p.readAllStandardError()));
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("clinic"));
    const double first = startOnce(home);
    if (first < 0)
        return 1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = startOnce(home);
        if (ms < 0)
            return 1;
        times.push_back(ms);
    }
    std::printf("start to login window, existing folder: median %.0f ms, p90 %.0f ms (%d runs; first start %.0f ms)\n",
                Median(times), Percentile(times, 0.9), runs, first);
    return 0;
}
