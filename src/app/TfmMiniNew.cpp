/*
 * Builds a small fixed-size window and fills its headline from the web. The constructor lays out
 * the widgets and ends with fetch(), which posts to the configured link; when the reply finishes,
 * its decoded text becomes the window title and the headline label and goes out with
 * headlineChanged. The same link supplies scheme, host and port for the pages that the marquee and
 * the button open in the browser. showEvent() puts the window into the corner of the primary
 * screen.
 */
#include "app/TfmMiniNew.h"
#include "common/DragMover.h"
#include "common/AppContext.h"
#include "common/IniFile.h"
#include "app/Marquee.h"
#include "common/WindowRoutines.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("口腔资讯");
const QString kWelcome = QStringLiteral("澄穗软件欢迎你！");
} // namespace

TfmMiniNew::TfmMiniNew(AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_ctx(ctx),
      m_net(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("fmMiniNew"));
    // Closing deletes the window, so a plain pointer kept elsewhere dangles afterwards. m_net is a
    // child and goes with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto *bar = new QWidget(frame);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
    bar->setPalette(pal);
    bar->setCursor(Qt::SizeAllCursor);
    auto *mover = new DragMover(this);
    mover->addHandle(bar);
    auto *title = new QLabel(kTitle, bar);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The label stretches over the bar up to the close button and would cover the drag area, so it
    // is a handle too.
    mover->addHandle(title);
    auto *close = Named(new QToolButton(bar), QStringLiteral("btnClose"), QStringLiteral("关闭"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    close->setCursor(Qt::ArrowCursor);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    auto *barLay = new QHBoxLayout(bar);
    barLay->setContentsMargins(6, 2, 2, 2);
    barLay->addWidget(title, 1);
    barLay->addWidget(close);

    auto *marquee = Named(new Marquee(kWelcome, frame), QStringLiteral("marquee"), kWelcome);
    connect(marquee, &Marquee::clicked, this, [this] { openVendorPage(m_ctx, QStringLiteral("/")); });

    m_headline = Named(new QLabel(frame), QStringLiteral("headline"), QStringLiteral("资讯标题"));
    m_headline->setWordWrap(true);
    // Fetched text is shown literally, so markup in it is not interpreted.
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_headline->setMinimumHeight(60);

    auto *open = Named(new QPushButton(QStringLiteral("查看资讯"), frame), QStringLiteral("btnOpen"),
                       QStringLiteral("查看资讯"));
    connect(open, &QPushButton::clicked, this, [this] { openVendorPage(m_ctx, QStringLiteral("/dn/index.php")); });

    auto *lay = new QVBoxLayout(frame);
    lay->setContentsMargins(2, 2, 2, 8);
    lay->addWidget(bar);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(8, 4, 8, 0);
    inner->addWidget(marquee);
    inner->addWidget(m_headline, 1);
    inner->addWidget(open, 0, Qt::AlignRight);
    lay->addLayout(inner, 1);
    setFixedSize(320, 190);
    fetch();
}

QString TfmMiniNew::linkAddress(const AppContext &ctx)
{
    return ctx.setting(QStringLiteral("Link_info"), QStringLiteral("title")).trimmed();
}

QUrl TfmMiniNew::vendorUrl(const AppContext &ctx, const QString &path)
{
    const QUrl link(linkAddress(ctx));
    // A bare host name parses as a valid relative URL, so scheme and host are tested as well.
    if (!link.isValid() || link.scheme().isEmpty() || link.host().isEmpty())
        return {};
    QUrl url;
    url.setScheme(link.scheme());
    url.setHost(link.host());
    // port() is -1 when the link names none, and setPort(-1) means the scheme's default. The
    // link's own path and query are dropped: port 8080, path /a and query b=1 become port 8080
    // with just the path passed in.
    url.setPort(link.port());
    url.setPath(path);
    return url;
}

void TfmMiniNew::openVendorPage(AppContext &ctx, const QString &path)
{
    const QUrl url = vendorUrl(ctx, path);
    if (!url.isValid())
        return;
    if (!QDesktopServices::openUrl(url))
        ctx.prompter.MsgWarn(QStringLiteral("Internet Explorer调用失败！"), QStringLiteral("错误"));
}

QString TfmMiniNew::headline() const
{
    return m_headline->text();
}

void TfmMiniNew::fetch()
{
    const QUrl url(linkAddress(m_ctx));
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return;
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A transfer stalled for ten seconds is aborted; finished still comes, with an error, so
    // m_reply is cleared in that case too.
    req.setTransferTimeout(10000);
    m_reply = m_net->post(req, QByteArray());
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        QNetworkReply *r = m_reply;
        // Cleared before headlineChanged goes out, so its receivers see fetching() as false.
        m_reply = nullptr;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A failed fetch leaves the caption empty.
        QString text;
        if (r->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            text = IniFile::decode(r->readAll()).trimmed();
        r->deleteLater();
        setWindowTitle(text);
        m_headline->setText(text);
        emit headlineChanged(text);
    });
}

void TfmMiniNew::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeOnScreen();
}

void TfmMiniNew::placeOnScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // availableGeometry leaves out the taskbar.
    const QRect avail = screen->availableGeometry();
    // QRect::right() and bottom() lie one pixel inside the true edge, hence the + 1. With 1920 by
    // 1040 available from the origin, x is 1919 + 1 - 320 - 15 = 1585 and y is 1039 + 1 - 190 - 30
    // = 820.
    move(avail.right() + 1 - width() - 15, avail.bottom() + 1 - height() - 30);
}

