/*
 * Checks the table kMap against the real main window and its navigation, once with every right and
 * once with none. For each row walk() finds the menu action, the charge menu item or the page
 * control, sets it off through windowOpenedBy() and compares the class of the dialog, or the
 * refusal left in env.prompter, with the row. mapCoversEveryCommand() compares the table with the
 * lists of TfmMain and NavigationMap, so a new command that opens a window needs a row here.
 */
#include "support/TestMain.h"
#include "support/TestEnv.h"

#include "app/Commands.h"
#include "app/NavigationMap.h"
#include "app/TfmMain.h"
#include "app/TfmNave.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// What a user without any rights meets.
enum class Without {
    Greyed,  // the menu item is disabled
    Refused, // "您没有运行该模块的权限,请联系管理员!", nothing opens
    Opens,   // the window opens all the same
};

// One way to a window; the same window may be reached from several places and then has a row for
// each, as TfmYSinfo does. The texts are UTF-8 literals, hence fromUtf8() wherever they are read.
struct Command {
    const char *place; // "菜单" or the navigation page
    const char *caption;
    const char *window; // class of the window it opens
    Without without;
};

// Every command of the main menu and of the navigation window that opens a
// window. ("打开导航", "背景图标设置", "在线升级" and the hidden "数据更新" open none.)
const Command kMap[] = {
    {"菜单", "新患者登记", "TfmHZ_infoEdit", Without::Refused},
    {"菜单", "患者信息查询", "TfmHz_Find", Without::Greyed},
    {"菜单", "全部患者信息", "TfmHz_info", Without::Greyed},
    {"菜单", "专业术语管理", "TfmZySy", Without::Greyed},
    {"菜单", "医生信息", "TfmYSinfo", Without::Greyed},
    {"菜单", "收费管理", "TfmHzSf", Without::Greyed},
    {"菜单", "收费项目", "TfmSfXmInfo", Without::Greyed},
    {"菜单", "收费信息查询", "TfmSF_Find", Without::Greyed},
    {"菜单", "登记预约", "TfmYYinfo", Without::Greyed},
    {"菜单", "预约统计", "TfmYYTotal", Without::Greyed},
    {"菜单", "复诊提醒", "TfmRecallList", Without::Greyed},
    {"菜单", "医生日程", "TfmDoctorDay", Without::Greyed},
    {"菜单", "义齿加工管理", "TfmYCJGGL", Without::Greyed},
    {"菜单", "加工进度", "TfmProcessSteps", Without::Greyed},
    {"菜单", "义齿加工厂信息", "TfmYCJGInfo", Without::Greyed},
    {"菜单", "加工对象", "TfmJGDX", Without::Greyed},
    {"菜单", "加工色号", "TfmSehao", Without::Greyed},
    {"菜单", "义齿加工查询", "TfmYCJG_FIND", Without::Greyed},
    {"菜单", "用户管理", "TfmUserMange", Without::Greyed},
    {"菜单", "程序数据", "TfmProgram", Without::Greyed},
    {"菜单", "权限设置", "TfmAuthorUser", Without::Greyed},
    {"菜单", "企业单位信息设置", "TfmUnitInfo", Without::Greyed},
    {"菜单", "密码修改", "TfmUpdatePass", Without::Opens},
    {"菜单", "数据备份", "TfmDataBak", Without::Refused}, // enabled; the window checks "数据备份"
    {"菜单", "关于我们", "TfmAbout", Without::Opens},

    {"患者中心", "全部患者信息", "TfmHz_info", Without::Refused},
    {"患者中心", "患者查询", "TfmHz_Find", Without::Refused},
    {"患者中心", "新患者登记", "TfmHZ_infoEdit", Without::Refused},
    {"患者中心", "添加病历(复诊)", "TfmFuZheng", Without::Refused},
    {"患者中心", "医生信息维护", "TfmYSinfo", Without::Refused},
    {"患者中心", "专业术语信息", "TrmJB_typeNew", Without::Refused},
    {"预约中心", "预约中心", "TfmYYinfo", Without::Refused},
    {"预约中心", "预约统计", "TfmYYTotal", Without::Refused},
    {"预约中心", "复诊提醒", "TfmRecallList", Without::Refused},
    {"预约中心", "医生日程", "TfmDoctorDay", Without::Refused},
    {"预约中心", "医生信息", "TfmYSinfo", Without::Refused},
    {"预约中心", "患者信息", "TfmHz_info", Without::Refused},
    {"义齿加工", "外加工管理", "TfmYCJGGL", Without::Refused},
    {"义齿加工", "外加工查询", "TfmYCJG_FIND", Without::Refused},
    {"义齿加工", "加工进度", "TfmProcessSteps", Without::Refused},
    {"义齿加工", "义齿加工厂信息", "TfmYCJGInfo", Without::Refused},
    {"义齿加工", "加工对象信息", "TfmJGDX", Without::Refused},
    {"义齿加工", "加工色号信息", "TfmSehao", Without::Refused},
    {"义齿加工", "医生信息", "TfmYSinfo", Without::Refused},
    {"收费管理", "添加预付款", "Tfm_YFK", Without::Refused},
    {"收费管理", "简明收费", "Tfm_JmsfNew", Without::Refused},
    {"收费管理", "明细项目收费", "TfmJMB_Mx", Without::Refused},
    {"收费管理", "收缴欠费", "TfmQFSK", Without::Refused},
    {"收费管理", "明细收费查询", "TfmSF_Find", Without::Refused},
    {"收费管理", "主表/明细表查询", "TfmZCFind", Without::Refused},
    {"收费管理", "单个患者收费查询", "Tfmhz_cwwlUniot", Without::Refused}, // the right of 收费信息查询
    {"收费管理", "医生信息维护", "TfmYSinfo", Without::Refused},
    {"收费管理", "收费项目信息", "TfmSfXmInfo", Without::Refused},
    {"收费管理", "患者信息", "TfmHz_info", Without::Refused},
    {"系统管理", "用户管理", "TfmUserMange", Without::Refused},
    {"系统管理", "企业信息设置", "TfmUnitInfo", Without::Refused},
    {"系统管理", "用户组信息维护", "TfmUserGroup", Without::Refused},
    {"系统管理", "用户归组管理", "TfmUserToGroup", Without::Refused},
    {"系统管理", "程序模块管理", "TfmProgram", Without::Refused},
    {"系统管理", "程序模块归组管理", "TfmProToProGroup", Without::Refused},
    {"系统管理", "用户权限管理", "TfmPermissions", Without::Refused},
    {"系统管理", "基本分类管理", "TrmJB_typeNew", Without::Refused},
    {"系统管理", "数据库备份还原", "TfmDataBak", Without::Refused},
    {"系统管理", "用户修改密码", "TfmUpdatePass", Without::Opens},
    {"系统管理", "关于我们/联系我们", "TfmAbout", Without::Opens},
};

// Compared word for word with what the prompter recorded, so a change of the message in the
// program must be made here too.
const QString kRefusal = QStringLiteral("您没有运行该模块的权限,请联系管理员!");

// Runs trigger; the modal window it opens is closed as soon as it is up.
// Returns that window's class, or nothing when none opened.
QString windowOpenedBy(const std::function<void()> &trigger)
{
    QString opened;
    // A modal window runs its own event loop inside trigger(), which returns only when that window
    // is closed. The timer fires in that loop and closes it; without the timer the test would
    // hang.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&opened] {
        // Only modal dialogs are seen: a window shown without being modal leaves the result empty.
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // If one window leads to another, both are closed but the class of the first is kept.
            if (opened.isEmpty())
                opened = QString::fromLatin1(d->metaObject()->className());
            d->done(QDialog::Rejected);
        }
    });
    poll.start();
    trigger();
    poll.stop();
    return opened;
}

const NavigationMap::Entry *navEntry(const QString &page, const QString &caption)
{
    // Page and caption are both compared, because a caption such as "医生信息" stands on more than one
    // page. The pointer returned leads into the map's own list and is not to be deleted.
    for (const auto *list : {&NavigationMap::controls(), &NavigationMap::chargeMenu()})
        for (const auto &e : *list)
            if (e.page == page && e.caption == caption)
                return &e;
    return nullptr;
}

QAction *chargeItem(TfmNave *nav, const QString &caption)
{
    // Matches by the shown text alone, and null tells walk() to look for a control on the page
    // instead.
    for (QAction *a : nav->chargeMenu()->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

} // namespace

// The two tests complete each other: walk() proves that the rows are true, mapCoversEveryCommand()
// that none is missing or left over.
class CommandMapTest : public QObject {
    Q_OBJECT
private slots:
    // The whole map, with a user who may run everything and with one who may
    // run nothing: every command opens its window or is refused.
    void walk_data()
    {
        QTest::addColumn<bool>("everyRight");
        QTest::newRow("every right") << true;
        QTest::newRow("no right") << false;
    }
    void walk()
    {
        QFETCH(bool, everyRight);
        TestEnv env;
        QList<QPair<QString, QString>> rights;
        if (everyRight) {
            // The full rights are built from the PROGRAM table, so a program added there is
            // granted without a change here.
            QSqlQuery q = env.db.query(QStringLiteral("SELECT PROGRAM_NAME FROM PROGRAM"));
            while (q.next())
                rights.append({q.value(0).toString(), QStringLiteral("True|True|True|True|True|True|True")});
        }
        // The login comes before the main window, which is built on the context holding the
        // logged-in user.
        env.loginAsUser(QStringLiteral("前台"), rights);
        TfmMain w(env.context());
        w.show();
        TfmNave *nav = w.showNavigation();
        QVERIFY(nav);

        for (const Command &c : kMap) {
            const QString place = QString::fromUtf8(c.place), caption = QString::fromUtf8(c.caption);
            const bool menu = place == QStringLiteral("菜单");
            // For a menu row the caption is itself the command; a navigation row may carry a
            // caption of its own and gets the command from its entry. "患者查询" on the page "患者中心"
            // and "患者信息查询" in the menu both end at TfmHz_Find.
            const NavigationMap::Entry *entry = menu ? nullptr : navEntry(place, caption);
            QVERIFY2(menu || entry, qPrintable(place + u'/' + caption));
            const QString command = menu ? caption : entry->command;
            const QString where = place + u'/' + caption;

            // Three kinds of thing can stand behind a row: a menu action, an action of the charge
            // menu, or a button on a page. One of item and control is set from here on, the other
            // is null.
            QAction *item = menu ? w.commandAction(caption) : chargeItem(nav, caption);
            QAbstractButton *control = menu || item ? nullptr : nav->control(place, caption);
            QVERIFY2(item || control, qPrintable(where));
            // Qt disables hidden actions: the hidden items are looked at as if shown.
            const bool hidden = item && !item->isVisible();
            if (hidden)
                item->setVisible(true);
            const bool enabled = item ? item->isEnabled() : control->isEnabled();

            QVERIFY2(Commands::standard().has(command), qPrintable(where + QStringLiteral(": no window behind it")));
            // The row's last column speaks of the user without rights; with every right each
            // command must open its window.
            const Without expected = everyRight ? Without::Opens : c.without;
            // A greyed item is not set off at all, so the row ends here once its visibility is put
            // back. Navigation controls are not greyed: they stay enabled and refuse when clicked.
            if (menu && expected == Without::Greyed) {
                QVERIFY2(!enabled, qPrintable(where));
                item->setVisible(!hidden);
                continue;
            }
            QVERIFY2(enabled, qPrintable(where));

            // Messages of the row before would otherwise be counted as this row's, and the
            // comparison with a single refusal would fail.
            env.prompter.clear();
            // Menu rows go through runCommand(), the others through the action or button itself,
            // so the wiring of the navigation is tested along with the window.
            const QString opened = windowOpenedBy([&] {
                if (menu)
                    w.runCommand(caption);
                else if (item)
                    item->trigger();
                else
                    control->click();
            });
            if (hidden)
                item->setVisible(false);
            if (expected == Without::Opens) {
                QCOMPARE(opened, QString::fromLatin1(c.window));
                QVERIFY2(!env.prompter.saw(kRefusal), qPrintable(where));
            } else {
                // A refusal has two halves: no dialog came up, and the user was told exactly once.
                // A second message, or silence, fails the comparison of the texts.
                QVERIFY2(opened.isEmpty(), qPrintable(where + QStringLiteral(" opened ") + opened));
                QCOMPARE(env.prompter.texts_(), QStringList{kRefusal});
                QCOMPARE(env.prompter.log.first().title, QStringLiteral("信息提示"));
            }
            // A modal window left open would block the rows that follow.
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    // Each entry of the map is a command of the menu or of the navigation, and
    // each of those is in the map (or opens no window).
    void mapCoversEveryCommand()
    {
        QStringList inMap;
        for (const Command &c : kMap)
            inMap << QString::fromUtf8(c.place) + u'/' + QString::fromUtf8(c.caption);
        QStringList commands;
        // The gated captions are the menu items greyed without rights; the four added below them
        // are enabled for everyone and still open a window.
        for (const QString &c : TfmMain::gatedCaptions())
            commands << QStringLiteral("菜单/") + c;
        for (const char *c : {"新患者登记", "密码修改", "数据备份", "关于我们"})
            commands << QStringLiteral("菜单/") + QString::fromUtf8(c);
        for (const auto *list : {&NavigationMap::controls(), &NavigationMap::chargeMenu()})
            for (const auto &e : *list)
                if (e.look != NavigationMap::Look::Popup)
                    commands << e.page + u'/' + e.caption;
        // Both lists are sorted because their orders differ. They stay lists rather than sets, so
        // a row entered twice is noticed as well.
        inMap.sort();
        commands.sort();
        QCOMPARE(inMap, commands);
    }
};

CLINIC_TEST(CommandMapTest)
#include "CommandMapTest.moc"
