#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QRect>

class QGraphicsPixmapItem;
class QRubberBand;

// Shows one picture for adjusting: zoom (also with the mouse wheel), fit, and
// a rubber-band selection drawn with the left button that stays until the next
// one. The selection is given in picture pixels.
class PictureView : public QGraphicsView {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitToWindow();

    // Picture pixels under the rubber band; empty when nothing is selected.
    QRect selection() const { return m_selection; }
    void setSelection(const QRect &pictureRect);
    void clearSelection();

signals:
    void zoomChanged(double zoom);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBand();

    QImage m_image;
    QGraphicsPixmapItem *m_item = nullptr;
    QRubberBand *m_band;
    double m_zoom = 1.0;
    QRect m_selection;
    QPointF m_pressScene;
    bool m_selecting = false;
};
