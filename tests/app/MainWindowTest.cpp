/*
 * Takes the main window through its life: the login before it exists, the menus and the rights
 * that grey them, the steps of its first show, today's appointments, the settings panel, the news
 * window and the question on closing. Tests that need the window build a fresh TestEnv and a
 * TfmMain on its context. Answers are queued in env.prompter before the step that asks, and its
 * log is read afterwards. Handlers for modal windows are likewise set up before the call that
 * opens them, since that call does not return until they close.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "maintenance/TfmDataBak.h"
#include "common/FloatingPanel.h"
#include "common/ProgramFolder.h"
#include "common/Startup.h"
#include "app/Commands.h"
#include "app/TfmMain.h"
#include "app/TfmMiniNew.h"
#include "users/TfmLogin.h"
#include "users/TfmUpdatePass.h"
#include "support/WindowDriver.h"
#include "support/Builders.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The menu bar as text: "menu:item,item,-,(hidden item)" per menu, " | " between.
QString menuLayout(QMainWindow &w)
{
    QStringList out;
    // An entry of the bar may be a menu or a plain command like "关于我们"; the latter is written as
    // its bare text, without a colon.
    for (QAction *top : w.menuBar()->actions()) {
        if (QMenu *m = top->menu()) {
            QStringList items;
            for (QAction *a : m->actions())
                items << (a->isSeparator() ? QStringLiteral("-")
                                           : a->isVisible() ? a->text() : u'(' + a->text() + u')');
            out << top->text() + u':' + items.join(u',');
        } else {
            out << top->text();
        }
    }
    return out.join(QStringLiteral(" | "));
}

// Captions of the enabled menu items, found through the real menu. A hidden
// item counts when it would be enabled once shown (Qt disables hidden actions).
QStringList enabledItems(QMainWindow &w)
{
    QStringList out;
    for (QAction *top : w.menuBar()->actions()) {
        // A bar entry without a menu is treated as a list of one item, so plain commands take the
        // same path as those in menus.
        const QList<QAction *> items = top->menu() ? top->menu()->actions() : QList<QAction *>{top};
        for (QAction *a : items) {
            if (a->isSeparator() || a->menu())
                continue;
            // The state is remembered and put back for every item, so calling this leaves the
            // menus as they were.
            const bool hidden = !a->isVisible();
            a->setVisible(true);
            if (a->isEnabled())
                out << a->text();
            a->setVisible(!hidden);
        }
    }
    return out;
}

QAction *menuItem(QMainWindow &w, const QString &caption)
{
    for (QAction *top : w.menuBar()->actions()) {
        const QList<QAction *> items = top->menu() ? top->menu()->actions() : QList<QAction *>{top};
        // Hidden items are found too. Null means that no item has the caption; the tests use the
        // result directly, so the caption must exist.
        for (QAction *a : items)
            if (!a->menu() && a->text() == caption)
                return a;
    }
    return nullptr;
}

// Kept in the order of the menu bar: enabledItems() returns captions in that order and is compared
// with lists filtered from this one.
const QStringList kAllItems{
    "新患者登记", "患者信息查询", "全部患者信息", "专业术语管理", "医生信息", "收费管理", "收费项目", "收费信息查询",
    "登记预约", "预约统计", "复诊提醒", "医生日程", "义齿加工管理", "加工进度", "义齿加工厂信息", "加工对象", "加工色号", "义齿加工查询", "用户管理",
    "程序数据", "权限设置", "企业单位信息设置", "密码修改", "数据备份", "数据更新", "在线升级", "关于我们", "打开导航",
    "背景图标设置"};

// Every command wired to a recorder, except "数据更新", which does nothing.
CommandTable everythingWired(QStringList *opened, QWidget **owner = nullptr)
{
    // The recorders hold plain pointers, so the list and the owner variable must outlive the table
    // and the window that uses it. A command without an entry here is expected to be greyed.
    CommandTable t;
    for (const QString &c : kAllItems)
        if (c != QStringLiteral("数据更新"))
            t.set(c, [opened, owner, c](AppContext &, QWidget *o) {
                *opened << c;
                if (owner)
                    *owner = o;
            });
    return t;
}

void addReservation(TestEnv &env, qint64 patient, qint64 doctor, const QDateTime &at, const QString &content)
{
    // The interval is the same for every booking, and the detail panel is later checked against
    // it. A doctor of 0 stands for a booking that names none.
    env.db.insertRow(QStringLiteral("Oral_Reservation"),
                     {{QStringLiteral("Patient_ID"), patient}, {QStringLiteral("Reservation_Date"), at},
                      {QStringLiteral("Reservation_Medical"), doctor}, {QStringLiteral("Reservation_Content"), content},
                      {QStringLiteral("Reservation_Interval"), QStringLiteral("30分钟")}});
}

TfmMiniNew *openNewsWindow()
{
    // The news window is a top-level window of its own, not a child to be found from the main
    // window. A hidden one counts as not open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *n = qobject_cast<TfmMiniNew *>(w); n && n->isVisible())
            return n;
    return nullptr;
}

} // namespace

// Functions ending in _data supply the rows for the test of the same name; Qt runs that test once
// per row.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionsShowWhatTheySay()
    {
        // TestMain names the application as main() does.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("rozozirazo"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("rozozirazo"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("rozozirazo"));
        // No display name of its own, which Qt would append to every window title
        // on Linux ("virovera - ... — rozozirazo"): it follows the application name.
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        // The name is read while it is changed and compared only after it is restored: a failing
        // QCOMPARE leaves the function at once and would pass the name "probe" on to the tests
        // after it.
        const QString display = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(QStringLiteral("rozozirazo"));
        QCOMPARE(display, QStringLiteral("probe"));
        // The program folder does not follow the application's name.
        qunsetenv("CLINIC_HOME");
        // With the environment variable removed and no folder given, the path must end in "clinic"
        // whatever the application is called.
        QVERIFY(ProgramFolder::resolve({}, QStringLiteral("/nonexistent")).path().endsWith(QStringLiteral("/clinic")));
    }

    void shippedTemplatesFoundInEitherLayout()
    {
        // A build or a folder install keeps report/ beside the program; a package
        // keeps the program in <prefix>/lib/clinic and the templates in <prefix>/share/clinic/report.
        QTemporaryDir prefix;
        const QDir root(prefix.path());
        QVERIFY(root.mkpath(QStringLiteral("lib/clinic")) && root.mkpath(QStringLiteral("share/clinic/report")));
        const QString exeDir = root.filePath(QStringLiteral("lib/clinic"));
        // There is no report folder beside the program yet, so the one under share is found.
        QCOMPARE(ProgramFolder::shippedReportDir(exeDir), root.filePath(QStringLiteral("share/clinic/report")));
        QVERIFY(root.mkpath(QStringLiteral("lib/clinic/report")));
        // Both folders exist now, and the one beside the program wins.
        QCOMPARE(ProgramFolder::shippedReportDir(exeDir), root.filePath(QStringLiteral("lib/clinic/report")));

        // A new program folder gets its own copies from the package's templates.
        QTemporaryDir home;
        QFile t(root.filePath(QStringLiteral("share/clinic/report/sf.html")));
        QVERIFY(t.open(QIODevice::WriteOnly) && t.write("<p>收据</p>") > 0);
        // Closed before the copy is made, so that the written bytes are in the file and not still
        // in a buffer.
        t.close();
        // Takes away the empty report folder made above, which would be found first and has no
        // template in it, and puts the bare program folder back.
        QVERIFY(QDir(exeDir).removeRecursively() && root.mkpath(QStringLiteral("lib/clinic")));
        Startup::prepareFolder(ProgramFolder(home.path()), ProgramFolder::shippedReportDir(exeDir));
        // A missing file has size 0 as well, so this proves both that the copy exists and that it
        // has content.
        QVERIFY(QFileInfo(QDir(home.path()).filePath(QStringLiteral("report/sf.html"))).size() > 0);
    }

    void loginInsideCreation()
    {
        TestEnv env;
        // TestEnv starts with the administrator logged in; an empty context makes
        // createWithLogin() start from nobody.
        env.context().login = LoginContext{};
        // Must be called before createWithLogin(): the timer waits for the event loop that the
        // login window runs, and finds the window there. An empty password means pressing Cancel.
        auto answerLogin = [&](const QString &password) {
            // The password is captured by value, because answerLogin() has returned by the time
            // the timer fires.
            QTimer::singleShot(0, this, [password] {
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (auto *l = qobject_cast<TfmLogin *>(t); l && l->isVisible()) {
                        if (password.isEmpty()) {
                            l->btnCancel->click();
                        } else {
                            l->pass->setText(password);
                            l->confirm();
                        }
                    }
            });
        };
        answerLogin(QString());
        // Cancelling the login gives no window at all, and the context stays without a user.
        QVERIFY(!TfmMain::createWithLogin(env.context()));
        QVERIFY(!env.context().login.LoggedIn);

        // The administrator still on the initial password chooses his own first.
        bool asked = false;
        // Registered before the second login, since the password window comes up while
        // createWithLogin() is still running.
        WindowDriver::whenModal<TfmUpdatePass>([&](TfmUpdatePass *p) {
            asked = true;
            p->ps1->setText(QStringLiteral("chief-2024"));
            p->ps2->setText(QStringLiteral("chief-2024"));
            p->confirm();
        });
        answerLogin(QStringLiteral("580917"));
        // The caller owns the window it gets back, and has to show it: it is still hidden when
        // creation is over.
        std::unique_ptr<TfmMain> w(TfmMain::createWithLogin(env.context()));
        QVERIFY(asked);
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QVERIFY(env.context().login.LoggedIn);
        QCOMPARE(env.context().login.CurrentUserName, QStringLiteral("管理员"));
    }

    void menuTreeAndWiredCommands()
    {
        TestEnv env;
        TfmMain w(env.context());
        // Items in brackets exist in the menu but are hidden.
        QCOMPARE(menuLayout(w),
                 QStringLiteral("基础信息:新患者登记,患者信息查询,全部患者信息,-,专业术语管理,医生信息 | "
                                "收费管理:收费管理,收费项目,收费信息查询 | 预约管理:登记预约,预约统计,复诊提醒,医生日程 | "
                                "外加工管理:义齿加工管理,加工进度,义齿加工厂信息,加工对象,加工色号,-,义齿加工查询 | "
                                "系统管理:用户管理,(程序数据),(权限设置),企业单位信息设置,-,密码修改,数据备份,-,"
                                "(数据更新),在线升级 | 关于我们 | 打开导航 | 背景图标设置"));
        w.show();
        // Only the windows that exist are offered, even to the administrator.
        QStringList wired;
        for (const QString &c : kAllItems)
            if (Commands::standard().has(c))
                wired << c;
        // Guards the comparison below: with an empty command table nothing would be wired, nothing
        // enabled, and the two empty lists would agree.
        QVERIFY(wired.contains(QStringLiteral("密码修改")) && wired.contains(QStringLiteral("背景图标设置")));
        QVERIFY(wired.contains(QStringLiteral("在线升级")));
        QCOMPARE(enabledItems(w), wired);
    }

    void menuPass_data()
    {
        QTest::addColumn<QString>("user"); // empty: the administrator
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("enabledGated");

        const QStringList all = TfmMain::gatedCaptions();
        QTest::newRow("administrator without rows") << QString() << QStringList() << all;
        // The first flag decides whether an item is enabled. "收费管理" has that flag alone and is
        // enabled; "收费项目" has all but that one and stays grey. Lower-case "true" counts like
        // "True". The order of the expected captions is free here, as menuPass() only looks them
        // up.
        QTest::newRow("user with rows") << "前台"
                                        << QStringList{"收费管理=True|False|False|False|False|False|False",
                                                       "收费项目=False|True|True|True|True|True|True",
                                                       "权限设置=True|True|True|True|True|True|True",
                                                       "预约统计=true|true|true|true|true|true|true"}
                                        << QStringList{"收费管理", "预约统计", "权限设置"};
        // Without rows every gated item is grey.
        QTest::newRow("user without rows") << "前台" << QStringList() << QStringList();
    }
    void menuPass()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, enabledGated);
        TestEnv env;
        // An empty name keeps the administrator that TestEnv logs in, who needs no rows.
        if (!user.isEmpty()) {
            QList<QPair<QString, QString>> r;
            // Splits "收费管理=True|False|..." at the equals sign into the program and its flags.
            for (const QString &s : rights)
                r.append({s.section(u'=', 0, 0), s.section(u'=', 1)});
            env.loginAsUser(user, r);
        }
        // Declared before the window, so that they are still there for as long as its commands can
        // write to them.
        QStringList opened;
        QWidget *owner = nullptr;
        TfmMain w(env.context(), everythingWired(&opened, &owner));
        w.show();
        QStringList expected;
        // Expected are the items that need no right plus the gated ones the row names, without
        // "数据更新", which has no command behind it.
        for (const QString &c : kAllItems)
            if (c != QStringLiteral("数据更新") && (!TfmMain::gatedCaptions().contains(c) || enabledGated.contains(c)))
                expected << c;
        QCOMPARE(enabledItems(w), expected);
        // Ungated items stay enabled for everybody.
        QVERIFY(menuItem(w, QStringLiteral("新患者登记"))->isEnabled());
        QVERIFY(menuItem(w, QStringLiteral("密码修改"))->isEnabled());

        // A click on a disabled item opens nothing; an enabled one opens its window over the main window.
        menuItem(w, QStringLiteral("收费项目"))->trigger();
        // Triggering a disabled action must not reach the recorder. In the row "user with rows"
        // neither this item nor "医生信息" is recorded; for the administrator both are.
        QCOMPARE(opened.contains(QStringLiteral("收费项目")), enabledGated.contains(QStringLiteral("收费项目")));
        menuItem(w, QStringLiteral("医生信息"))->trigger();
        QCOMPARE(opened.contains(QStringLiteral("医生信息")), enabledGated.contains(QStringLiteral("医生信息")));
        menuItem(w, QStringLiteral("新患者登记"))->trigger();
        QCOMPARE(opened.last(), QStringLiteral("新患者登记"));
        // The command is handed the main window as the owner of whatever it opens.
        QCOMPARE(owner, &w);
    }

    void startSteps_data()
    {
        QTest::addColumn<QString>("company"); // empty: no COMPANY row
        QTest::addColumn<bool>("warned");
        // This name is taken as a sign that the clinic has not entered its own data yet, and only
        // it brings the warning.
        QTest::newRow("placeholder") << "澄穗软件" << true;
        QTest::newRow("own record") << "阳光口腔" << false;
        QTest::newRow("no record") << "" << false;
    }
    void startSteps()
    {
        QFETCH(QString, company);
        QFETCH(bool, warned);
        TestEnv env;
        if (company.isEmpty())
            env.db.exec(QStringLiteral("DELETE FROM COMPANY"));
        else
            env.db.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME=?"), {company});
        // With no row min(ID) is null and the text empty; the context is then expected to hold "0"
        // rather than nothing.
        const QString companyId = env.db.scalar(QStringLiteral("SELECT min(ID) FROM COMPANY")).toString();
        // Cleared so that the ID compared below can only have come from the start steps.
        env.context().login.CurrentCompanyID.clear();
        TfmMain w(env.context());
        // Building the window does not run the start steps; the first show does.
        QVERIFY(!w.started());
        w.show();
        QVERIFY(w.started());
        const QString warning = QStringLiteral("您还没有更新自己的企业信息,请到菜单[系统管理->企业单位信息设置中进行更新!");
        QCOMPARE(env.prompter.saw(warning), warned);
        QCOMPARE(env.prompter.log.size(), warned ? 1 : 0);
        if (warned)
            QCOMPARE(env.prompter.log.first().title, QStringLiteral("信息提示"));
        const LoginContext &l = env.context().login;
        QCOMPARE(l.CurrentCompanyName, company);
        QCOMPARE(l.CurrentCompanyID, company.isEmpty() ? QStringLiteral("0") : companyId);
        // Without a company row the name is empty, and two spaces stand before the version.
        QCOMPARE(w.windowTitle(), QStringLiteral("virovera - ") + company + u' ' + env.context().versionText());
        QVERIFY(env.context().versionText().startsWith(QStringLiteral("版本:")));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("userPane"))->text(), QStringLiteral("当前用户:管理员"));
        // Once per start.
        w.hide();
        // A second show must not run the steps again, so the number of messages stays the same.
        w.show();
        QCOMPARE(env.prompter.log.size(), warned ? 1 : 0);
    }

    void todaysAppointments()
    {
        TestEnv env; // today is 2024-03-05
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        const qint64 d = addDoctor(env.db, QStringLiteral("王医生"));
        const QDate today(2024, 3, 5);
        // The bookings lie around the edges of the day and are entered out of order. Yesterday
        // 23:59 and tomorrow 00:01 fall outside; today 00:00, today 15:00 and tomorrow 00:00 are
        // shown, so both midnights belong to the day. The grid must put the three in order of
        // time.
        addReservation(env, p, d, QDateTime(today.addDays(-1), QTime(23, 59)), QStringLiteral("昨天"));
        addReservation(env, p, d, QDateTime(today.addDays(1), QTime(0, 0)), QStringLiteral("明天零点"));
        addReservation(env, p, d, QDateTime(today, QTime(15, 0)), QStringLiteral("根管治疗第二次"));
        addReservation(env, p, d, QDateTime(today, QTime(0, 0)), QStringLiteral("今天零点"));
        addReservation(env, p, d, QDateTime(today.addDays(1), QTime(0, 1)), QStringLiteral("明天"));

        TfmMain w(env.context());
        w.show();
        auto *panel = w.findChild<QDockWidget *>(QStringLiteral("yyPanel"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowTitle(), QStringLiteral("     今日预约"));
        auto *grid = w.findChild<QTableView *>(QStringLiteral("yyGrid"));
        const QAbstractItemModel *m = grid->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("患者"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("预约时间"));
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("2024-03-05 00:00"));
        QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("2024-03-05 15:00"));
        QCOMPARE(m->index(2, 1).data().toString(), QStringLiteral("2024-03-06 00:00"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("张三"));

        auto *detail = w.findChild<FloatingPanel *>(QStringLiteral("yyDetail"));
        QVERIFY(!detail->isVisible());
        // The signal is emitted directly instead of clicking at a position. Row 1 is the booking
        // at 15:00, and the panel must show that one and not the first.
        emit grid->doubleClicked(m->index(1, 0));
        QVERIFY(detail->isVisible());
        QCOMPARE(detail->title(), QStringLiteral("   预约详情"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yy_patient"))->text(), QStringLiteral("张三"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yy_date"))->text(), QStringLiteral("2024-03-05 15:00"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yy_content"))->text(), QStringLiteral("根管治疗第二次"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yy_interval"))->text(), QStringLiteral("30分钟"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("yy_doctor"))->text(), QStringLiteral("王医生"));
        QTest::mouseClick(detail->closeButton(), Qt::LeftButton);
        QVERIFY(!detail->isVisible());
    }

    void noAppointmentsNoPanel()
    {
        TestEnv env;
        const qint64 p = addPatient(env.db, QStringLiteral("张三"));
        // Nine o'clock tomorrow is past the closing midnight, so nothing is left for today.
        addReservation(env, p, 0, QDateTime(QDate(2024, 3, 6), QTime(9, 0)), QStringLiteral("明天"));
        TfmMain w(env.context());
        w.show();
        // The panel is still created and can be found by name; it just stays hidden.
        QVERIFY(!w.findChild<QDockWidget *>(QStringLiteral("yyPanel"))->isVisible());
    }

    void closeQuestion()
    {
        TestEnv env(TestEnv::Options{.forceSqlite = true});
        TfmMain w(env.context());
        w.show();
        // Drops whatever the start steps reported, so that the counts below cover the closing
        // alone.
        env.prompter.clear();
        QSignalSpy closed(&w, &TfmMain::closed);
        const QString question = QStringLiteral("即将关闭软件\n\n您需要对数据做【备份】吗?");

        env.prompter.buttons.enqueue(PromptButton::Cancel);
        // Cancel makes close() return false: the window stays up and closed() is not emitted.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(env.prompter.log.last().kind, ScriptedPrompter::Kind::AskYesNoCancel);
        QCOMPARE(env.prompter.log.last().title, QStringLiteral("信息提示"));
        QCOMPARE(env.prompter.last(), question);
        QCOMPARE(closed.size(), 0);

        // Asked again; Yes shows the backup window, then the program closes.
        bool backupShown = false;
        // The handler leaves the backup window without making a backup. The program closes all the
        // same, and being shown is enough for backupMade() to be true afterwards.
        WindowDriver::whenModal<TfmDataBak>([&](TfmDataBak *d) {
            backupShown = d->isModal();
            d->reject();
        });
        env.prompter.buttons.enqueue(PromptButton::Yes);
        QVERIFY(w.close());
        QVERIFY(backupShown);
        // The count includes the question answered with Cancel above.
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::AskYesNoCancel), 2);
        QVERIFY(w.backupMade());
        QCOMPARE(closed.size(), 1);

        // After a backup from this question it does not ask again.
        w.show();
        // No answer is queued this time, as no question is expected; the count stays at 2.
        QVERIFY(w.close());
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::AskYesNoCancel), 2);
    }

    void closeWithoutBackup()
    {
        TestEnv env;
        TfmMain w(env.context());
        w.show();
        QSignalSpy closed(&w, &TfmMain::closed);
        env.prompter.buttons.enqueue(PromptButton::No);
        QVERIFY(w.close());
        QCOMPARE(closed.size(), 1);
        // Answering No closes the program but does not count as a backup.
        QVERIFY(!w.backupMade());
        // Zero means that every question asked found an answer waiting.
        QCOMPARE(env.prompter.unanswered, 0);
    }

    void settingsPanel()
    {
        TestEnv env;
        TfmMain w(env.context());
        w.show();
        auto *panel = w.findChild<FloatingPanel *>(QStringLiteral("rzSet"));
        QVERIFY(!panel->isVisible());
        w.runCommand(QStringLiteral("背景图标设置"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->title(), QStringLiteral("系统设置"));

        auto *nav = panel->findChild<QCheckBox *>(QStringLiteral("cbNavShow"));
        // The box is compared with its own starting state, so the test does not depend on the
        // default. Each click must store the new state at once, as the text "true" or "false".
        const bool was = nav->isChecked();
        QTest::mouseClick(nav, Qt::LeftButton);
        QCOMPARE(env.context().setting(QStringLiteral("nav"), QStringLiteral("nav_show")),
                 was ? QStringLiteral("false") : QStringLiteral("true"));
        QTest::mouseClick(nav, Qt::LeftButton);
        QCOMPARE(env.context().setting(QStringLiteral("nav"), QStringLiteral("nav_show")),
                 was ? QStringLiteral("true") : QStringLiteral("false"));

        const QString picture = env.path(QStringLiteral("海边.png"));
        // The unusual size is how the picture is recognised later, when the background area is
        // asked what it shows.
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(picture));
        // The file dialog takes its answer from this queue, so the path must be there before the
        // click.
        env.prompter.files.enqueue(picture);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("lnkBackground")), Qt::LeftButton);
        QCOMPARE(env.context().setting(QStringLiteral("bg"), QStringLiteral("bgimg")), picture);
        auto *area = qobject_cast<BackgroundArea *>(w.mdiArea());
        QCOMPARE(area->picture().size(), QSize(64, 48));

        const QString icon = env.path(QStringLiteral("clinic.ico"));
        QImage ico(32, 32, QImage::Format_ARGB32);
        ico.fill(Qt::red);
        // The format is named outright so that a real icon file is written.
        QVERIFY(ico.save(icon, "ICO"));
        env.prompter.files.enqueue(icon);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("lnkIcon")), Qt::LeftButton);
        QCOMPARE(env.context().setting(QStringLiteral("ico"), QStringLiteral("icopath")), icon);
        QVERIFY(!w.windowIcon().isNull());
        // The background stays what the user chose for it.
        QCOMPARE(area->picture().size(), QSize(64, 48));

        // Something that is no picture changes nothing.
        env.prompter.clear();
        // A file that exists but is no image: one warning is given, and the stored path is still
        // that of the earlier picture.
        env.prompter.files.enqueue(env.folder.dentraFile());
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("lnkBackground")), Qt::LeftButton);
        QCOMPARE(env.prompter.count(ScriptedPrompter::Kind::Warn), 1);
        QCOMPARE(env.context().setting(QStringLiteral("bg"), QStringLiteral("bgimg")), picture);

        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }

    void backgroundAndIconAtStart()
    {
        TestEnv env;
        const QString picture = env.path(QStringLiteral("bg.png"));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::yellow);
        QVERIFY(img.save(picture));
        // Stored before the window is built, because saved pictures are picked up at its start.
        // The icon path leads to no file and must not disturb the background.
        env.context().setSetting(QStringLiteral("bg"), QStringLiteral("bgimg"), picture);
        env.context().setSetting(QStringLiteral("ico"), QStringLiteral("icopath"), env.path(QStringLiteral("missing.ico")));
        {
            // The inner block destroys this window before the second one is started with other
            // settings.
            TfmMain w(env.context());
            w.show();
            QCOMPARE(qobject_cast<BackgroundArea *>(w.mdiArea())->picture().size(), QSize(40, 30));
        }
        // A missing picture is skipped without a word.
        env.context().setSetting(QStringLiteral("bg"), QStringLiteral("bgimg"), env.path(QStringLiteral("gone.png")));
        // With a clinic name of its own the start gives no company warning, so an empty log really
        // speaks for the missing picture.
        env.db.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME=?"), {QStringLiteral("阳光口腔")});
        env.prompter.clear();
        TfmMain w(env.context());
        w.show();
        QVERIFY(qobject_cast<BackgroundArea *>(w.mdiArea())->picture().isNull());
        QVERIFY(env.prompter.log.isEmpty());
    }

    void newsWindowOnlyWithALink()
    {
        TestEnv env;
        {
            TfmMain w(env.context());
            w.show();
            // Without a stored link no news window appears.
            QVERIFY(!openNewsWindow());
        }
        // Nothing listens on the discard port: the fetch fails and the caption stays empty.
        env.context().setSetting(QStringLiteral("Link_info"), QStringLiteral("title"),
                                 QStringLiteral("http://127.0.0.1:9/dn/title.php"));
        // The address of another page is made from the stored link: host and port stay, and the
        // path is replaced.
        QCOMPARE(TfmMiniNew::vendorUrl(env.context(), QStringLiteral("/dn/index.php")).toString(),
                 QStringLiteral("http://127.0.0.1:9/dn/index.php"));
        TfmMain w(env.context());
        w.show();
        TfmMiniNew *news = openNewsWindow();
        QVERIFY(news);
        QVERIFY(news->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(news->windowFlags() & Qt::FramelessWindowHint);
        // The fetch ends on its own time, so the test waits for it; headline and caption are
        // meaningful only after that.
        QTRY_VERIFY_WITH_TIMEOUT(!news->fetching(), 15000);
        QVERIFY(news->headline().isEmpty());
        QVERIFY(news->windowTitle().isEmpty());
        // The administrator is asked about a backup on closing, and No lets the window go.
        env.prompter.buttons.enqueue(PromptButton::No);
        w.close();
        // The news window must go with the main window; it may need a turn of the event loop,
        // hence the waiting check.
        QTRY_VERIFY(!openNewsWindow());
    }
};

CLINIC_TEST(MainWindowTest)
#include "MainWindowTest.moc"
