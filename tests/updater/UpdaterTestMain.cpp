/*
 * Collects test classes by name before main starts, then runs one or all of them in name order and
 * returns the sum of their failures.
 */
#include "UpdaterTestMain.h"

#include <QApplication>
#include <QTest>
#include <map>
#include <memory>
#include <string>

namespace UpdaterTests {

// A function-local static is built on first use, so registrations from other source files work
// whatever order their static objects are initialised in.
static std::map<std::string, std::function<QObject *()>> &registry()
{
    static std::map<std::string, std::function<QObject *()>> r;
    return r;
}

bool add(const char *name, std::function<QObject *()> make)
{
    registry()[name] = std::move(make);
    return true;
}

} // namespace UpdaterTests

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("软件升级"));
    std::vector<char *> rest{argv[0]};
    std::string only;
    for (int i = 1; i < argc; ++i) {
        // The first argument that is a registered name selects the class; the remaining ones go to
        // QTest, with argv[0] kept in front.
        if (only.empty() && argv[i][0] != '-' && UpdaterTests::registry().count(argv[i]))
            only = argv[i];
        else
            rest.push_back(argv[i]);
    }
    int failures = 0;
    int ran = 0;
    for (auto &[name, make] : UpdaterTests::registry()) {
        if (!only.empty() && name != only)
            continue;
        ++ran;
        std::unique_ptr<QObject> t(make());
        failures += QTest::qExec(t.get(), int(rest.size()), rest.data());
    }
    // Without this, an executable with no registered class would return 0 and pass.
    if (ran == 0) {
        qCritical("no test class ran");
        return 1;
    }
    return failures;
}
