/*
 * Builds a framed panel from a coloured title bar and an empty body layout that callers fill, and
 * shows it over its parent. Dragging goes through a DragMover on the title bar, whose clamp
 * callback limits each position. The panel starts hidden; popUp() sizes it, places it once and
 * shows it, and the close button merely hides it again, so its controls keep their state.
 */
#include "common/FloatingPanel.h"
#include "common/DragMover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

FloatingPanel::FloatingPanel(const QString &title, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);

    m_titleBar = new QWidget(this);
    m_titleBar->setAutoFillBackground(true);
    QPalette pal = m_titleBar->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
    m_titleBar->setPalette(pal);
    m_titleBar->setCursor(Qt::SizeAllCursor);
    // Keep the title bar within the parent so the panel can always be grabbed again.
    auto *mover = new DragMover(this, [this](QPoint to) {
        if (QWidget *p = parentWidget()) {
            // At least 40 pixels of the panel's width stay inside: a 300 wide panel in an 800 wide
            // parent may have x from -260 to 760.
            to.setX(qBound(-width() + 40, to.x(), p->width() - 40));
            // The qMax keeps the upper bound from going below 0 when the parent is shorter than
            // the title bar.
            to.setY(qBound(0, to.y(), qMax(0, p->height() - m_titleBar->height())));
        }
        return to;
    });
    mover->addHandle(m_titleBar);

    m_title = new QLabel(title, m_titleBar);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_close = new QToolButton(m_titleBar);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    // A child widget inherits its parent's cursor, so without this the button would show the move
    // cursor.
    m_close->setCursor(Qt::ArrowCursor);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);

    auto *bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(6, 2, 2, 2);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_close);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    outer->addWidget(m_titleBar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(10, 8, 10, 10);
    m_body->setSpacing(6);
    outer->addLayout(m_body);
    // An explicitly hidden child stays hidden when its parent is shown, so the panel waits for
    // popUp().
    hide();
}

QString FloatingPanel::title() const
{
    return m_title->text();
}

void FloatingPanel::popUp(const QRect &area, Qt::Alignment align)
{
    // The placement below uses the panel's size, so the layout has to settle it first.
    adjustSize();
    // Placed once only: later calls leave the panel where the user dragged it.
    if (!m_placed && parentWidget()) {
        const QRect within = (area.isValid() ? area : parentWidget()->rect()).adjusted(12, 12, -12, -12);
        QRect r = rect();
        // Centring comes first; each alignment flag then overrides one axis, so Qt::AlignLeft
        // alone stays centred vertically.
        r.moveCenter(within.center());
        if (align & Qt::AlignLeft)
            r.moveLeft(within.left());
        else if (align & Qt::AlignRight)
            r.moveRight(within.right());
        if (align & Qt::AlignTop)
            r.moveTop(within.top());
        else if (align & Qt::AlignBottom)
            r.moveBottom(within.bottom());
        move(r.topLeft());
        m_placed = true;
    }
    show();
    raise();
}

