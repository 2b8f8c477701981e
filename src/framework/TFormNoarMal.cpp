/*
 * Runs a dialog that has no system frame, so it shapes, paints, moves and resizes itself. The
 * window's own mouse handlers resize it from a five-pixel border, while eventFilter() moves it by
 * the title strip. Both kinds of drag share m_pressGlobal and m_pressGeometry, written at the
 * press and read at each move. Each new size renews the mask first and then calls afterResize().
 */
#include "framework/TFormNoarMal.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kEdge = 5;    // width of the resizing edges
constexpr int kCorner = 5;  // the outline's corner ellipses
} // namespace

TFormNoarMal::TFormNoarMal(AppContext &ctx, QWidget *owner) : TfmBase(ctx, owner)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over the edges.
    setMouseTracking(true);
    setMinimumSize(240, 160);

    m_titleBar = new QFrame(this);
    m_titleBar->setObjectName(QStringLiteral("pnlTitle"));
    m_titleBar->setFixedHeight(30);
    m_titleBar->setStyleSheet(QStringLiteral("#pnlTitle { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                             " stop:0 #5b7db1, stop:1 #3d5f93); border-radius: 3px; }"));
    rlbCaption = new QLabel(m_titleBar);
    rlbCaption->setObjectName(QStringLiteral("rlbCaption"));
    rlbCaption->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    rbbClose = new QPushButton(QStringLiteral("×"), m_titleBar);
    rbbClose->setObjectName(QStringLiteral("rbbClose"));
    rbbClose->setAccessibleName(QStringLiteral("关闭"));
    rbbClose->setToolTip(QStringLiteral("关闭"));
    rbbClose->setFlat(true);
    rbbClose->setFixedSize(26, 22);
    rbbClose->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 15px; border: none; }"
                                           "QPushButton:hover { background: #c0392b; }"));
    auto *tl = new QHBoxLayout(m_titleBar);
    tl->setContentsMargins(8, 0, 4, 0);
    tl->addWidget(rlbCaption, 1);
    tl->addWidget(rbbClose);
    // The caption label fills the strip up to the close button, so a drag usually starts on the
    // label; both are watched.
    m_titleBar->installEventFilter(this);
    rlbCaption->installEventFilter(this);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    auto *lay = new QVBoxLayout(this);
    // This margin keeps child widgets off the border; a press there must reach the window itself
    // for edgesAt() to see it.
    lay->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
    lay->setSpacing(4);
    lay->addWidget(m_titleBar);
    lay->addWidget(m_client, 1);

    connect(rbbClose, &QPushButton::clicked, this, &QWidget::close);
    connect(this, &QWidget::windowTitleChanged, rlbCaption, &QLabel::setText);
}

void TFormNoarMal::showEvent(QShowEvent *event)
{
    rlbCaption->setText(windowTitle());
    TfmBase::showEvent(event);
}

void TFormNoarMal::resizeEvent(QResizeEvent *event)
{
    TfmBase::resizeEvent(event);
    // The rounded outline, from (0, 1) to (width + 1, height + 2) as the old window drew it.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 1, width() + 1, height() + 1), kCorner / 2.0, kCorner / 2.0);
    // Pixels outside the mask are neither shown nor clickable. The path starts at y = 1, so the
    // top pixel row is cut away.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    afterResize();
}

void TFormNoarMal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(QColor(0x3d, 0x5f, 0x93));
    // The half-pixel offsets centre a one-pixel pen on whole pixels. At a height of 300 the line
    // runs from y = 1.5 to 299.5, just inside the mask.
    p.drawRoundedRect(QRectF(0.5, 1.5, width() - 1.0, height() - 2.0), kCorner / 2.0, kCorner / 2.0);
}

// At a width of 400, x from 0 to 4 is the left edge and 395 to 399 the right. A corner returns two
// flags, the inside none.
Qt::Edges TFormNoarMal::edgesAt(const QPoint &pos) const
{
    Qt::Edges e;
    if (pos.x() < kEdge)
        e |= Qt::LeftEdge;
    if (pos.x() >= width() - kEdge)
        e |= Qt::RightEdge;
    if (pos.y() < kEdge)
        e |= Qt::TopEdge;
    if (pos.y() >= height() - kEdge)
        e |= Qt::BottomEdge;
    return e;
}

void TFormNoarMal::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A press inside the border stores no edges, which makes the following moves do nothing.
        m_dragEdges = edgesAt(event->position().toPoint());
        m_pressGlobal = event->globalPosition().toPoint();
        m_pressGeometry = geometry();
    }
    TfmBase::mousePressEvent(event);
}

void TFormNoarMal::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        const Qt::Edges e = edgesAt(event->position().toPoint());
        if ((e & Qt::LeftEdge && e & Qt::TopEdge) || (e & Qt::RightEdge && e & Qt::BottomEdge))
            setCursor(Qt::SizeFDiagCursor);
        else if ((e & Qt::RightEdge && e & Qt::TopEdge) || (e & Qt::LeftEdge && e & Qt::BottomEdge))
            setCursor(Qt::SizeBDiagCursor);
        else if (e & (Qt::LeftEdge | Qt::RightEdge))
            setCursor(Qt::SizeHorCursor);
        else if (e & (Qt::TopEdge | Qt::BottomEdge))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    if (!m_dragEdges)
        return;
    // The distance is measured from the press in global coordinates, because local ones shift
    // while the left or top edge moves. Starting from the stored geometry keeps rounding and
    // limits from adding up.
    const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
    QRect g = m_pressGeometry;
    // The opposite edge stays put and the dragged one stops at the minimum: with right at 500 and
    // a minimum width of 240, left goes no further than 260.
    if (m_dragEdges & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + d.x(), g.right() - minimumWidth()));
    if (m_dragEdges & Qt::RightEdge)
        g.setRight(qMax(g.right() + d.x(), g.left() + minimumWidth()));
    if (m_dragEdges & Qt::TopEdge)
        g.setTop(qMin(g.top() + d.y(), g.bottom() - minimumHeight()));
    if (m_dragEdges & Qt::BottomEdge)
        g.setBottom(qMax(g.bottom() + d.y(), g.top() + minimumHeight()));
    setGeometry(g);
}

void TFormNoarMal::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragEdges = {};
    TfmBase::mouseReleaseEvent(event);
}

bool TFormNoarMal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar || watched == rlbCaption) {
        auto *me = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                m_moving = true;
                m_pressGlobal = me->globalPosition().toPoint();
                m_pressGeometry = geometry();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_moving) {
                // Pressed at (500, 300) with the window at (100, 100), a pointer at (520, 310)
                // puts the window at (120, 110).
                move(m_pressGeometry.topLeft() + me->globalPosition().toPoint() - m_pressGlobal);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease: m_moving = false; break;
        default: break;
        }
    }
    return TfmBase::eventFilter(watched, event);
}
