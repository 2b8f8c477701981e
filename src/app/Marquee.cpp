/*
 * Draws one line of text at a moving offset: each timer tick advances the offset, and painting
 * turns it into a left edge counted back from the widget's right side. Hovering stops the timer
 * but leaves the offset alone, so scrolling goes on from the same place.
 */
#include "app/Marquee.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>

Marquee::Marquee(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setAccessibleName(text);
    setToolTip(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &Marquee::step);
    m_timer.start();
}

QSize Marquee::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 20, fm.height() + 6};
}

QSize Marquee::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).height() + 6};
}

void Marquee::showEvent(QShowEvent *)
{
    // Start with the text in view rather than just off the right edge.
    if (m_offset == 0)
        m_offset = qMax(0, width() - 8);
}

void Marquee::step()
{
    // The span covers the widget and the text, so the text leaves on the left before it returns.
    // With a width of 200 and a text of 300, the offset wraps at 500, after 250 ticks.
    const int span = width() + QFontMetrics(font()).horizontalAdvance(m_text);
    m_offset = span > 0 ? (m_offset + 2) % span : 0;
    update();
}

void Marquee::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Link));
    const int x = width() - m_offset;
    p.drawText(QRect(x, 0, QFontMetrics(font()).horizontalAdvance(m_text) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

void Marquee::enterEvent(QEnterEvent *)
{
    pause();
}

void Marquee::leaveEvent(QEvent *)
{
    resume();
}

void Marquee::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}
