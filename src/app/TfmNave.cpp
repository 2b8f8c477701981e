/*
 * Turns the entries of NavigationMap into a window of tabbed pages. buildPage() lays out one page
 * and has makeControl() create a button or link per entry, which is also registered in m_controls
 * under page and caption. A click, or a choice in the charge menu, goes to run(), which finds the
 * opener in the command table, asks NavigationMap::allowed and then opens the window under
 * runGuarded. Whether a control is enabled is settled once, during construction, from the commands
 * the table has. The tutorial button bypasses the table and opens a browser page through
 * TfmMiniNew.
 */
#include "app/TfmNave.h"
#include "app/TfmMiniNew.h"
#include "common/AppContext.h"
#include "common/WindowRoutines.h"
#include "data/Database.h"
#include "common/StoreGuard.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using NavigationMap::Entry;
using NavigationMap::Look;

// Tabs down the left side with their captions written across, as Chinese is read.
class SideTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

    // The base class measures a tab at the side for turned text, narrow and tall. Swapping the
    // sides gives the size for level text: 30 by 90 becomes 90 by 30, which is then raised to the
    // minimum of 112 by 56.
    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        s.transpose();
        return s.expandedTo(QSize(112, 56));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionTab opt;
        for (int i = 0; i < count(); ++i) {
            initStyleOption(&opt, i);
            // The shape is drawn first, while opt.rect is still the real tab rectangle; the label
            // below needs a changed one.
            p.drawControl(QStyle::CE_TabBarTabShape, opt);
            p.save();
            // The style turns the caption of a left-hand tab by a quarter, so the painter is
            // turned 90 degrees the other way about the tab's centre. The label rectangle has its
            // sides swapped about the same centre: for a tab of 112 by 56 it is 56 by 112, and the
            // rotation lays it back exactly over the tab.
            QSize s = opt.rect.size();
            s.transpose();
            QRect r(QPoint(), s);
            r.moveCenter(opt.rect.center());
            opt.rect = r;
            const QPoint c = tabRect(i).center();
            p.translate(c);
            p.rotate(90);
            p.translate(-c);
            p.drawControl(QStyle::CE_TabBarTabLabel, opt);
            p.restore();
        }
    }
};

class SideTabs : public QTabWidget {
public:
    explicit SideTabs(QWidget *parent) : QTabWidget(parent)
    {
        // QTabWidget takes another tab bar only before it has pages, so this happens here and not
        // after addTab().
        setTabBar(new SideTabBar(this));
        setTabPosition(QTabWidget::West);
    }
};

QColor pageColour(const QString &page)
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("患者中心"), QColor(0x2e, 0x86, 0xc1)}, {QStringLiteral("预约中心"), QColor(0x17, 0xa5, 0x89)},
        {QStringLiteral("义齿加工"), QColor(0x88, 0x4e, 0xa0)}, {QStringLiteral("收费管理"), QColor(0xd6, 0x8a, 0x10)},
        {QStringLiteral("系统管理"), QColor(0x5d, 0x6d, 0x7e)}};
    // A page missing from the table still gets a usable colour, so adding a page does not require
    // an entry here.
    return colours.value(page, QColor(0x34, 0x49, 0x5e));
}

// The picture of a button: a rounded tile in the page's colour with the
// entry's character on it.
QIcon tileIcon(QChar glyph, const QColor &colour, int size)
{
    // The pixmap has twice the pixels in each direction and a device pixel ratio of 2, so the
    // drawing below counts in units of size and stays sharp on dense screens. A size of 56 makes
    // 112 by 112 pixels. The ratio must be set before the painter opens.
    QPixmap pix(size * 2, size * 2);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // One unit is left free on each side so the outline is not cut off at the edge.
    const QRectF r(1, 1, size - 2, size - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(110));
    QPainterPath path;
    path.addRoundedRect(r, size / 5.0, size / 5.0);
    p.fillPath(path, g);
    p.setPen(QPen(colour.darker(130), 1));
    p.drawPath(path);
    QFont f = QApplication::font();
    f.setBold(true);
    // Integer arithmetic: size 56 gives a 30 pixel character, size 40 gives 22 and size 16 gives
    // 8.
    f.setPixelSize(size * 11 / 20);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QString(glyph));
    return QIcon(pix);
}

// The page is part of the key, so the same caption may occur on two pages.
QString key(const QString &page, const QString &caption)
{
    return page + u'/' + caption;
}

} // namespace

TfmNave::TfmNave(AppContext &ctx, CommandTable commands, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("fmNave"));
    setWindowTitle(QStringLiteral("操作导航"));
    setAttribute(Qt::WA_DeleteOnClose);

    pmCharge = new QMenu(this);
    pmCharge->setObjectName(QStringLiteral("pmCharge"));
    for (const Entry &e : NavigationMap::chargeMenu()) {
        if (e.caption == QStringLiteral("收缴欠费"))
            pmCharge->addSeparator();
        QAction *a = pmCharge->addAction(tileIcon(e.glyph, pageColour(e.page), 20), e.caption);
        a->setObjectName(e.caption);
        a->setEnabled(m_commands.has(e.command));
        // The entry is captured by value because the handler outlives the loop variable.
        connect(a, &QAction::triggered, this, [this, e] { run(e); });
    }

    pcNave = Named(new SideTabs(this), QStringLiteral("pcNave"), QStringLiteral("操作导航"));
    for (const QString &page : NavigationMap::pages())
        pcNave->addTab(buildPage(page), page);
    // Every page's tab in sight, none behind scroll arrows.
    pcNave->tabBar()->setUsesScrollButtons(false);
    // Without scroll buttons, tabs that do not fit could not be reached. The height is therefore
    // taken from the tab bar after the pages have been added, plus a margin of 16.
    pcNave->setMinimumHeight(pcNave->tabBar()->sizeHint().height() + 16);
    setWindowIcon(tileIcon(u'导', QColor(0x1f, 0x61, 0x8d), 16));

    btnTutorial = Named(new QPushButton(QStringLiteral("学习教程"), this), QStringLiteral("btnTutorial"),
                        QStringLiteral("学习教程"));
    btnTutorial->setIcon(tileIcon(u'教', QColor(0x1f, 0x61, 0x8d), 16));
    // The tutorial lies on the vendor's site, known only from its link.
    const bool site = TfmMiniNew::vendorUrl(m_ctx, NavigationMap::kTutorialPath).isValid();
    // The link is looked at once; one that is set later takes effect when the window is next
    // created.
    btnTutorial->setEnabled(site);
    if (!site)
        btnTutorial->setToolTip(QStringLiteral("尚未设置软件服务商的网址"));
    connect(btnTutorial, &QPushButton::clicked, this, &TfmNave::openTutorial);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 6);
    bottom->addStretch(1);
    bottom->addWidget(btnTutorial);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 0);
    lay->setSpacing(2);
    lay->addWidget(pcNave, 1);
    lay->addLayout(bottom);
}

QWidget *TfmNave::buildPage(const QString &page)
{
    // Has no parent yet; addTab() in the constructor takes ownership.
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("ts_") + page);
    const QColor colour = pageColour(page);

    auto *title = new QLabel(page, w);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    auto *slogan = Named(new QLabel(NavigationMap::kSlogan, w), QStringLiteral("lbSlogan"), NavigationMap::kSlogan);
    QFont sf = slogan->font();
    sf.setItalic(true);
    sf.setPointSize(sf.pointSize() + 1);
    slogan->setFont(sf);
    slogan->setStyleSheet(QStringLiteral("color: #8a6d3b;"));
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(slogan, 0, Qt::AlignBottom);

    auto *rule = new QFrame(w);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    auto *links = new QHBoxLayout;
    links->setSpacing(10);
    const bool iconPage = page == QStringLiteral("系统管理");
    const int columns = iconPage ? 3 : 4;
    int n = 0;
    // n counts the filled grid cells and not the entries, so links and hidden buttons leave no
    // gaps. With four columns, n = 5 lands in row 1, column 1.
    for (const Entry &e : NavigationMap::controls()) {
        if (e.page != page)
            continue;
        QAbstractButton *b = makeControl(e, w);
        if (e.look == Look::Link) {
            links->addWidget(b);
            continue;
        }
        // The hidden button exists and is registered, so control() still finds it. The explicit
        // hide() keeps it out of sight when the page is shown.
        if (e.hidden) {
            b->hide();
            continue;
        }
        if (e.look == Look::IconButton) {
            auto *cell = new QHBoxLayout;
            cell->setSpacing(6);
            // An icon button carries no text of its own, so its caption stands beside it as a
            // label.
            auto *label = new QLabel(e.caption, w);
            label->setBuddy(b);
            cell->addWidget(b);
            cell->addWidget(label);
            cell->addStretch(1);
            grid->addLayout(cell, n / columns, n % columns);
        } else {
            grid->addWidget(b, n / columns, n % columns, Qt::AlignLeft | Qt::AlignTop);
        }
        ++n;
    }
    // The empty column after the last one takes the spare width and keeps the buttons together at
    // the left.
    grid->setColumnStretch(columns, 1);

    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(16, 10, 16, 10);
    lay->addLayout(header);
    lay->addWidget(rule);
    lay->addSpacing(8);
    lay->addLayout(grid);
    lay->addStretch(1);
    // Tested before the caption goes in, since the caption would itself make the count non-zero.
    if (links->count()) {
        auto *caption = new QLabel(QStringLiteral("相关信息:"), w);
        caption->setStyleSheet(QStringLiteral("color: #555;"));
        links->insertWidget(0, caption);
        links->addStretch(1);
        auto *rule2 = new QFrame(w);
        rule2->setFrameShape(QFrame::HLine);
        rule2->setFrameShadow(QFrame::Sunken);
        lay->addWidget(rule2);
        lay->addLayout(links);
    } else {
        // The layout has not been given to a parent, so nothing else would free it.
        delete links;
    }
    return w;
}

QAbstractButton *TfmNave::makeControl(const Entry &e, QWidget *parent)
{
    QAbstractButton *b = nullptr;
    const QColor colour = pageColour(e.page);
    switch (e.look) {
    case Look::Link: {
        auto *link = new QPushButton(e.caption, parent);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; "
                                           "border: none; padding: 2px; }"
                                           "QPushButton:disabled { color: palette(mid); }"));
        b = link;
        break;
    }
    case Look::IconButton: {
        auto *t = new QToolButton(parent);
        t->setIcon(tileIcon(e.glyph, colour, 40));
        t->setIconSize(QSize(40, 40));
        t->setAutoRaise(true);
        t->setToolTip(e.caption);
        b = t;
        break;
    }
    case Look::Button:
    case Look::Popup: {
        auto *t = new QToolButton(parent);
        t->setText(e.caption);
        t->setIcon(tileIcon(e.glyph, colour, 56));
        t->setIconSize(QSize(56, 56));
        t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        t->setAutoRaise(true);
        t->setFixedSize(128, 96);
        b = t;
        break;
    }
    }
    b->setObjectName(QStringLiteral("nav_") + e.page + u'_' + e.caption);
    b->setAccessibleName(e.caption);
    b->setCursor(Qt::PointingHandCursor);
    // A popup button has no command of its own to test: it is enabled as soon as one entry of the
    // charge menu can be run.
    if (e.look == Look::Popup) {
        bool any = false;
        for (const Entry &m : NavigationMap::chargeMenu())
            any = any || m_commands.has(m.command);
        b->setEnabled(any);
        connect(b, &QAbstractButton::clicked, this, &TfmNave::popUpChargeMenu);
    } else {
        b->setEnabled(m_commands.has(e.command));
        connect(b, &QAbstractButton::clicked, this, [this, e] { run(e); });
    }
    // insert() replaces an earlier value, so page and caption together must be unique or control()
    // returns the later one.
    m_controls.insert(key(e.page, e.caption), b);
    return b;
}

QAbstractButton *TfmNave::control(const QString &page, const QString &caption) const
{
    return m_controls.value(key(page, caption));
}

void TfmNave::run(const Entry &entry)
{
    const Opener open = m_commands.opener(entry.command);
    // run() is public and can be reached without a click, so it does not rely on the control being
    // disabled. An entry without an opener ends here before allowed() is asked.
    if (!open || !NavigationMap::allowed(m_ctx, entry))
        return;
    runGuarded(m_ctx.prompter, [&] { open(m_ctx, this); });
}

void TfmNave::popUpChargeMenu()
{
    // popup() returns at once, unlike exec(); the chosen action arrives later through its
    // triggered signal.
    pmCharge->popup(QCursor::pos());
}

void TfmNave::openTutorial()
{
    TfmMiniNew::openVendorPage(m_ctx, NavigationMap::kTutorialPath);
}

void TfmNave::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the window again returns it to the first page, whichever was open before.
    pcNave->setCurrentIndex(0);
}
