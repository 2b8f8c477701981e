/*
 * Collects the test classes that register themselves and runs one or all of them in a single
 * QApplication. A process started as a helper for another test is handed over first and leaves
 * before any window setup.
 */
#include "support/TestMain.h"

#include "support/CrashHarness.h"
#include "support/DeskProcess.h"

#include "common/AppLook.h"
#include "common/DateFormats.h"
#include "common/Startup.h"

#include <QApplication>
#include <QTest>
#include <map>
#include <memory>
#include <string>

namespace TestRegistry {

// A static inside the function exists on first use, so registrations from other sources' static
// initialisers can come in any order. The map makes the classes run by name.
static std::map<std::string, Factory> &registry()
{
    static std::map<std::string, Factory> r;
    return r;
}

bool add(const char *name, Factory f)
{
    registry()[name] = std::move(f);
    return true;
}

int run(int argc, char **argv)
{
    // Started again by the crash harness: run the one save and leave.
    if (int code = 0; CrashHarness::childMain(argc, argv, &code))
        return code;
    // Started again as another workstation: serve its rounds and leave.
    if (int code = 0; DeskProcess::childMain(argc, argv, &code))
        return code;
    // QApplication picks its platform when constructed, so this comes first; a value already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppLook::prepareLocale();
    QApplication app(argc, argv);
    Startup::nameApplication(); // as the program does
    AppLook::install(app);
    DateFormats::install();
    std::vector<char *> rest{argv[0]};
    std::string only;
    for (int i = 1; i < argc; ++i) {
        // Only the first known class name is taken; later arguments go to QTest.
        if (only.empty() && argv[i][0] != '-' && registry().count(argv[i]))
            only = argv[i];
        else
            rest.push_back(argv[i]);
    }
    int failures = 0;
    int ran = 0;
    for (auto &[name, make] : registry()) {
        if (!only.empty() && name != only)
            continue;
        ++ran;
        std::unique_ptr<QObject> t(make());
        // qExec returns the number of failures, so the sum is 0 when everything passed.
        failures += QTest::qExec(t.get(), int(rest.size()), rest.data());
    }
    if (ran == 0) {
        qCritical("no test class ran");
        return 1;
    }
    return failures;
}

} // namespace TestRegistry

int main(int argc, char **argv)
{
    return TestRegistry::run(argc, argv);
}
