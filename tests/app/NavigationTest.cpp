/*
 * Drives the navigation window by its buttons and checks which commands they run, which rights
 * they ask for and how the main window opens and reopens it. The rights and command tests pass the
 * window a command table whose entries only write their name into a string list. clickEverything
 * then presses the controls and turns growth of that list into "page/caption" entries for
 * comparison. TestEnv supplies the context, and its prompter logs the refusals. Login rights and
 * settings are put in place before the window under test is built, so each test follows that
 * order.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "app/Commands.h"
#include "app/NavigationMap.h"
#include "app/TfmMain.h"
#include "app/TfmNave.h"
#include "common/IniFile.h"
#include "common/Startup.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Has to match the warning character for character: namedChecks compares it with the text of each
// logged message, and shownAtStartAndBroughtBack asserts that it never appeared.
const QString kRefusal = QStringLiteral("您没有运行该模块的权限,请联系管理员!");

// Every command of the navigation wired to a recorder of "page/caption → command".
CommandTable recordingTable(QStringList *ran)
{
    // Several controls can share one command; 医生信息, for one, stands behind four of them. Setting
    // it again installs an equal recorder, so replacing the earlier one changes nothing.
    CommandTable t;
    auto wire = [&](const NavigationMap::Entry &e) {
        // An entry without a command gets no recorder.
        if (!e.command.isEmpty())
            t.set(e.command, [ran, c = e.command](AppContext &, QWidget *owner) {
                // Only a call whose owner is the navigation window is recorded. A command started
                // with another owner or with null leaves the list as it was, so the tests also
                // notice a wrong owner. The list is held by pointer and has to outlive the table,
                // while the command name is copied into the lambda because e is gone by then.
                if (qobject_cast<TfmNave *>(owner))
                    *ran << c;
            });
    };
    for (const auto &e : NavigationMap::controls())
        wire(e);
    for (const auto &e : NavigationMap::chargeMenu())
        wire(e);
    return t;
}

// Clicks every control of every page (hidden ones too) and every item of the
// charging menu; returns "page/caption" of those that ran their command.
QStringList clickEverything(TfmNave &nav, QStringList &ran)
{
    QStringList opened;
    // A command counts as run when the list is longer than before the click. A refused or disabled
    // control leaves the length alone and adds nothing.
    auto after = [&](const QString &page, const QString &caption, qsizetype before) {
        if (ran.size() > before)
            opened << page + u'/' + caption;
    };
    for (const auto &e : NavigationMap::controls()) {
        // The popup button only opens the charging menu and runs no command; the menu's items are
        // triggered one by one in the second loop.
        if (e.look == NavigationMap::Look::Popup)
            continue;
        const qsizetype before = ran.size();
        // click() also works on a hidden button or one on a page that is not in front; only a
        // disabled button ignores it. That is how the hidden 程序模块管理 gets tested.
        nav.control(e.page, e.caption)->click();
        after(e.page, e.caption, before);
    }
    for (QAction *a : nav.chargeMenu()->actions()) {
        if (a->isSeparator())
            continue;
        const qsizetype before = ran.size();
        a->trigger();
        // Menu items are filed under the page that holds their popup button, giving for instance
        // "收费管理/简明收费".
        after(QStringLiteral("收费管理"), a->text(), before);
    }
    return opened;
}

// The controls of one page in order, a hidden one in parentheses.
QString pageControls(QWidget *page)
{
    QStringList out;
    // Only direct children count, so buttons nested inside another widget of the page stay out.
    // isHidden() asks whether the button itself was hidden; !isVisible() would also hold for each
    // button on a page that is not in front and put them all in parentheses.
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        out << (b->isHidden() ? u'(' + b->accessibleName() + u')' : b->accessibleName());
    return out.join(u',');
}

// Stands in for the web browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must stay a slot taking one QUrl, since QDesktopServices finds it by the name "open" at run
    // time.
    void open(const QUrl &url) { urls << url; }
};

// Gives null both when the number of child windows is not one and when the single child is
// something else. Comparing the result with a known window therefore checks count and identity
// together.
TfmNave *onlyChild(TfmMain &w)
{
    const QList<QMdiSubWindow *> subs = w.mdiArea()->subWindowList();
    return subs.size() == 1 ? qobject_cast<TfmNave *>(subs.first()->widget()) : nullptr;
}

} // namespace

// Each private slot is run as a test of its own, and a slot ending in _data supplies the rows for
// the one it is named after. The tests share no state: each builds its own TestEnv.
class NavigationTest : public QObject {
    Q_OBJECT
private slots:
    void pagesAndControls()
    {
        TestEnv env;
        QStringList ran;
        TfmNave nav(env.context(), recordingTable(&ran));
        nav.show();
        QCOMPARE(nav.windowTitle(), QStringLiteral("操作导航"));
        QTabWidget *pages = nav.pages();
        QCOMPARE(pages->tabPosition(), QTabWidget::West);
        // One string per page, the tab text and then the buttons in order, so a moved, renamed,
        // added or newly hidden control shows up as a difference. Parentheses around a whole name
        // mean hidden, as in (程序模块管理); those in 添加病历(复诊) belong to the caption.
        const QStringList expected{
            "患者中心:全部患者信息,患者查询,新患者登记,添加病历(复诊),医生信息维护,专业术语信息",
            "预约中心:预约中心,预约统计,复诊提醒,医生日程,医生信息,患者信息",
            "义齿加工:外加工管理,外加工查询,加工进度,义齿加工厂信息,加工对象信息,加工色号信息,医生信息",
            "收费管理:收费管理,明细收费查询,主表/明细表查询,单个患者收费查询,医生信息维护,收费项目信息,患者信息",
            "系统管理:用户管理,企业信息设置,用户组信息维护,用户归组管理,(程序模块管理),(程序模块归组管理),"
            "用户权限管理,基本分类管理,数据库备份还原,用户修改密码,关于我们/联系我们"};
        QStringList seen;
        for (int i = 0; i < pages->count(); ++i) {
            seen << pages->tabText(i) + u':' + pageControls(pages->widget(i));
            auto *slogan = pages->widget(i)->findChild<QLabel *>(QStringLiteral("lbSlogan"));
            // Stops the test here if the label is missing, before the next line would dereference
            // null.
            QVERIFY(slogan);
            QCOMPARE(slogan->text(), QStringLiteral("真诚服务  铸就品质"));
        }
        QCOMPARE(seen, expected);

        QStringList menu;
        for (QAction *a : nav.chargeMenu()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu.join(u','), QStringLiteral("添加预付款,简明收费,明细项目收费,-,收缴欠费"));
        QCOMPARE(nav.tutorialButton()->text(), QStringLiteral("学习教程"));

        // "收费管理" pops the menu up instead of opening a window.
        QVERIFY(!nav.chargeMenu()->isVisible());
        // Index 3 is the fourth page, 收费管理, so the button clicked next is on the page in front.
        pages->setCurrentIndex(3);
        nav.control(QStringLiteral("收费管理"), QStringLiteral("收费管理"))->click();
        // Waits with the event loop running, because the menu need not be on screen yet when
        // click() returns.
        QTRY_VERIFY(nav.chargeMenu()->isVisible());
        nav.chargeMenu()->hide();
        QVERIFY(ran.isEmpty());

        // A control whose command has no window stays disabled.
        TfmNave bare(env.context(), CommandTable{});
        // The empty table has no command at all, so an ordinary button is disabled, and so is the
        // popup button, which would open a menu with nothing to run.
        QVERIFY(!bare.control(QStringLiteral("患者中心"), QStringLiteral("全部患者信息"))->isEnabled());
        QVERIFY(!bare.control(QStringLiteral("收费管理"), QStringLiteral("收费管理"))->isEnabled());
    }

    // Which controls open for a user who may run exactly one program: each
    // control checks the program named for it, a few check nothing.
    void namedChecks_data()
    {
        QTest::addColumn<QString>("program"); // the one program the user may run; empty: none
        QTest::addColumn<QStringList>("opened"); // besides the unchecked ones
        // With no right granted, only the controls that check nothing may open.
        QTest::newRow("none") << QString() << QStringList{};
        // One program can guard several controls: the right to 患者信息 opens four of them on three
        // pages. The program's name need not equal the caption or the command, so the rows spell
        // out each pairing.
        QTest::newRow("患者信息") << "患者信息"
                              << QStringList{"患者中心/全部患者信息", "患者中心/新患者登记", "预约中心/患者信息",
                                             "收费管理/患者信息"};
        QTest::newRow("患者信息查询") << "患者信息查询" << QStringList{"患者中心/患者查询"};
        QTest::newRow("选择性信息维护") << "选择性信息维护" << QStringList{"患者中心/专业术语信息", "系统管理/基本分类管理"};
        QTest::newRow("医生信息") << "医生信息" << QStringList{"患者中心/医生信息维护", "收费管理/医生信息维护"};
        QTest::newRow("预约中心") << "预约中心" << QStringList{"预约中心/预约中心"};
        QTest::newRow("预约统计") << "预约统计" << QStringList{"预约中心/预约统计"};
        QTest::newRow("复诊提醒") << "复诊提醒" << QStringList{"预约中心/复诊提醒"};
        QTest::newRow("医生日程") << "医生日程" << QStringList{"预约中心/医生日程"};
        QTest::newRow("义齿加工管理") << "义齿加工管理" << QStringList{"义齿加工/外加工管理"};
        QTest::newRow("义齿加工查询") << "义齿加工查询" << QStringList{"义齿加工/外加工查询"};
        QTest::newRow("加工进度") << "加工进度" << QStringList{"义齿加工/加工进度"};
        QTest::newRow("义齿加工厂信息") << "义齿加工厂信息" << QStringList{"义齿加工/义齿加工厂信息"};
        QTest::newRow("加工对象") << "加工对象" << QStringList{"义齿加工/加工对象信息"};
        QTest::newRow("加工色号信息") << "加工色号信息" << QStringList{"义齿加工/加工色号信息"};
        QTest::newRow("收费信息查询") << "收费信息查询" << QStringList{"收费管理/明细收费查询"};
        QTest::newRow("主明细方式收费查询") << "主明细方式收费查询" << QStringList{"收费管理/主表/明细表查询"};
        QTest::newRow("收费项目") << "收费项目" << QStringList{"收费管理/收费项目信息"};
        QTest::newRow("预付款处理") << "预付款处理" << QStringList{"收费管理/添加预付款"};
        QTest::newRow("简明收费") << "简明收费" << QStringList{"收费管理/简明收费"};
        QTest::newRow("价目表明细收费") << "价目表明细收费" << QStringList{"收费管理/明细项目收费"};
        QTest::newRow("收缴欠费") << "收缴欠费" << QStringList{"收费管理/收缴欠费"};
        QTest::newRow("用户管理") << "用户管理" << QStringList{"系统管理/用户管理"};
        QTest::newRow("企业单位信息设置") << "企业单位信息设置" << QStringList{"系统管理/企业信息设置"};
        QTest::newRow("用户组信息") << "用户组信息" << QStringList{"系统管理/用户组信息维护"};
        QTest::newRow("用户归群操作") << "用户归群操作" << QStringList{"系统管理/用户归组管理"};
        QTest::newRow("程序数据") << "程序数据" << QStringList{"系统管理/程序模块管理"};
        QTest::newRow("程序归组信息") << "程序归组信息" << QStringList{"系统管理/程序模块归组管理"};
        QTest::newRow("权限管理") << "权限管理" << QStringList{"系统管理/用户权限管理"};
        QTest::newRow("数据备份") << "数据备份" << QStringList{"系统管理/数据库备份还原"};
    }
    void namedChecks()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, opened);
        TestEnv env;
        QList<QPair<QString, QString>> rights;
        // Only the first of the seven flags is True, which shows that Run alone is enough to open
        // a window.
        if (!program.isEmpty())
            rights.append({program, QStringLiteral("True|False|False|False|False|False|False")});
        // Another program's rights and a row with Run denied open nothing here.
        rights.append({QStringLiteral("登记预约"), QStringLiteral("True|True|True|True|True|True|True")});
        // Here only the first flag is denied and the other six are granted, so the control must
        // still be refused. The row is left out when 用户管理 is itself the program under test, as it
        // would contradict the right granted above.
        if (program != QStringLiteral("用户管理"))
            rights.append({QStringLiteral("用户管理"), QStringLiteral("false|true|true|true|true|true|true")});
        // The user logs in before the window is made and clicked. The full rights to 登记预约 matter
        // because that is the command behind 预约中心/预约中心: the control must look at the program 预约中心
        // and not at the name of its command.
        env.loginAsUser(QStringLiteral("前台"), rights);
        QStringList ran;
        TfmNave nav(env.context(), recordingTable(&ran));
        nav.show();

        // These six open whatever the rights, so they are added to the expectation of each row.
        const QStringList unchecked{"患者中心/添加病历(复诊)", "预约中心/医生信息", "义齿加工/医生信息",
                                    "收费管理/单个患者收费查询", "系统管理/用户修改密码", "系统管理/关于我们/联系我们"};
        QStringList expected = unchecked + opened;
        QStringList got = clickEverything(nav, ran);
        // The expected list starts with the unchecked controls while the clicks follow page order,
        // so both are sorted before comparing. Sorting keeps duplicates, so a control that opened
        // twice would still be noticed.
        expected.sort();
        got.sort();
        QCOMPARE(got, expected);
        // Every other control was refused with the same warning.
        const int all = int(NavigationMap::controls().size() - 1 + NavigationMap::chargeMenu().size());
        // The popup button is never clicked, hence the minus one: 37 controls - 1 + 4 menu items
        // makes 40 clicks. For the row 患者信息, 6 + 4 = 10 of them open and 30 must each leave
        // exactly one warning.
        QCOMPARE(env.prompter.log.size(), all - expected.size());
        for (const auto &m : env.prompter.log) {
            QCOMPARE(m.text, kRefusal);
            QCOMPARE(m.title, QStringLiteral("信息提示"));
            QCOMPARE(m.kind, ScriptedPrompter::Kind::Warn);
        }
    }

    // Each control runs the command of the window the menu opens for it.
    void commandsBehindControls()
    {
        TestEnv env; // the administrator: every check passes
        QStringList ran;
        TfmNave nav(env.context(), recordingTable(&ran));
        clickEverything(nav, ran);
        // The order is that of the clicks: page by page, then the four menu items at the end
        // although their button sits on the fourth page. Different captions may lead to one
        // command, as 患者信息 on two pages and 全部患者信息 on the first all run 全部患者信息.
        QCOMPARE(ran.join(u','),
                 QStringLiteral("全部患者信息,患者信息查询,新患者登记,添加病历(复诊),医生信息,选择性信息维护,"
                                "登记预约,预约统计,复诊提醒,医生日程,医生信息,全部患者信息,"
                                "义齿加工管理,义齿加工查询,加工进度,义齿加工厂信息,加工对象,加工色号,医生信息,"
                                "收费信息查询,主表/明细表查询,单个患者收费查询,医生信息,收费项目,全部患者信息,"
                                "用户管理,企业单位信息设置,用户组信息维护,用户归组管理,程序数据,程序模块归组管理,"
                                "用户权限管理,选择性信息维护,数据备份,密码修改,关于我们,"
                                "添加预付款,简明收费,明细项目收费,收缴欠费"));
        QVERIFY(env.prompter.log.isEmpty());
    }

    void shownAtStartAndBroughtBack_data()
    {
        QTest::addColumn<QString>("navShow"); // "-": no such key
        QTest::addColumn<bool>("shown");
        QTest::newRow("ticked") << "true" << true;
        QTest::newRow("unticked") << "false" << false;
        // A missing key counts as shown, and only a stored "false" keeps the window away.
        QTest::newRow("older settings without the key") << "-" << true;
    }
    void shownAtStartAndBroughtBack()
    {
        QFETCH(QString, navShow);
        QFETCH(bool, shown);
        TestEnv env;
        // A new installation's settings start with the box unticked.
        QCOMPARE(IniFile(env.folder.dentraFile()).value(QStringLiteral("nav"), QStringLiteral("nav_show")),
                 QStringLiteral("false"));
        // The key is really removed, not set to an empty text, because the row is about settings
        // that never had it.
        if (navShow == QStringLiteral("-"))
            QVERIFY(IniFile::remove(env.folder.dentraFile(), QStringLiteral("nav"), QStringLiteral("nav_show")));
        else
            env.context().setSetting(QStringLiteral("nav"), QStringLiteral("nav_show"), navShow);

        // Built only now, since the stored setting decides whether the navigation is there at
        // start.
        TfmMain w(env.context());
        w.show();
        QCOMPARE(w.mdiArea()->subWindowList().size(), shown ? 1 : 0);
        // A guarded pointer that turns null when the window is destroyed; the wait after close()
        // depends on it.
        QPointer<TfmNave> first = w.navigation();
        QCOMPARE(bool(first), shown);
        // In the unticked case the menu command has to open the window, after which all rows go
        // through the same checks.
        if (!shown) {
            w.runCommand(QStringLiteral("打开导航"));
            first = w.navigation();
        }
        // The main window's only child window, in a fixed frame with the system menu only.
        QVERIFY(first);
        QCOMPARE(onlyChild(w), first.data());
        QMdiSubWindow *sub = w.mdiArea()->subWindowList().first();
        QCOMPARE(sub->windowTitle(), QStringLiteral("操作导航"));
        QVERIFY(!(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(sub->windowFlags() & Qt::WindowSystemMenuHint);
        // Equal minimum and maximum sizes are what keep the frame from being resized.
        QCOMPARE(sub->minimumSize(), sub->maximumSize());
        QCOMPARE(first->pages()->currentIndex(), 0);
        QCOMPARE(first->property("hint").toString(), QStringLiteral("none-none"));

        // "打开导航" brings the open one back instead of a second one.
        first->pages()->setCurrentIndex(2);
        // Minimised first, so that the command has to restore the existing window and not merely
        // find it.
        sub->showMinimized();
        w.runCommand(QStringLiteral("打开导航"));
        QCOMPARE(onlyChild(w), first.data());
        QVERIFY(!sub->isMinimized());

        // Closed, it is gone; the menu makes a new one, on its first page.
        sub->close();
        // Closing does not delete the window at once; the deletion waits for the event loop, which
        // this macro keeps running until the pointer is null.
        QTRY_VERIFY(!first);
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        w.runCommand(QStringLiteral("打开导航"));
        TfmNave *again = onlyChild(w);
        QVERIFY(again);
        // The closed window had been left on page 2, so page 0 shows that this one was made
        // afresh.
        QCOMPARE(again->pages()->currentIndex(), 0);
        QVERIFY(!env.prompter.saw(kRefusal));
    }

    void tutorialOnTheVendorsSite()
    {
        TestEnv env;
        {
            // Without the Link_info setting there is no address to open, so the button is
            // disabled. The braces end this window's life before the setting is written, and a
            // second window is made afterwards to pick it up.
            TfmNave nav(env.context(), CommandTable{});
            QVERIFY(!nav.tutorialButton()->isEnabled());
        }
        env.context().setSetting(QStringLiteral("Link_info"), QStringLiteral("title"),
                                 QStringLiteral("http://www.clinic-vendor.example:8080/dn/title.php"));
        UrlCatcher catcher;
        // From here on http addresses go to the catcher and no browser starts. The handler holds
        // for the whole process, so it is taken off again before the comparison below, which
        // leaves the test at once if it fails.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        TfmNave nav(env.context(), CommandTable{});
        QVERIFY(nav.tutorialButton()->isEnabled());
        nav.tutorialButton()->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Scheme, host and port 8080 come from the setting, while its path to title.php gives way
        // to the tutorial's own path.
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("http://www.clinic-vendor.example:8080/software/dentra/jc.php"))}));
        QVERIFY(env.prompter.log.isEmpty());
    }
};

CLINIC_TEST(NavigationTest)
#include "NavigationTest.moc"
