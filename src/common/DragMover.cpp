/*
 * Drags a target widget by filtering its handles' mouse events: a left press stores the grab
 * offset, moves apply it, and a release ends the drag.
 */
#include "common/DragMover.h"

#include <QMouseEvent>
#include <QWidget>

// The target is also the QObject parent, so the mover is deleted along with it.
DragMover::DragMover(QWidget *target, Clamp clamp) : QObject(target), m_target(target), m_clamp(std::move(clamp)) {}

void DragMover::addHandle(QWidget *handle)
{
    handle->installEventFilter(this);
}

bool DragMover::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            m_dragging = true;
            // Pressed at (500, 300) with the target at (480, 290), the offset is (20, 10); a move
            // to (530, 310) then puts the target at (510, 300).
            m_grab = e->globalPosition().toPoint() - m_target->pos();
            m_target->raise();
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint to = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_grab;
            m_target->move(m_clamp ? m_clamp(to) : to);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // The release of any button ends the drag, and the event still reaches the handle.
        m_dragging = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
