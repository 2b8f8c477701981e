/*
 * Shows one picture as a pixmap item at the scene's origin, so scene coordinates serve as picture
 * pixels. The selection is kept in those pixels, while the rubber band is a widget in viewport
 * pixels; whatever changes the zoom, scroll position, size or selection therefore ends in
 * placeBand(), which derives the band anew.
 */
#include "pictures/PictureView.h"

#include "pictures/PictureOps.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

namespace {
constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 32.0;
} // namespace

PictureView::PictureView(QWidget *parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    m_item = scene()->addPixmap(QPixmap());
    m_item->setTransformationMode(Qt::SmoothTransformation);
    // The light background of the old picture view (colour value 16643050).
    setBackgroundBrush(QColor(0xEA, 0xF3, 0xFD));
    setAlignment(Qt::AlignCenter);
    // Zooming with the wheel keeps the picture point under the mouse in place.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setDragMode(QGraphicsView::NoDrag);
    // A child of the viewport, so its geometry uses the coordinates that mapFromScene() returns.
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    m_item->setPixmap(QPixmap::fromImage(image));
    scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    clearSelection();
    // The zoom carries over to the new picture; the call also emits zoomChanged again.
    setZoom(m_zoom);
}

void PictureView::setZoom(double zoom)
{
    // The signal carries the bounded value, which may differ from the one asked for: 50 becomes
    // 32.
    m_zoom = qBound(kMinZoom, zoom, kMaxZoom);
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
    placeBand();
    emit zoomChanged(m_zoom);
}

void PictureView::fitToWindow()
{
    setZoom(PictureOps::fitZoom(m_image.size(), viewport()->size()));
}

void PictureView::setSelection(const QRect &pictureRect)
{
    m_selection = pictureRect.normalized().intersected(m_image.rect());
    placeBand();
}

void PictureView::clearSelection()
{
    m_selection = QRect();
    m_band->hide();
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    // The factors are reciprocal (1.25 × 0.8 = 1), so one step in and one step out give the same
    // zoom, within the limits.
    setZoom(m_zoom * (steps > 0 ? 1.25 : 0.8));
    event->accept();
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_image.isNull()) {
        m_selecting = true;
        // Kept in scene coordinates, so the starting corner stays on its picture point if the view
        // scrolls during the drag.
        m_pressScene = mapToScene(event->position().toPoint());
        m_selection = QRect();
        placeBand();
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void PictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting) {
        const QPointF now = mapToScene(event->position().toPoint());
        // Rounds outwards to whole pixels, then clips to the picture: a drag from (10.4, 5.2) to
        // (20.1, 9.9) selects 11 × 5 pixels from (10, 5).
        m_selection = QRectF(m_pressScene, now).normalized().toAlignedRect().intersected(m_image.rect());
        placeBand();
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        // A plain click or a sliver under two pixels counts as no selection.
        if (m_selection.width() < 2 || m_selection.height() < 2)
            clearSelection();
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void PictureView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // The band is no scene item and does not follow the contents by itself.
    placeBand();
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    placeBand();
}

void PictureView::placeBand()
{
    if (m_selection.isEmpty()) {
        m_band->hide();
        return;
    }
    m_band->setGeometry(mapFromScene(QRectF(m_selection)).boundingRect());
    m_band->show();
}
