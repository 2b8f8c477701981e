/*
 * Backs up, checks, restores and compacts the program's database, taking the SQLite or the
 * PostgreSQL path by the database's dialect. New files are first written under a temporary name
 * beside their destination and renamed over it when complete, so a failure or a cancel before that
 * leaves the old file alone. Replacing the live SQLite file needs a fixed order: close our own
 * connection, lock the file alone, swap, release the lock, reopen. PostgreSQL backup and restore
 * run the client tools, while compacting goes through the open connection.
 */
#include "maintenance/DataBackup.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <filesystem>
#include <sqlite3.h>

namespace {

const QString kNotOurDatabase = QStringLiteral("所选文件不是本软件的数据库备份。");
const QString kInUse = QStringLiteral("其他工作站正在使用数据库,请先关闭其他电脑上的本软件再试。");

// Goes through char8_t so that std::filesystem takes the bytes as UTF-8; plain char would be read
// in the local code page on Windows.
std::filesystem::path fsPath(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t *>(utf8.constData()), size_t(utf8.size())));
}

// Renames from over to in one step: either the old or the new file is there, never neither.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    // A rename works only within one file system, which is why the temporary files are made in the
    // destination's own folder. The error_code form reports failure without throwing.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// The names every database of this program has, lower case.
QSet<QString> requiredTables()
{
    QSet<QString> names{QStringLiteral("clinic_schema")};
    for (const TableDef &t : Schema::tables())
        names.insert(t.name.toLower());
    return names;
}

// A file name for new work beside the database; the empty file reserves it.
class TempBeside {
public:
    explicit TempBeside(const QString &nearFile)
        : m_file(QFileInfo(nearFile).absoluteDir().filePath(QStringLiteral("~SMXXXXXX.tmp")))
    {
        m_ok = m_file.open();
        // Closed so that SQLite or an outside tool can open it by name; QTemporaryFile keeps the
        // name after closing.
        m_file.close();
    }
    ~TempBeside()
    {
        // SQLite can leave side files that QTemporaryFile knows nothing of. After a successful
        // rename the main name is gone and its removal does nothing.
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_file.fileName(); }
    QString error() const { return m_file.errorString(); }

private:
    QTemporaryFile m_file;
    bool m_ok = false;
};

// Owns one raw SQLite connection apart from the program's Database, and closes it at the end of
// its scope. It cannot be copied, since two owners would close the same handle twice.
class SqliteFile {
public:
    SqliteFile() = default;
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;
    ~SqliteFile() { close(); }

    bool open(const QString &path, int flags, QString *error)
    {
        close();
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_h, flags, nullptr);
        // SQLite can return a handle even when opening fails: it carries the message and still has
        // to be closed.
        if (rc != SQLITE_OK) {
            if (error)
                *error = m_h ? message() : QString::fromUtf8(sqlite3_errstr(rc));
            close();
            return false;
        }
        sqlite3_extended_result_codes(m_h, 1);
        return true;
    }
    void close()
    {
        if (m_h) {
            sqlite3_progress_handler(m_h, 0, nullptr, nullptr);
            // sqlite3_close() refuses while a statement or a backup is unfinished, so rows() and
            // sqliteBackup() finish theirs first.
            sqlite3_close(m_h);
            m_h = nullptr;
        }
    }
    sqlite3 *handle() const { return m_h; }
    QString message() const { return m_h ? QString::fromUtf8(sqlite3_errmsg(m_h)) : QString(); }

    // Runs a statement, binding one text value when given; returns the first
    // column of every row. False with the store's message on failure.
    bool rows(const QString &sql, QStringList *out, QString *error, const QString &bind = QString())
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = message();
            return false;
        }
        // Tests for null, not for empty, so an empty text is still bound as a value.
        if (!bind.isNull()) {
            const QByteArray b = bind.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is gone before the first
            // step runs.
            sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        int rc;
        // Steps to the end even when no list is wanted: a statement has done all its work only at
        // SQLITE_DONE.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (out)
                *out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            if (error)
                *error = message();
            return false;
        }
        return true;
    }
    bool exec(const QString &sql, QString *error, const QString &bind = QString())
    {
        return rows(sql, nullptr, error, bind);
    }

private:
    sqlite3 *m_h = nullptr;
};

// Checks an open SQLite file: it is a database, has our tables, a version this
// program knows, and passes the integrity check.
DataBackup::Result checkSqliteDatabase(SqliteFile &f)
{
    QStringList names;
    QString error;
    // Opening does not yet read the file, so one that is no database at all fails at this first
    // query.
    if (!f.rows(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='table'"), &names, &error))
        return {false, kNotOurDatabase + u'\n' + error};
    const QSet<QString> have(names.cbegin(), names.cend());
    for (const QString &t : requiredTables())
        if (!have.contains(t))
            return {false, kNotOurDatabase + QStringLiteral("\n缺少数据表 ") + t};
    QStringList version;
    // Exactly one version row must exist. Text that is not a number converts to 0 and is refused
    // with it.
    if (!f.rows(QStringLiteral("SELECT version FROM clinic_schema"), &version, &error) || version.size() != 1
        || version.first().toInt() < 1)
        return {false, kNotOurDatabase};
    // Only a newer version is refused; an older one passes, as reopen() upgrades it after a
    // restore.
    if (version.first().toInt() > Schema::kVersion)
        return {false, QStringLiteral("这个备份来自较新版本的程序(数据库版本 %1),请先升级本软件。").arg(version.first())};
    QStringList check;
    if (!f.rows(QStringLiteral("PRAGMA integrity_check"), &check, &error))
        return {false, QStringLiteral("数据库文件已损坏: ") + error};
    // A sound file answers with the single row "ok". Otherwise the rows describe the damage, and
    // the first is shown.
    if (check != QStringList{QStringLiteral("ok")})
        return {false, QStringLiteral("数据库文件已损坏: ") + check.value(0)};
    return {true, {}};
}

// Takes the database for ourselves: no other connection may be open, and none
// can open while we hold it. The file is left in rollback-journal mode with its
// WAL folded in, so nothing of it lives outside the main file.
bool lockAlone(SqliteFile &guard, const QString &dbPath, QString *error)
{
    if (!guard.open(dbPath, SQLITE_OPEN_READWRITE, error))
        return false;
    // Gives other connections up to two seconds to let go before the file counts as in use.
    sqlite3_busy_timeout(guard.handle(), 2000);
    QString e;
    QStringList mode;
    // The order matters. The locking mode takes effect at the next access, which the count
    // provides. Leaving WAL mode then folds the log into the main file and fails while others are
    // connected. The empty exclusive transaction takes the write lock, and exclusive mode keeps it
    // after the COMMIT.
    if (!guard.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &e)
        || !guard.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), &e)
        || !guard.rows(QStringLiteral("PRAGMA journal_mode=DELETE"), &mode, &e)
        || !guard.exec(QStringLiteral("BEGIN EXCLUSIVE"), &e) || !guard.exec(QStringLiteral("COMMIT"), &e)) {
        // Read before close() drops the handle. The mask turns a detailed code into its basic one:
        // 517, a kind of busy, gives 5, which is SQLITE_BUSY.
        const int code = sqlite3_errcode(guard.handle()) & 0xff;
        *error = (code == SQLITE_BUSY || code == SQLITE_LOCKED) ? kInUse : e;
        guard.close();
        return false;
    }
    if (mode.value(0).compare(QStringLiteral("delete"), Qt::CaseInsensitive) != 0) {
        *error = kInUse;
        guard.close();
        return false;
    }
    // The shared-memory index of the old file must not be taken for the new one.
    QFile::remove(dbPath + QStringLiteral("-shm"));
    // A log that is still there belongs to the old file, and SQLite could apply it to the new one
    // after the swap.
    if (QFileInfo::exists(dbPath + QStringLiteral("-wal"))) {
        *error = kInUse;
        guard.close();
        return false;
    }
    return true;
}

// Gives one "name=count" text per table in schema order, so two databases compare as plain lists.
// An empty list means that a query failed.
QStringList countRows(SqliteFile &f, QString *error)
{
    QStringList counts;
    for (const TableDef &t : Schema::tables()) {
        QStringList n;
        if (!f.rows(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name), &n, error))
            return {};
        counts << t.name + u'=' + n.value(0);
    }
    return counts;
}

} // namespace

DataBackup::DataBackup(Database &db) : m_db(db) {}

// Does nothing without a callback. Callers pass -1 where they cannot tell how much of the work is
// done.
void DataBackup::progress(int percent) const
{
    if (m_progress)
        m_progress(percent);
}

// Returns at once when the database is already open. A failure is added below any text already in
// error, so the first cause stays on top.
bool DataBackup::reopen(QString *error)
{
    if (m_db.isOpen())
        return true;
    QString e;
    // A backup from an older version of the program is brought up to date at once.
    if (m_db.open(m_db.options(), &e) && Schema::ensure(m_db, &e))
        return true;
    if (error)
        *error = (error->isEmpty() ? QString() : *error + u'\n') + QStringLiteral("数据库无法重新打开: ") + e;
    return false;
}

// The result is empty when no such program is on the search path.
QString DataBackup::pgTool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

DataBackup::Result DataBackup::backup(const QString &target)
{
    if (target.isEmpty())
        return {false, QStringLiteral("没有给出备份文件名。")};
    return m_db.dialect().isPostgres() ? pgBackup(target) : sqliteBackup(target);
}

DataBackup::Result DataBackup::checkBackupFile(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return {false, QStringLiteral("找不到文件 ") + file};
    return m_db.dialect().isPostgres() ? pgCheck(file) : sqliteCheck(file);
}

DataBackup::Result DataBackup::restore(const QString &file, const QString &keepCurrentAs)
{
    if (!QFileInfo(file).isFile())
        return {false, QStringLiteral("找不到文件 ") + file};
    return m_db.dialect().isPostgres() ? pgRestore(file, keepCurrentAs) : sqliteRestore(file, keepCurrentAs);
}

DataBackup::Result DataBackup::compact()
{
    return m_db.dialect().isPostgres() ? pgCompact() : sqliteCompact();
}

// ---- SQLite ---------------------------------------------------------------

DataBackup::Result DataBackup::sqliteBackup(const QString &target)
{
    const QString dbPath = m_db.options().sqlitePath;
    // The finished copy is renamed over target, which here would swap the live file under its open
    // connections.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(dbPath).absoluteFilePath())
        return {false, QStringLiteral("备份文件不能是数据库文件本身。")};
    TempBeside tmp(target);
    if (!tmp.ok())
        return {false, QStringLiteral("无法写入 ") + QFileInfo(target).absolutePath() + u'\n' + tmp.error()};
    QString error;
    {
        // Both connections close at the end of this block, so neither has the copy open when it is
        // renamed.
        SqliteFile src, dst;
        if (!src.open(dbPath, SQLITE_OPEN_READWRITE, &error) || !dst.open(tmp.path(), SQLITE_OPEN_READWRITE, &error))
            return {false, error};
        sqlite3_busy_timeout(src.handle(), 10000);
        sqlite3_backup *b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
        if (!b)
            return {false, dst.message()};
        int pages = m_pagesPerStep;
        int restarts = 0;
        int lastRemaining = -1;
        int busyWaits = 0;
        // Has no value when a cancel comes before the first step, so stop is tested below before
        // rc is read.
        int rc;
        bool stop = false;
        for (;;) {
            if ((stop = cancelled()))
                break;
            rc = sqlite3_backup_step(b, pages);
            const int remaining = sqlite3_backup_remaining(b);
            const int total = sqlite3_backup_pagecount(b);
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // Allows 200 waits of 50 ms, about ten seconds of sleep over the whole copy, since
                // a good step does not reset the count. The next busy answer ends the loop with rc
                // still busy, which is reported as a failure.
                if (++busyWaits > 200)
                    break;
                sqlite3_sleep(50);
                continue;
            }
            if (rc != SQLITE_OK)
                break;
            // Another workstation's write makes the copy start over. When that keeps
            // happening, copy the rest in one step: it reads one consistent state
            // while writers carry on.
            if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts >= 3)
                pages = -1;
            // The remainder normally falls, as in 900, 800, 700; a rise to 950 after that shows
            // that the copy began again.
            lastRemaining = remaining;
            // The total guards the division. With 400 pages and 100 remaining this shows 75
            // percent, and the 64-bit product does not overflow in a large database.
            if (total > 0)
                progress(int(100LL * (total - remaining) / total));
        }
        // Needed on every way out of the loop, a cancel included: it frees the backup and its
        // locks, and must come before either connection closes.
        const int finished = sqlite3_backup_finish(b);
        if (stop)
            return stopped(); // the target was never touched; the copy goes with tmp
        if (rc != SQLITE_DONE || finished != SQLITE_OK)
            return {false, QStringLiteral("复制数据库失败: ")
                               + (finished != SQLITE_OK ? dst.message() : QString::fromUtf8(sqlite3_errstr(rc)))};
        // The copy carries the WAL flag of the source; make it one self-contained file.
        if (!dst.exec(QStringLiteral("PRAGMA journal_mode=DELETE"), &error))
            return {false, error};
        dst.close();
    }
    progress(100);
    if (!replaceFile(tmp.path(), target, &error))
        return {false, QStringLiteral("无法写入 ") + target + u'\n' + error};
    return {true, {}};
}

DataBackup::Result DataBackup::sqliteCheck(const QString &file)
{
    // Checked on a private copy: opening a file can change it (a journal left
    // in it would be rolled back), and the user's backup must stay as it is.
    TempBeside tmp(m_db.options().sqlitePath);
    if (!tmp.ok())
        return {false, tmp.error()};
    // QFile::copy() does not overwrite, so the reserved empty file has to go first. The copy takes
    // over its name and is removed along with tmp.
    QFile::remove(tmp.path());
    if (!QFile::copy(file, tmp.path()))
        return {false, QStringLiteral("无法读取 ") + file};
    // Declared after tmp, so it is destroyed first and the file is closed before tmp deletes it.
    SqliteFile f;
    QString error;
    if (!f.open(tmp.path(), SQLITE_OPEN_READWRITE, &error))
        return {false, kNotOurDatabase + u'\n' + error};
    return checkSqliteDatabase(f);
}

DataBackup::Result DataBackup::sqliteRestore(const QString &file, const QString &keep)
{
    const QString dbPath = m_db.options().sqlitePath;
    TempBeside tmp(dbPath);
    if (!tmp.ok())
        return {false, tmp.error()};

    // 1. Copy the backup beside the database.
    {
        QFile in(file), out(tmp.path());
        if (!in.open(QIODevice::ReadOnly))
            return {false, QStringLiteral("无法读取 ") + file + u'\n' + in.errorString()};
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {false, out.errorString()};
        // At least one, so that an empty file does not cause a division by zero.
        const qint64 size = qMax<qint64>(1, in.size());
        qint64 done = 0;
        QByteArray chunk;
        // Reads 1 MiB at a time. An empty chunk means either the end or a read error; in.error()
        // tells them apart after the loop.
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                return {false, QStringLiteral("磁盘写入失败: ") + out.errorString()};
            done += chunk.size();
            // Copying fills the first 40 percent of the bar: 5 MB of a 10 MB file shows 20.
            progress(int(40 * done / size));
            if (cancelled())
                return stopped();
        }
        if (in.error() != QFile::NoError)
            return {false, QStringLiteral("无法读取 ") + file + u'\n' + in.errorString()};
        // A late write error would otherwise surface when out closes in its destructor, where
        // nobody sees it.
        if (!out.flush())
            return {false, out.errorString()};
    }

    // 2. Check it is one of ours and make it self-contained.
    {
        SqliteFile f;
        QString error;
        if (!f.open(tmp.path(), SQLITE_OPEN_READWRITE, &error))
            return {false, kNotOurDatabase + u'\n' + error};
        progress(-1);
        // The live database is still open at this point, so a wrong or damaged file is turned away
        // before anything is closed.
        const Result r = checkSqliteDatabase(f);
        if (!r.ok)
            return r;
        if (!f.exec(QStringLiteral("PRAGMA journal_mode=DELETE"), &error))
            return {false, error};
    }
    if (!keep.isEmpty()) {
        const Result kept = sqliteBackup(keep);
        // A cancel is passed on unchanged; wrapped like the errors below, it would look like a
        // failed save.
        if (kept.cancelled)
            return kept;
        if (!kept.ok)
            return {false, QStringLiteral("无法保存当前数据: ") + kept.error};
    }
    progress(80);
    if (cancelled())
        return stopped(); // the last point before the swap

    // 3. Swap it in while nobody else is connected.
    m_db.close();
    QString error;
    {
        SqliteFile guard;
        // Our own connection is closed by now, or it would count as another user. On failure the
        // old file is still in place and is opened again.
        if (!lockAlone(guard, dbPath, &error)) {
            reopen(&error);
            return {false, error};
        }
        // The guard still holds the old file, so no other workstation can write to it between the
        // locking and the swap.
        if (!replaceFile(tmp.path(), dbPath, &error)) {
            // Releases the exclusive lock, which would otherwise shut out our own reopen().
            guard.close();
            error = QStringLiteral("无法替换数据库文件: ") + error;
            reopen(&error);
            return {false, error};
        }
    }
    progress(100);
    // The guard is gone, so the restored file can be opened. A failure here leaves that file in
    // place; the former data is then in the keep file, if one was named.
    if (!reopen(&error))
        return {false, error};
    return {true, {}};
}

DataBackup::Result DataBackup::sqliteCompact()
{
    const QString dbPath = m_db.options().sqlitePath;
    TempBeside tmp(dbPath);
    if (!tmp.ok())
        return {false, QStringLiteral("无法建立临时文件: ") + tmp.error()};
    m_db.close();
    // The work under the exclusive lock; an error text when it did not finish.
    // The lock ends with it, before our connection opens again.
    const QString failed = [&]() -> QString {
        QString error;
        SqliteFile guard;
        if (!lockAlone(guard, dbPath, &error))
            return error;
        progress(-1);
        // Keeps the window painting while SQLite works.
        sqlite3_progress_handler(
            guard.handle(), 100000,
            [](void *self) {
                // The lambda captures nothing, so that it converts to the plain function pointer
                // SQLite expects; the object arrives through self.
                auto *backup = static_cast<DataBackup *>(self);
                backup->progress(-1);
                return backup->cancelled() ? 1 : 0; // interrupts the VACUUM; the database stays as it was
            },
            this);
        // Counted under the lock, so no other connection can change the numbers before they are
        // compared with the copy.
        QStringList before = countRows(guard, &error);
        if (before.isEmpty())
            return QStringLiteral("读取数据库失败: ") + error;
        // VACUUM INTO takes an existing target only if it is empty, as the reserved file is. It
        // writes the compacted copy there and leaves the source unchanged.
        if (!guard.exec(QStringLiteral("VACUUM INTO ?"), &error, tmp.path()))
            return QStringLiteral("压缩数据库失败: ") + error;
        sqlite3_progress_handler(guard.handle(), 0, nullptr, nullptr);
        {
            // Closes at the end of its block, before the file it has open is renamed.
            SqliteFile check;
            if (!check.open(tmp.path(), SQLITE_OPEN_READWRITE, &error))
                return QStringLiteral("压缩后的数据库无法打开: ") + error;
            const Result r = checkSqliteDatabase(check);
            if (!r.ok)
                return QStringLiteral("压缩后的数据库检查未通过: ") + r.error;
            // A failed count returns an empty list, which differs from before as well, so it also
            // stops the swap.
            if (countRows(check, &error) != before)
                return QStringLiteral("压缩后的数据库行数与原数据库不一致。");
            if (!check.exec(QStringLiteral("PRAGMA journal_mode=DELETE"), &error))
                return error;
        }
        if (cancelled())
            return stopped().error; // the last point before the swap
        if (!replaceFile(tmp.path(), dbPath, &error))
            return QStringLiteral("无法替换数据库文件: ") + error;
        return {};
    }();
    QString error = failed;
    // Runs whether or not the work succeeded. It adds to a copy of the text, so failed still
    // decides the outcome below.
    if (!reopen(&error))
        return {false, error};
    if (!failed.isEmpty()) // stopped on request (the progress handler interrupts SQLite): nothing was replaced
        return cancelled() ? stopped() : Result{false, failed};
    progress(100);
    return {true, {}};
}

// ---- PostgreSQL -----------------------------------------------------------

namespace {

// Can throw DbError, so the callers ask inside a try block.
QString currentSchema(Database &db)
{
    return db.scalar(QStringLiteral("SELECT current_schema()")).toString();
}

QString missingTool(const QString &name)
{
    return QStringLiteral("没有找到 %1 程序。PostgreSQL 数据库的备份和恢复需要 PostgreSQL 客户端程序"
                          "(Debian: postgresql-client),请安装后再试。")
        .arg(name);
}

} // namespace

DataBackup::Result DataBackup::runTool(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess p;
    // A workstation in the middle of a transaction must not keep us waiting forever.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added after any options already set in the environment. libpq passes them to the server, so
    // a wait of more than 15 seconds for a lock makes the tool fail.
    env.insert(QStringLiteral("PGOPTIONS"),
               QString(env.value(QStringLiteral("PGOPTIONS")) + QStringLiteral(" -c lock_timeout=15000")).trimmed());
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted(10000))
        return {false, program + u'\n' + p.errorString()};
    while (!p.waitForFinished(100))
        progress(-1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    // The exit code means something only after a normal exit, so a crash is tested first. The
    // tool's own error text is preferred, as it names the cause.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {false, err.isEmpty() ? p.errorString() : err};
    return {true, {}};
}

DataBackup::Result DataBackup::pgBackup(const QString &target)
{
    const QString tool = pgTool(QStringLiteral("pg_dump"));
    if (tool.isEmpty())
        return {false, missingTool(QStringLiteral("pg_dump"))};
    QString schema;
    try {
        schema = currentSchema(m_db);
    } catch (const DbError &e) {
        return {false, e.message()};
    }
    TempBeside tmp(target);
    if (!tmp.ok())
        return {false, QStringLiteral("无法写入 ") + QFileInfo(target).absolutePath() + u'\n' + tmp.error()};
    progress(-1);
    // The custom format is the kind pg_restore reads. Leaving out ownership lets a different role
    // restore the dump, and the schema option keeps other schemas of the same database out of it.
    const Result r = runTool(tool, {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                                    QStringLiteral("--file=") + tmp.path(), QStringLiteral("--schema=") + schema,
                                    QStringLiteral("--dbname=") + m_db.options().pgConnectInfo});
    if (!r.ok)
        return r;
    QString error;
    if (!replaceFile(tmp.path(), target, &error))
        return {false, QStringLiteral("无法写入 ") + target + u'\n' + error};
    progress(100);
    return {true, {}};
}

DataBackup::Result DataBackup::pgCheck(const QString &file)
{
    const QString tool = pgTool(QStringLiteral("pg_restore"));
    if (tool.isEmpty())
        return {false, missingTool(QStringLiteral("pg_restore"))};
    QString schema;
    try {
        schema = currentSchema(m_db);
    } catch (const DbError &e) {
        return {false, e.message()};
    }
    QString list;
    // Listing reads just the archive's table of contents and changes no database.
    const Result r = runTool(tool, {QStringLiteral("--list"), file}, &list);
    if (!r.ok)
        return {false, kNotOurDatabase + u'\n' + r.error};
    // Lines like "216; 1259 16387 TABLE myschema user_info postgres".
    static const QRegularExpression table(QStringLiteral("^\\d+; \\d+ \\d+ TABLE (\\S+) (\\S+) "),
                                          QRegularExpression::MultilineOption);
    QSet<QString> here, elsewhere;
    for (auto it = table.globalMatch(list); it.hasNext();) {
        // For the sample line, the first capture is myschema and the second user_info. Table names
        // are lowered to match requiredTables(); the schema name is compared exactly.
        const auto m = it.next();
        (m.captured(1) == schema ? here : elsewhere).insert(m.captured(2).toLower());
    }
    for (const QString &t : requiredTables()) {
        if (here.contains(t))
            continue;
        // pgRestore() restores the current schema by name, so a dump made from another schema
        // would bring none of its tables back.
        if (elsewhere.contains(t))
            return {false, kNotOurDatabase + QStringLiteral("\n备份属于另一个数据库架构,不是 ") + schema};
        return {false, kNotOurDatabase + QStringLiteral("\n缺少数据表 ") + t};
    }
    return {true, {}};
}

DataBackup::Result DataBackup::pgRestore(const QString &file, const QString &keep)
{
    // Also makes sure that pg_restore can be found, so its path is not tested again below.
    const Result checked = pgCheck(file);
    if (!checked.ok)
        return checked;
    if (!keep.isEmpty()) {
        const Result kept = pgBackup(keep);
        if (!kept.ok)
            return {false, QStringLiteral("无法保存当前数据: ") + kept.error};
    }
    // Asked while the connection is still open; the name is needed after it has closed.
    QString schema;
    try {
        schema = currentSchema(m_db);
    } catch (const DbError &e) {
        return {false, e.message()};
    }
    // Our own connection goes first, so that it cannot hold locks on the tables pg_restore drops.
    m_db.close();
    // One transaction: when anything fails, the database stays as it was.
    Result r = runTool(pgTool(QStringLiteral("pg_restore")),
                       {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                        QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                        QStringLiteral("--schema=") + schema,
                        QStringLiteral("--dbname=") + m_db.options().pgConnectInfo, file});
    // The database is reopened after a failed restore too. A failed reopen turns even a good
    // restore into a failure, and r.error then carries both texts.
    if (!reopen(&r.error))
        r.ok = false;
    progress(100);
    return r;
}

DataBackup::Result DataBackup::pgCompact()
{
    const auto &tables = Schema::tables();
    QStringList names{QStringLiteral("clinic_schema")};
    for (const TableDef &t : tables)
        names << t.name;
    try {
        for (int i = 0; i < names.size(); ++i) {
            if (cancelled())
                return stopped(); // the tables done so far are only smaller
            // Shows the share of tables finished before this one: with 20 names, the sixth starts
            // at 25 percent.
            progress(100 * i / int(names.size()));
            // PostgreSQL refuses VACUUM inside a transaction, so none may be open on this
            // connection. FULL rewrites the table under an exclusive lock, which makes other users
            // of that table wait.
            m_db.exec(QStringLiteral("VACUUM (FULL, ANALYZE) ") + names.at(i));
        }
    } catch (const DbError &e) {
        return {false, QStringLiteral("压缩数据库失败: ") + e.message()};
    }
    progress(100);
    return {true, {}};
}
