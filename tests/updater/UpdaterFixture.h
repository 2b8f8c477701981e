#pragma once

#include "LocalHttpServer.h"
#include "updater/UpdateList.h"
#include "updater/UpdateSettings.h"
#include "updater/UpdateUi.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QCryptographicHash>
#include <QTemporaryDir>

// Every text the user would see, in order: "message: …", "information[title]: …",
// "error: …". Status lines are kept apart.
struct RecordingUi : UpdateUi {
    QStringList statuses;
    QStringList shown;
    void status(const QString &text) override { statuses << text; }
    void message(const QString &text) override { shown << QStringLiteral("message: ") + text; }
    void information(const QString &text, const QString &title) override
    {
        shown << QStringLiteral("information[%1]: %2").arg(title, text);
    }
    void error(const QString &text) override { shown << QStringLiteral("error: ") + text; }
};

using FileList = QList<QPair<QString, QByteArray>>; // path, content

// A program folder "clinic", a backup folder, a lock folder and a local server.
struct UpdaterFixture {
    QTemporaryDir root;
    LocalHttpServer server;
    QString program = root.filePath(QStringLiteral("clinic"));
    QString backup = root.filePath(QStringLiteral("bak"));
    QString locks = root.filePath(QStringLiteral("locks"));
    std::pair<QByteArray, QByteArray> keys = UpdateList::makeKeyPair(); // public, secret

    UpdaterFixture()
    {
        QDir().mkpath(program);
        QDir().mkpath(locks);
    }

    UpdateSettings settings() const
    {
        UpdateSettings s;
        s.programFolder = program;
        s.server = QUrl(server.base());
        s.backupFolder = backup;
        s.deadlineMs = 2000;
        s.clinicLockFolder = locks;
        return s;
    }

    static QByteArray versionText(const QByteArray &v) { return "[SoftAtt]\r\nVer=" + v + "\r\n"; }

    void write(const QString &path, const QByteArray &data) const
    {
        const QString full = program + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    QByteArray read(const QString &path) const
    {
        QFile f(program + QLatin1Char('/') + path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool has(const QString &path) const { return QFileInfo::exists(program + QLatin1Char('/') + path); }

    void installInstaller() const { write(UpdateFiles::installerName(), "installer"); }

    // Every file below folder with its content ("a/b.txt=...", links as "-> target"),
    // so a test can show that nothing there changed.
    static QStringList snapshot(const QString &folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi = it.nextFileInfo();
            const QString name = QDir(folder).relativeFilePath(fi.filePath());
            if (fi.isSymLink())
                out << name + QStringLiteral(" -> ") + fi.symLinkTarget();
            else if (fi.isFile()) {
                QFile f(fi.filePath());
                f.open(QIODevice::ReadOnly);
                out << name + QLatin1Char('=') + QString::fromUtf8(f.readAll());
            } else
                out << name + QLatin1Char('/');
        }
        out.sort();
        return out;
    }

    // The list of a release, signed with key (the fixture's own by default).
    QByteArray signedList(const QByteArray &version, const FileList &files, QByteArray secret = {}) const
    {
        UpdateList list;
        list.version = QString::fromUtf8(version);
        for (const auto &[path, data] : files)
            list.files.append({path, QCryptographicHash::hash(data, QCryptographicHash::Sha256), data.size()});
        return list.sign(secret.isEmpty() ? keys.second : secret);
    }

    // Puts a release on the server the way update_sign lays it out.
    void publish(const QByteArray &version, const FileList &files)
    {
        server.set(QStringLiteral("/dn/Ver.txt"), versionText(version));
        server.set(QStringLiteral("/dn/Update.txt"), signedList(version, files));
        for (const auto &[path, data] : files)
            server.set(QStringLiteral("/dn/files/") + path, data);
    }
};
