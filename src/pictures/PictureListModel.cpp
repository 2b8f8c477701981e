/*
 * Feeds a thumbnail view from a list of picture rows and makes the images on demand. Asking for a
 * decoration that is not cached puts the row's ID into a pending set and returns nothing; a zero
 * timer then makes one image per turn of the event loop and emits dataChanged, so the view asks
 * again and finds it. Thumbnails and symbols are cached by picture ID rather than row, so they
 * stay right when rows move.
 */
#include "pictures/PictureListModel.h"

#include "pictures/PictureOps.h"

#include <QPixmap>
#include <QTimer>

PictureListModel::PictureListModel(Reader picture, Reader orientation, QObject *parent)
    : QAbstractListModel(parent), m_readPicture(std::move(picture)), m_readOrientation(std::move(orientation))
{
}

// Requests from the old rows are dropped. A timer already queued still fires, finds nothing
// pending and stops, so m_scheduled needs no reset here.
void PictureListModel::setRows(std::vector<PictureRow> rows, bool keepThumbnails)
{
    beginResetModel();
    m_rows = std::move(rows);
    if (!keepThumbnails) {
        m_thumbs.clear();
        m_symbols.clear();
    }
    m_pending.clear();
    m_made = 0;
    endResetModel();
}

int PictureListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PictureListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const PictureRow &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case CaptionRole:
        return r.caption;
    case Qt::ToolTipRole:
        return r.caption.isEmpty() ? QVariant() : QVariant(r.caption);
    case IdRole:
        return r.id;
    case OrientationRole:
        return r.hasOrientation ? QVariant(orientation(r.id)) : QVariant();
    case Qt::DecorationRole: {
        const auto it = m_thumbs.constFind(r.id);
        if (it != m_thumbs.constEnd())
            return *it;
        // Asked for by a view painting this row: made once the paint is over.
        m_pending.insert(r.id);
        // data() is const while the timer's work changes the model, hence the cast; the pending
        // set itself is mutable.
        const_cast<PictureListModel *>(this)->scheduleNext();
        return {};
    }
    default:
        return {};
    }
}

void PictureListModel::scheduleNext()
{
    // At most one timer is outstanding, however many rows one paint asks for.
    if (m_scheduled || m_pending.isEmpty())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, or the scheduleNext() below would return at once and the remaining
        // thumbnails would wait for another request.
        m_scheduled = false;
        makeNext();
        scheduleNext();
    });
}

void PictureListModel::makeNext()
{
    // The first row waiting: a camera's photo takes a while even at thumbnail
    // size, so one is made per turn of the event loop and the window answers
    // in between.
    qint64 next = -1;
    int nextRow = -1;
    // The set has no order, so the lowest row is searched for: with rows 7, 3 and 5 waiting, 3 is
    // made first. IDs no longer listed give row -1 and are passed over.
    for (qint64 id : std::as_const(m_pending)) {
        const int row = rowOf(id);
        if (row >= 0 && (nextRow < 0 || row < nextRow)) {
            next = id;
            nextRow = row;
        }
    }
    if (nextRow < 0) {
        m_pending.clear();
        return;
    }
    m_pending.remove(next);
    if (m_thumbs.contains(next))
        return;
    QImage thumb;
    try {
        thumb = PatientPictures::thumbnail(m_readPicture(next), m_thumbSize);
    } catch (const std::exception &) {
        // Made on a timer, where nobody could report it: the store's failure shows as a grey box.
    }
    if (thumb.isNull()) { // no picture, or one that cannot be read: a grey box, not asked again
        thumb = QImage(m_thumbSize, QImage::Format_RGB32);
        thumb.fill(Qt::lightGray);
    }
    // Cached before the signal, because a view answering it through data() must find the image
    // instead of queueing the ID again.
    m_thumbs.insert(next, thumb);
    ++m_made;
    emit dataChanged(index(nextRow), index(nextRow), {Qt::DecorationRole});
}

void PictureListModel::makePending()
{
    // Ends because each makeNext() removes one ID or empties the set.
    while (!m_pending.isEmpty())
        makeNext();
}

QImage PictureListModel::orientation(qint64 id) const
{
    auto it = m_symbols.constFind(id);
    // A null image is cached too, so a symbol that cannot be decoded is not read again until
    // orientationChanged() drops it.
    if (it == m_symbols.constEnd())
        it = m_symbols.insert(id, PictureOps::fromData(m_readOrientation(id)));
    return *it;
}

int PictureListModel::rowOf(qint64 id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

qint64 PictureListModel::idAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : -1;
}

void PictureListModel::pictureChanged(qint64 id)
{
    // Dropped before the signal, so that the view's next request queues a fresh thumbnail.
    m_thumbs.remove(id);
    const int row = rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

void PictureListModel::orientationChanged(qint64 id)
{
    m_symbols.remove(id);
    const int row = rowOf(id);
    if (row < 0)
        return;
    // data() hands out a symbol only for rows with this flag; a row getting its first symbol would
    // otherwise stay without one.
    m_rows[size_t(row)].hasOrientation = true;
    emit dataChanged(index(row), index(row), {OrientationRole});
}

void PictureListModel::captionChanged(qint64 id, const QString &caption)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    m_rows[size_t(row)].caption = caption;
    emit dataChanged(index(row), index(row), {Qt::DisplayRole, CaptionRole, Qt::ToolTipRole});
}

void PictureListModel::append(const PictureRow &row)
{
    const int at = int(m_rows.size());
    // The new row's number is the old count: with three rows listed, it becomes row 3.
    beginInsertRows({}, at, at);
    m_rows.push_back(row);
    endInsertRows();
}

void PictureListModel::remove(qint64 id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    // An ID still pending may stay in the set; makeNext() no longer finds its row and skips it.
    m_thumbs.remove(id);
    m_symbols.remove(id);
    endRemoveRows();
}
