#pragma once

#include <QObject>
#include <functional>

// The updater's test classes register themselves; the executable runs the class
// named on its command line (the rest goes to QTest), or all of them.
namespace UpdaterTests {
bool add(const char *name, std::function<QObject *()> make);
} // namespace UpdaterTests

#define UPDATER_TEST(Class) \
    static const bool Class##_registered = UpdaterTests::add(#Class, [] { return static_cast<QObject *>(new Class); });
