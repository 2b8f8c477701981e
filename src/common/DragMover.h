#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;

// Moves a window or panel while the left mouse button drags one of its handles
// (a title bar, a caption). clamp, when given, may correct each new position.
class DragMover : public QObject {
public:
    using Clamp = std::function<QPoint(QPoint)>;
    explicit DragMover(QWidget *target, Clamp clamp = {});
    void addHandle(QWidget *handle);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_target;
    Clamp m_clamp;
    QPoint m_grab;
    bool m_dragging = false;
};
