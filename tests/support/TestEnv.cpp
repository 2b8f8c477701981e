/*
 * Sets up a working program environment for one test and takes it down again. The constructor
 * prepares the folder, opens the database, creates the schema, optionally fills the install rows,
 * and then builds the context and logs in. That order matters, since the login reads the database
 * and writes into the context. On PostgreSQL the environment lives in a schema of its own, which
 * the destructor drops.
 */
#include "support/TestEnv.h"

#include "access/Rights.h"
#include "common/PasswordHash.h"
#include "common/Startup.h"
#include "data/InstallRows.h"
#include "data/Schema.h"

#include <QTest>
#include <QUuid>

TestEnv::TestEnv() : TestEnv(Options{}) {}

bool TestEnv::onPostgres()
{
    return !qEnvironmentVariableIsEmpty("CLINIC_TEST_PG");
}

QString TestEnv::adminPasswordHash()
{
    static const QString h = PasswordHash::hash(QStringLiteral("580917"));
    return h;
}

// folder is made from dir's path, so dir has to stay declared before folder in the class.
TestEnv::TestEnv(const Options &o) : folder(dir.path()), clock(o.now)
{
    Startup::prepareFolder(folder, qEnvironmentVariable("CLINIC_SOURCE_DIR") + QStringLiteral("/report"));
    DatabaseOptions dbo;
    if (onPostgres() && !o.forceSqlite) {
        // Id128 writes the UUID as 32 hex digits without braces or dashes, so the name can go into
        // the SQL unquoted.
        m_schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
        dbo.engine = Engine::PostgreSQL;
        dbo.pgConnectInfo = qEnvironmentVariable("CLINIC_TEST_PG");
        dbo.pgSchema = m_schema;
    } else {
        dbo.engine = Engine::SQLite;
        dbo.sqlitePath = folder.databaseFile();
    }
    QString error;
    if (!db.open(dbo, &error))
        qFatal("test database: %s", qPrintable(error));
    // The connection is open but its schema does not exist yet; it has to be there before
    // Schema::ensure makes tables.
    if (!m_schema.isEmpty())
        db.exec(QStringLiteral("CREATE SCHEMA ") + m_schema);
    const QString hash = o.installRows ? adminPasswordHash() : QString();
    if (!Schema::ensure(db, &error, [&] {
            if (o.installRows)
                InstallRows::fill(db, hash);
        }))
        qFatal("test schema: %s", qPrintable(error));
    ctx.reset(new AppContext{db, folder, LoginContext{}, clock, prompter});
    loginAsAdministrator();
}

TestEnv::~TestEnv()
{
    // Dropped while the connection is still open. An exception leaving a destructor would end the
    // test program, so a failed drop is swallowed.
    if (!m_schema.isEmpty()) {
        try {
            db.exec(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
        } catch (const DbError &) {
        }
    }
    ctx.reset();
    db.close();
}

void TestEnv::loginAsAdministrator()
{
    LoginContext &l = ctx->login;
    l.CurrentUserName = LoginContext::kAdministrator;
    l.CurrentUserID = db.scalar(QStringLiteral("SELECT ID FROM USER_INFO WHERE USERNAME=?"), {l.CurrentUserName}).toString();
    l.LoggedIn = true;
    const QVariant company = db.scalar(QStringLiteral("SELECT min(ID) FROM COMPANY"));
    // Without install rows min(ID) is null, and the company id falls back to "0".
    l.CurrentCompanyID = company.isNull() ? QStringLiteral("0") : company.toString();
    l.CurrentCompanyName = db.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE ID=?"), {company}).toString();
}

qint64 TestEnv::loginAsUser(const QString &name, const QList<QPair<QString, QString>> &rights)
{
    const qint64 id = db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), name},
                                                                 {QStringLiteral("SPASSWORD"), adminPasswordHash()}});
    for (const auto &r : rights) {
        const QString pid = GetProgramID(db, r.first);
        const QStringList f = r.second.split(u'|');
        // Missing flags are false, and a flag that is present is true unless it reads FALSE in
        // upper or lower case. "true|false|true" gives RUN and EDITQX and nothing else.
        auto flag = [&](int i) { return i < f.size() && f.at(i).toUpper() != QStringLiteral("FALSE"); };
        db.insertRow(QStringLiteral("USERAUTHORITY"),
                     {{QStringLiteral("USERID"), id}, {QStringLiteral("PROGRAMID"), pid.toLongLong()},
                      {QStringLiteral("RUN"), flag(0)}, {QStringLiteral("APPEND"), flag(1)}, {QStringLiteral("EDITQX"), flag(2)},
                      {QStringLiteral("DEL"), flag(3)}, {QStringLiteral("REPORT"), flag(4)},
                      {QStringLiteral("BROWSEALL"), flag(5)}, {QStringLiteral("EDITALL"), flag(6)}});
    }
    LoginContext &l = ctx->login;
    l.CurrentUserName = name;
    l.CurrentUserID = QString::number(id);
    l.LoggedIn = true;
    return id;
}
