#pragma once

#include "data/Database.h"
#include "common/AppContext.h"
#include "common/Clock.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <memory>

// A fresh program folder, database (SQLite, or a private schema on the
// PostgreSQL server named by CLINIC_TEST_PG), fixed clock, scripted prompter and
// a login as the administrator. Create one per test function.
class TestEnv {
public:
    struct Options {
        bool installRows = true;    // the administrator, the company row and the programs
        bool forceSqlite = false;   // for tests of SQLite-only features (file backup)
        QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    };
    TestEnv();
    explicit TestEnv(const Options &options);
    ~TestEnv();

    static bool onPostgres(); // CLINIC_TEST_PG is set
    static QString adminPasswordHash(); // of "580917", computed once per process

    QString path(const QString &name) const { return folder.file(name); }

    // Logs in as a new user with the given rights on program names ("RUN|APPEND|..."
    // as true/false flags in that order); returns the user's id.
    qint64 loginAsUser(const QString &name, const QList<QPair<QString, QString>> &rights = {});
    void loginAsAdministrator();

    QTemporaryDir dir;
    ProgramFolder folder;
    Database db;
    FixedClock clock;
    ScriptedPrompter prompter;
    std::unique_ptr<AppContext> ctx;

    AppContext &context() { return *ctx; }

private:
    QString m_schema;
};
