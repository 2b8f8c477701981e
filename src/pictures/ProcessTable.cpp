/*
 * Lists processes through the platform's own interface and finds or ends those matching a file
 * name or path. The two platform branches supply running() and terminate(); the matching functions
 * below build on them and leave out this program's own process. Each call takes a new list, so a
 * process may start or end between listing and acting.
 */
#include "pictures/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#include <tlhelp32.h>
#include <iterator>
#else
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace ProcessTable {

#ifdef Q_OS_WIN

QList<Process> running()
{
    QList<Process> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return out;
    PROCESSENTRY32W entry;
    // Windows requires the structure's size to be set before the first call.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
        Process p;
        p.pid = qint64(entry.th32ProcessID);
        p.name = QString::fromWCharArray(entry.szExeFile);
        // Opening may be refused for some processes; they are still listed, with an empty path,
        // and can match by name only.
        if (HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
            wchar_t buf[MAX_PATH * 2];
            DWORD size = DWORD(std::size(buf));
            if (QueryFullProcessImageNameW(h, 0, buf, &size))
                p.path = QDir::fromNativeSeparators(QString::fromWCharArray(buf, int(size)));
            CloseHandle(h);
        }
        out << p;
    }
    CloseHandle(snap);
    return out;
}

bool terminate(qint64 pid)
{
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!h)
        return false;
    // The ended process reports exit code 1.
    const bool ok = TerminateProcess(h, 1);
    CloseHandle(h);
    return ok;
}

#else

QList<Process> running()
{
    QList<Process> out;
    const uint me = uint(getuid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Process directories in /proc have numeric names; the other entries are skipped.
        if (!ok)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        // Only this user's programs: the others are not ours to end.
        if (QFileInfo(dir).ownerId() != me)
            continue;
        Process p;
        p.pid = pid;
        p.path = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        // The exe link gives no target when it cannot be read; the name then comes from comm,
        // without its trailing newline.
        if (!p.path.isEmpty()) {
            p.name = QFileInfo(p.path).fileName();
        } else {
            QFile comm(dir + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                p.name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!p.name.isEmpty())
            out << p;
    }
    return out;
}

bool terminate(qint64 pid)
{
    // For kill(), zero and negative numbers address process groups, so only positive IDs are let
    // through.
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

#endif

bool matches(const Process &p, const QString &wanted)
{
    const QString w = wanted.trimmed();
    if (w.isEmpty())
        return false;
    if (p.name.compare(w, Qt::CaseInsensitive) == 0)
        return true;
    // Separators are unified and both paths cleaned first, so on Windows C:\cam\snap.exe equals
    // C:/cam/./SNAP.EXE.
    return !p.path.isEmpty() && QDir::cleanPath(p.path).compare(QDir::cleanPath(QDir::fromNativeSeparators(w)), Qt::CaseInsensitive) == 0;
}

int terminateMatching(const QString &wanted)
{
    const qint64 self = QCoreApplication::applicationPid();
    int found = 0;
    for (const Process &p : running()) {
        if (p.pid == self || !matches(p, wanted))
            continue;
        // Counted before the attempt, so the result includes processes that could not be ended.
        ++found;
        terminate(p.pid);
    }
    return found;
}

bool isRunning(const QString &wanted)
{
    // Uses the same exclusion as terminateMatching(), so this program never counts as the one
    // looked for.
    const qint64 self = QCoreApplication::applicationPid();
    for (const Process &p : running())
        if (p.pid != self && matches(p, wanted))
            return true;
    return false;
}

} // namespace ProcessTable
