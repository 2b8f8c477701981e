#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;
class QToolButton;
class QVBoxLayout;

// A small panel floating over its parent: a title bar to drag it by, a close
// button that hides it, and a body for its controls.
class FloatingPanel : public QFrame {
    Q_OBJECT
public:
    FloatingPanel(const QString &title, QWidget *parent);

    QVBoxLayout *body() const { return m_body; }
    QToolButton *closeButton() const { return m_close; }
    QString title() const;

    // Shows it; the first time it is placed within area (parent coordinates,
    // default the whole parent) as align says.
    void popUp(const QRect &area = QRect(), Qt::Alignment align = Qt::AlignCenter);

private:
    QWidget *m_titleBar;
    QLabel *m_title;
    QToolButton *m_close;
    QVBoxLayout *m_body;
    bool m_placed = false;
};
