#pragma once

#include <QObject>
#include <functional>

// Test classes register themselves; the test executable runs the class named on
// its command line (the rest of the arguments go to QTest), or all of them.
namespace TestRegistry {
using Factory = std::function<QObject *()>;
bool add(const char *name, Factory f);
int run(int argc, char **argv);
} // namespace TestRegistry

#define CLINIC_TEST(Class) \
    static const bool Class##_registered = TestRegistry::add(#Class, [] { return static_cast<QObject *>(new Class); });
