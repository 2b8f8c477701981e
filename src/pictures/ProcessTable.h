#pragma once

#include <QList>
#include <QString>

// The running programs of this user, as far as the system shows them: Linux
// reads /proc, Windows takes a process snapshot. Used to notice a camera's own
// snapshot program and close it.
namespace ProcessTable {

struct Process {
    qint64 pid = 0;
    QString name; // executable file name ("snap.exe")
    QString path; // full executable path, empty when the system does not tell
};

QList<Process> running();
// Asks the system to end the process at once; false when it may not or could not.
bool terminate(qint64 pid);

// Whether a process is the program named: its file name or its full path,
// compared without regard to case. An empty name names nothing.
bool matches(const Process &p, const QString &wanted);

// Ends every running process the name matches (never this program itself);
// how many were found.
int terminateMatching(const QString &wanted);
bool isRunning(const QString &wanted);

} // namespace ProcessTable
