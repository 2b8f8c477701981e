#pragma once

#include <QString>
#include <functional>

class Database;

// Backup, restore and compaction of the clinic database, without any window.
//
// SQLite: a backup is a consistent copy made with SQLite's online backup API
// while the program (and other workstations) keep working. Restore and
// compaction need the database to themselves: they close our connection, take
// an exclusive lock (refused while another workstation is connected), build
// the new file beside the database, check it, and only then rename it over the
// database, so that a failure at any step leaves the database as it was.
//
// PostgreSQL: backup and restore run pg_dump / pg_restore (custom format) on
// the current schema; compaction runs VACUUM (FULL, ANALYZE) table by table.
//
// Every step reopens our connection before returning, also after a failure.
class DataBackup {
public:
    struct Result {
        bool ok = false;
        QString error; // what failed, for the user
        bool cancelled = false; // stopped on request; the data is as it was
    };
    // percent 0..100, or -1 while the length of the work is unknown.
    using Progress = std::function<void(int percent)>;

    explicit DataBackup(Database &db);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Asked between steps where stopping leaves everything as it was (the copy of
    // a backup, the copy of a restore before the swap, compaction before the swap).
    void setCancel(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    // Pages copied per step of the online backup (SQLite); tests make it small.
    void setPagesPerStep(int pages) { m_pagesPerStep = pages; }

    // Writes a backup of the database to target, replacing a file of that name.
    Result backup(const QString &target);
    // Whether file is a backup of this program's database that restore() accepts.
    Result checkBackupFile(const QString &file);
    // Replaces the database by the backup in file. When keepCurrentAs is
    // given, the data as it stands is backed up there first (after the file
    // passed its check), so that a wrong pick loses nothing.
    Result restore(const QString &file, const QString &keepCurrentAs = QString());
    // Rebuilds the database without its unused space.
    Result compact();

    // pg_dump / pg_restore, or an empty text when not installed.
    static QString pgTool(const QString &name);

private:
    Result sqliteBackup(const QString &target);
    Result sqliteCheck(const QString &file);
    Result sqliteRestore(const QString &file, const QString &keep);
    Result sqliteCompact();
    Result pgBackup(const QString &target);
    Result pgCheck(const QString &file);
    Result pgRestore(const QString &file, const QString &keep);
    Result pgCompact();
    Result runTool(const QString &program, const QStringList &arguments, QString *output = nullptr);
    bool reopen(QString *error);
    void progress(int percent) const;
    bool cancelled() const { return m_cancelled && m_cancelled(); }
    static Result stopped() { return {false, QStringLiteral("已取消"), true}; }

    Database &m_db;
    Progress m_progress;
    std::function<bool()> m_cancelled;
    int m_pagesPerStep = 512;
};
