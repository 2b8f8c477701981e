/*
 * Builds a frameless top-level notice, centres it over a visible nearby widget or else on the
 * primary screen, and paints it before the constructor returns. The window has no Qt parent, so
 * the unique_ptr alone owns it and takes it off the screen when the notice is destroyed.
 */
#include "framework/WaitNotice.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

WaitNotice::WaitNotice(QWidget *near, const QString &text)
{
    auto *w = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_widget.reset(w);
    w->setObjectName(QStringLiteral("WaitNotice"));
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFrameShape(QFrame::Box);
    w->setStyleSheet(QStringLiteral("#WaitNotice { background: #fffbe6; border: 1px solid #c8a200; }"));
    auto *label = new QLabel(text, w);
    label->setAccessibleName(text);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    label->setFont(f);
    auto *lay = new QHBoxLayout(w);
    lay->setContentsMargins(24, 14, 24, 14);
    lay->addWidget(label);
    w->adjustSize();
    // Stays invalid when there is neither a visible widget nor a screen; the notice is then not
    // moved and the window system places it.
    QRect area;
    if (near && near->isVisible())
        area = QRect(near->mapToGlobal(QPoint(0, 0)), near->size());
    else if (QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    w->show();
    // Paint it now: the work that follows keeps the event loop busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitNotice::~WaitNotice() = default;
