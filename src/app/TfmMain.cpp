/*
 * Runs the program's main window: a menu built from a fixed table, a side panel with today's
 * appointments, two floating panels and the child windows in the middle. The constructor builds
 * the widgets before anyone has logged in; whatever depends on the user or the company waits for
 * start(), which the first show event triggers. Menu clicks go through runCommand(), which looks
 * up the opener by caption, so the caption is the key shared by the menu table, the actions, the
 * rights and the command table. Closing may first offer a backup and can still be cancelled.
 */
#include "app/TfmMain.h"

#include "access/Authority.h"
#include "app/Marquee.h"
#include "app/TfmMiniNew.h"
#include "app/TfmNave.h"
#include "appointments/TodayAppointments.h"
#include "catalogues/CompanyRules.h"
#include "common/AppContext.h"
#include "common/FloatingPanel.h"
#include "common/StoreGuard.h"
#include "common/WindowRoutines.h"
#include "maintenance/TfmDataBak.h"
#include "users/TfmLogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("virovera");
const QString kPlaceholderCompany = QStringLiteral("澄穗软件");
const QString kWelcome = QStringLiteral("澄穗软件欢迎你！");

// One row of the menu tree. A row without a menu needs a caption, because separators are made
// inside menus alone. The flags are independent: "程序数据" is both gated and hidden, while "数据更新" is
// hidden but not gated.
struct MenuDef {
    const char *menu;    // null: an item of the menu bar itself
    const char *caption; // null: a separator
    bool gated = false;  // enabled only with the Run right on the program of that name
    bool hidden = false;
};

// The menu tree, in order.
const MenuDef kMenu[] = {
    {"基础信息", "新患者登记"},
    {"基础信息", "患者信息查询", true},
    {"基础信息", "全部患者信息", true},
    {"基础信息", nullptr},
    {"基础信息", "专业术语管理", true},
    {"基础信息", "医生信息", true},
    {"收费管理", "收费管理", true},
    {"收费管理", "收费项目", true},
    {"收费管理", "收费信息查询", true},
    {"预约管理", "登记预约", true},
    {"预约管理", "预约统计", true},
    {"预约管理", "复诊提醒", true},
    {"预约管理", "医生日程", true},
    {"外加工管理", "义齿加工管理", true},
    {"外加工管理", "加工进度", true},
    {"外加工管理", "义齿加工厂信息", true},
    {"外加工管理", "加工对象", true},
    {"外加工管理", "加工色号", true},
    {"外加工管理", nullptr},
    {"外加工管理", "义齿加工查询", true},
    {"系统管理", "用户管理", true},
    {"系统管理", "程序数据", true, true},
    {"系统管理", "权限设置", true, true},
    {"系统管理", "企业单位信息设置", true},
    {"系统管理", nullptr},
    {"系统管理", "密码修改"},
    {"系统管理", "数据备份"},
    {"系统管理", nullptr},
    {"系统管理", "数据更新", false, true},
    {"系统管理", "在线升级"},
    {nullptr, "关于我们"},
    {nullptr, "打开导航"},
    {nullptr, "背景图标设置"},
};

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

void BackgroundArea::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    // A scroll area paints on its viewport, so the viewport has to be told to repaint, not the
    // area itself.
    viewport()->update();
}

void BackgroundArea::paintEvent(QPaintEvent *event)
{
    // Without a picture the base class paints the plain background colour set by the main window.
    if (m_picture.isNull()) {
        QMdiArea::paintEvent(event);
        return;
    }
    QPainter p(viewport());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture fills the viewport without keeping its proportions: 800x600 in a viewport of
    // 1000x600 is widened by a quarter and keeps its height.
    p.drawPixmap(viewport()->rect(), m_picture);
}

// No user is known yet, so the menu is enabled by available commands alone and the title has no
// company name. The icon is loaded here, ahead of the login dialog that createWithLogin() opens.
TfmMain::TfmMain(AppContext &ctx, CommandTable commands, QWidget *parent)
    : QMainWindow(parent), m_ctx(ctx), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(kCaption);
    m_area = new BackgroundArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QColor(0x3a, 0x6e, 0xa5));
    setCentralWidget(m_area);

    buildMenu();
    buildAppointmentPanel();
    buildDetailPanel();
    buildSettingsPanel();

    m_userPane = Named(new QLabel(this), QStringLiteral("userPane"), QStringLiteral("当前用户"));
    statusBar()->addWidget(m_userPane, 1);
    loadIcon();
    resize(1024, 720);
}

TfmMain::~TfmMain()
{
    // The news window is created without a parent, so Qt does not delete it with this one. The
    // QPointer is null if it is already gone, and deleting null does nothing.
    delete m_news;
}

// The window exists but is not shown while the login runs, so start() has not run yet and finds
// the user already set when it does. The caller owns the returned window and has to show it.
TfmMain *TfmMain::createWithLogin(AppContext &ctx)
{
    auto *w = new TfmMain(ctx);
    bool ok;
    {
        // Gone before the main window may be deleted: it is the login's owner.
        TfmLogin login(ctx, w);
        // Both conditions must hold: an accepted dialog without LoggedIn set counts as a failed
        // login.
        ok = login.exec() == QDialog::Accepted && ctx.login.LoggedIn;
    }
    if (!ok) {
        delete w;
        return nullptr;
    }
    return w;
}

// Collects the captions in table order, hidden rows included. applyMenuPass() matches rights to
// captions by position in this list, so the order must not change between asking and applying.
QStringList TfmMain::gatedCaptions()
{
    QStringList out;
    for (const MenuDef &d : kMenu)
        if (d.caption && d.gated)
            out << text(d.caption);
    return out;
}

// Creates a menu when the first row naming it is met, so the order of the rows decides the order
// on the menu bar. Rows without a menu become items of the bar itself.
void TfmMain::buildMenu()
{
    QHash<QString, QMenu *> menus;
    for (const MenuDef &d : kMenu) {
        QMenu *menu = nullptr;
        if (d.menu) {
            const QString title = text(d.menu);
            menu = menus.value(title);
            if (!menu) {
                menu = menuBar()->addMenu(title);
                menu->setObjectName(title);
                menus.insert(title, menu);
            }
            if (!d.caption) {
                menu->addSeparator();
                continue;
            }
        }
        const QString caption = text(d.caption);
        auto *a = new QAction(caption, this);
        a->setObjectName(caption);
        a->setVisible(!d.hidden);
        // This is a first state from the command table alone; applyMenuPass() sets it again once
        // the user's rights are known.
        a->setEnabled(m_commands.has(caption));
        // The caption is captured by value because the local variable ends with the loop pass,
        // long before a click.
        connect(a, &QAction::triggered, this, [this, caption] { runCommand(caption); });
        if (menu)
            menu->addAction(a);
        else
            menuBar()->addAction(a);
        // Captions must be unique across all menus, because a second action with the same caption
        // would replace the first here. Menu titles are not stored, so "收费管理" finds the item and
        // not the menu of that name.
        m_items.insert(caption, a);
    }
}

QAction *TfmMain::commandAction(const QString &caption) const
{
    return m_items.value(caption);
}

void TfmMain::runCommand(const QString &caption)
{
    QAction *a = m_items.value(caption);
    // An unknown caption, a disabled item and a command without a window all end here silently.
    // Testing the action again matters because callers can reach this without clicking the menu.
    const Opener open = m_commands.opener(caption);
    if (!a || !a->isEnabled() || !open)
        return;
    runGuarded(m_ctx.prompter, [&] { open(m_ctx, this); });
}

void TfmMain::buildAppointmentPanel()
{
    m_appointments = new QDockWidget(QStringLiteral("     今日预约"), this);
    m_appointments->setObjectName(QStringLiteral("yyPanel"));
    m_appointments->setAccessibleName(QStringLiteral("今日预约"));
    // The panel cannot be closed, moved or floated by the user; appointmentsRead() decides whether
    // it is visible.
    m_appointments->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_appointments->setAllowedAreas(Qt::RightDockWidgetArea);

    auto *body = new QWidget(m_appointments);
    auto *lay = new QVBoxLayout(body);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *marquee = Named(new Marquee(kWelcome, body), QStringLiteral("yyMarquee"), kWelcome);
    connect(marquee, &Marquee::clicked, this, &TfmMain::openVendorHome);
    lay->addWidget(marquee);

    m_today = new TodayAppointments(m_ctx.db, m_ctx.clock, this);
    // Connected before start() asks for the first reading, so that reading already updates the
    // count and the panel.
    connect(m_today, &TodayAppointments::reloaded, this, &TfmMain::appointmentsRead);
    m_grid = Named(new QTableView(body), QStringLiteral("yyGrid"), QStringLiteral("今日预约"));
    m_grid->setModel(m_today);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The first column is sized by appointmentsRead(), the second takes the remaining width and
    // the third follows its contents.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The width is measured from a sample row in the grid's own font, so it grows with a larger
    // font; the 60 pixels are added on top.
    m_grid->setMinimumWidth(QFontMetrics(m_grid->font()).horizontalAdvance(QStringLiteral("王小明明 2024-03-05 00:00 治疗中"))
                            + 60);
    m_grid->setToolTip(QStringLiteral("双击查看预约详情"));
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { showAppointmentDetail(i.row()); });
    lay->addWidget(m_grid, 1);
    m_count = Named(new QLabel(body), QStringLiteral("yyCount"), QStringLiteral("预约人数"));
    lay->addWidget(m_count);
    m_appointments->setWidget(body);
    addDockWidget(Qt::RightDockWidgetArea, m_appointments);
}

void TfmMain::buildDetailPanel()
{
    m_detail = new FloatingPanel(QStringLiteral("   预约详情"), this);
    m_detail->setObjectName(QStringLiteral("yyDetail"));
    m_detail->setAccessibleName(QStringLiteral("预约详情"));
    auto *form = new QFormLayout;
    // The keys on the left are used again by showAppointmentDetail(), which uses the labels it
    // finds without a null test. A key renamed here must be renamed there too.
    const QList<QPair<QString, QString>> fields{{QStringLiteral("patient"), QStringLiteral("患者")},
                                                {QStringLiteral("date"), QStringLiteral("预约时间:")},
                                                {QStringLiteral("content"), QStringLiteral("内容:")},
                                                {QStringLiteral("interval"), QStringLiteral("用时:")},
                                                {QStringLiteral("doctor"), QStringLiteral("接待医生:")}};
    for (const auto &f : fields) {
        auto *value = Named(new QLabel(m_detail), QStringLiteral("yy_") + f.first, f.second);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Between 200 and 320 pixels the label follows its text; longer text wraps instead of
        // widening the panel.
        value->setMinimumWidth(200);
        value->setMaximumWidth(320);
        form->addRow(f.second, value);
        m_detailFields.insert(f.first, value);
    }
    m_detail->body()->addLayout(form);
}

void TfmMain::buildSettingsPanel()
{
    m_settings = new FloatingPanel(QStringLiteral("系统设置"), this);
    m_settings->setObjectName(QStringLiteral("rzSet"));
    m_settings->setAccessibleName(QStringLiteral("系统设置"));
    // Makes a flat button that looks like a link and adds it to the panel, so the order of the
    // calls is the order on screen.
    auto link = [this](const QString &name, const QString &caption) {
        auto *b = Named(new QPushButton(caption, m_settings), name, caption);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; "
                                        "text-align: left; border: none; padding: 2px; }"));
        m_settings->body()->addWidget(b);
        return b;
    };
    connect(link(QStringLiteral("lnkBackground"), QStringLiteral("更改背景")), &QPushButton::clicked, this,
            &TfmMain::changeBackground);
    connect(link(QStringLiteral("lnkIcon"), QStringLiteral("更改图标")), &QPushButton::clicked, this,
            &TfmMain::changeIcon);
    m_navShow = Named(new QCheckBox(QStringLiteral("导航窗口显示"), m_settings), QStringLiteral("cbNavShow"),
                      QStringLiteral("导航窗口显示"));
    // clicked comes from the user, while setChecked() in showSettingsPanel() does not emit it.
    // Opening the panel therefore writes nothing; with toggled it could.
    connect(m_navShow, &QCheckBox::clicked, this, [this](bool on) {
        m_ctx.setSetting(QStringLiteral("nav"), QStringLiteral("nav_show"),
                         on ? QStringLiteral("true") : QStringLiteral("false"));
    });
    m_settings->body()->addWidget(m_navShow);
    m_settings->setMinimumWidth(200);
}

void TfmMain::showSettingsPanel()
{
    // The box shows what is stored, so that a click always writes what the user sees.
    m_navShow->setChecked(m_ctx.setting(QStringLiteral("nav"), QStringLiteral("nav_show")).trimmed().toLower()
                          == QStringLiteral("true"));
    m_settings->popUp(centralWidget()->geometry());
}

// Reuses an open navigation window or creates one. The frame is set up just when the window
// differs from the remembered one, so bringing an open window to the front does not move it back
// to its starting place.
TfmNave *TfmMain::showNavigation()
{
    TfmNave *nav = ShowOrCreateForm<TfmNave>(this, QStringLiteral("none-none"), [this](QWidget *) {
        return new TfmNave(m_ctx, m_commands);
    });
    if (nav && nav != m_nav) {
        m_nav = nav;
        // A fixed frame with the system menu only: no minimize or maximize.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(nav->parentWidget())) {
            // Changing the window flags hides a widget, which is why show() is called again below.
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                | Qt::WindowCloseButtonHint);
            // Closing the frame deletes it together with the navigation window inside. m_nav is a
            // QPointer and becomes null then, so navigation() does not return a dead window.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->setWindowIcon(nav->windowIcon());
            sub->adjustSize();
            // The size is fixed after adjustSize(), when the frame has taken the measure of its
            // contents.
            sub->setFixedSize(sub->sizeHint());
            sub->move(24, 24);
            sub->show();
            m_area->setActiveSubWindow(sub);
        }
    }
    return nav;
}

TfmNave *TfmMain::navigation() const
{
    return m_nav;
}

void TfmMain::loadIcon()
{
    const QString path = m_ctx.setting(QStringLiteral("ico"), QStringLiteral("icopath"));
    // A missing setting or a file that has since been moved leaves the current icon in place
    // without a message.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QIcon icon(path);
    if (icon.isNull())
        return;
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
}

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_started) {
        // A window can receive several show events, so the flag limits the startup work to the
        // first. It is set before start() because the message boxes there run their own event
        // loop.
        m_started = true;
        start();
    }
}

// Does the startup work that needs a logged-in user. The company is read first, because both the
// warning and the window title use its name.
void TfmMain::start()
{
    readCompany();
    if (m_ctx.login.CurrentCompanyName == kPlaceholderCompany)
        m_ctx.prompter.MsgWarn(QStringLiteral("您还没有更新自己的企业信息,请到菜单[系统管理->企业单位信息设置中进行更新!"));
    applyMenuPass();
    setWindowTitle(kCaption + QStringLiteral(" - ") + m_ctx.login.CurrentCompanyName + u' ' + m_ctx.versionText());
    m_userPane->setText(QStringLiteral("当前用户:") + m_ctx.login.CurrentUserName);
    loadBackground();
    fillAppointments();
    // Settings written before the box existed say nothing: the window opens as it always did.
    if (m_ctx.setting(QStringLiteral("nav"), QStringLiteral("nav_show")).trimmed().toLower() != QStringLiteral("false"))
        showNavigation();
    // The news window needs a link to the vendor's site; without one there is nothing to show.
    if (!TfmMiniNew::linkAddress(m_ctx).isEmpty() && !m_news) {
        m_news = new TfmMiniNew(m_ctx);
        m_news->show();
    }
}

void TfmMain::readCompany()
{
    LoginContext &l = m_ctx.login;
    // The defaults are set before the query, so a missing company row or a failed read leaves the
    // ID "0" and an empty name instead of old values.
    l.CurrentCompanyID = QStringLiteral("0");
    l.CurrentCompanyName.clear();
    runGuarded(m_ctx.prompter, [&] {
        if (const std::optional<CompanyRules::Company> c = CompanyRules::current(m_ctx.db)) {
            l.CurrentCompanyID = c->id;
            l.CurrentCompanyName = c->name;
        }
    });
}

void TfmMain::applyMenuPass()
{
    const QStringList gated = gatedCaptions();
    QString error;
    const QList<bool> pass = MainMenuPass(m_ctx, gated, &error);
    if (!error.isEmpty())
        m_ctx.prompter.ShowError(error);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        // The position in gated is also the position in pass. "患者信息查询" is the first gated row and
        // gets 0; "新患者登记" is not gated, gets -1 and depends on its command alone.
        const int g = gated.indexOf(it.key());
        // Items the pass did not reach (it stopped at an error) keep their design state.
        const bool allowed = g < 0 || g >= pass.size() || pass.at(g);
        // A right does not enable an item whose command has no window.
        it.value()->setEnabled(m_commands.has(it.key()) && allowed);
    }
}

void TfmMain::loadBackground()
{
    const QString path = m_ctx.setting(QStringLiteral("bg"), QStringLiteral("bgimg"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QPixmap pic(path);
    if (!pic.isNull())
        m_area->setPicture(pic);
}

// A failed first reading is reported and clears the count. Polling starts in either case, so the
// panel gets further attempts without a restart.
void TfmMain::fillAppointments()
{
    try {
        m_today->reload();
    } catch (const DbError &e) {
        m_ctx.prompter.ShowError(e.message());
        m_count->clear();
    }
    m_today->startPolling(kAppointmentPollMs);
}

void TfmMain::appointmentsRead()
{
    const int n = m_today->rowCount();
    m_count->setText(QStringLiteral("共 %1 个预约").arg(n));
    // A day without appointments hides the whole panel, and a later reading that finds one shows
    // it again.
    m_appointments->setVisible(n > 0);
    m_grid->resizeColumnToContents(0);
    // The padding is added to a freshly measured width, so it does not build up over repeated
    // readings: a column measured at 80 is 96 wide each time.
    m_grid->setColumnWidth(0, m_grid->columnWidth(0) + 16);
}

void TfmMain::showAppointmentDetail(int row)
{
    // An invalid model index has row -1, so it is stopped here together with rows past the end.
    if (row < 0 || row >= m_today->rowCount())
        return;
    const Appointment &a = m_today->appointment(row);
    m_detailFields.value(QStringLiteral("patient"))->setText(a.patient);
    m_detailFields.value(QStringLiteral("date"))->setText(TodayAppointments::timeText(a.at));
    m_detailFields.value(QStringLiteral("content"))->setText(a.content);
    m_detailFields.value(QStringLiteral("interval"))->setText(a.interval);
    m_detailFields.value(QStringLiteral("doctor"))->setText(a.doctor);
    m_detail->popUp(centralWidget()->geometry(), Qt::AlignRight | Qt::AlignTop);
}

void TfmMain::changeBackground()
{
    // An empty file name means that nothing was chosen, and both picture and setting stay as they
    // are.
    const QString file = m_ctx.prompter.OpenFileName(
        QStringLiteral("更改背景"), QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    const QPixmap pic(file);
    if (pic.isNull()) {
        m_ctx.prompter.MsgWarn(QStringLiteral("无法读取图片文件 ") + file);
        return;
    }
    m_area->setPicture(pic);
    // The path is stored after the picture has loaded, so an unreadable file does not replace a
    // working setting. Just the path is kept: if the file is moved later, loadBackground() leaves
    // the plain colour.
    m_ctx.setSetting(QStringLiteral("bg"), QStringLiteral("bgimg"), file);
}

void TfmMain::changeIcon()
{
    const QString file = m_ctx.prompter.OpenFileName(QStringLiteral("更改图标"), QStringLiteral("ico (*.ico)"));
    if (file.isEmpty())
        return;
    const QIcon icon(file);
    // QIcon reads files on demand, so an icon made from an unreadable file need not be null.
    // Asking for its sizes shows whether there is an image in it.
    if (icon.availableSizes().isEmpty()) {
        m_ctx.prompter.MsgWarn(QStringLiteral("无法读取图标文件 ") + file);
        return;
    }
    m_ctx.setSetting(QStringLiteral("ico"), QStringLiteral("icopath"), file);
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
}

void TfmMain::openVendorHome()
{
    TfmMiniNew::openVendorPage(m_ctx, QStringLiteral("/"));
}

// Asks about a backup unless one was already started from here or the user lacks the right. Yes
// opens the backup and then closes, No closes at once, and any other answer keeps the program
// open.
void TfmMain::closeEvent(QCloseEvent *event)
{
    // Only a user who may back up is offered the backup.
    if (!m_backupMade && HoldsRunRight(m_ctx, TfmDataBak::kTitle)) {
        const PromptButton b =
            m_ctx.prompter.MsgAskYesNoCancel(QStringLiteral("即将关闭软件\n\n您需要对数据做【备份】吗?"));
        if (b != PromptButton::Yes && b != PromptButton::No) {
            event->ignore();
            return;
        }
        if (b == PromptButton::Yes) {
            // The command table's opener comes first, so a replaced command is honoured; the
            // direct call covers a table without that entry.
            if (const Opener open = m_commands.opener(QStringLiteral("数据备份")))
                open(m_ctx, this);
            else
                TfmDataBak::openWindow(m_ctx, this);
            m_backupMade = true;
        }
    }
    event->accept();
    // The news window has no parent and would stay open after the frame has closed.
    if (m_news)
        m_news->close();
    // Sent after the event is accepted, so a cancelled close does not reach the listeners.
    emit closed();
}
