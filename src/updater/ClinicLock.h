#pragma once

#include <QString>

// The clinic program holds a lock file "rozozirazo-<process id>.lock" in the
// user's runtime folder for as long as it runs (one per running instance, since
// several may share a database). Files may only be replaced when none is held.
// The clinic's main.cpp computes the same folder; keep the two in step.
namespace ClinicLock {

QString defaultFolder();

// True when a running clinic holds one of the locks in folder. Locks left by a
// program that died are stale and are cleared on the way.
bool clinicRunning(const QString &folder);

} // namespace ClinicLock
