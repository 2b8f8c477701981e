#pragma once

#include "framework/TfmBase.h"

class QFrame;
class QLabel;
class QPushButton;

// A window without the system frame: a rounded outline that follows its size,
// its own title strip showing the caption (dragging it moves the window), a
// close button, and edges and corners that resize it. Keys as in TfmBase.
// Derived windows put their controls on client().
class TFormNoarMal : public TfmBase {
    Q_OBJECT
public:
    TFormNoarMal(AppContext &ctx, QWidget *owner);

    QWidget *client() const { return m_client; }
    QLabel *rlbCaption = nullptr;
    QPushButton *rbbClose;

protected:
    // Runs after the outline was set again for a new size (empty here).
    virtual void afterResize() {}

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &pos) const;

    QFrame *m_titleBar = nullptr;
    QWidget *m_client;
    Qt::Edges m_dragEdges;
    bool m_moving = false;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};
