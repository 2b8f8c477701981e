#pragma once

#include "pictures/PatientPictures.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <functional>
#include <vector>

// The pictures of one patient (or of one visit) for a thumbnail strip. Listing
// reads no picture data; a thumbnail is made the first time the view asks for
// it (so only for rows that come into view), once, after the event that asked
// has been handled, one per turn of the event loop, and kept until the row's
// picture changes.
class PictureListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, OrientationRole, CaptionRole };
    using Reader = std::function<QByteArray(qint64 id)>;

    PictureListModel(Reader picture, Reader orientation, QObject *parent = nullptr);

    // keepThumbnails: the thumbnails made so far stay for rows listed again
    // (pictures are known by their IDs, which are never reused).
    void setRows(std::vector<PictureRow> rows, bool keepThumbnails = false);
    const std::vector<PictureRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int rowOf(qint64 id) const;
    qint64 idAt(int row) const;
    // After a row's picture, symbol or caption changed in the store.
    void pictureChanged(qint64 id);
    void orientationChanged(qint64 id);
    void captionChanged(qint64 id, const QString &caption);
    void append(const PictureRow &row);
    void remove(qint64 id);

    // The symbol of a row, read once.
    QImage orientation(qint64 id) const;

    void setThumbnailSize(const QSize &size) { m_thumbSize = size; }
    // How many thumbnails have been made since the rows were set.
    int thumbnailsMade() const { return m_made; }
    // Makes the thumbnails asked for so far at once (normally done one per turn of the event loop).
    void makePending();

private:
    void scheduleNext();
    void makeNext();

    Reader m_readPicture;
    Reader m_readOrientation;
    std::vector<PictureRow> m_rows;
    QSize m_thumbSize{120, 90};
    mutable QHash<qint64, QImage> m_thumbs;
    mutable QHash<qint64, QImage> m_symbols;
    mutable QSet<qint64> m_pending;
    mutable bool m_scheduled = false;
    int m_made = 0;
};
