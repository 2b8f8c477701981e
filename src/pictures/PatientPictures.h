#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

struct AppContext;

// One picture of a patient as the pictures page lists it. The picture data is
// not part of it: a patient with hundreds of pictures is listed at once, and
// each picture is read when it comes into view.
struct PictureRow {
    qint64 id = -1;
    QString caption;
    bool hasOrientation = false;
};

// The picture rows (Oral_pic) of one patient: reading them, importing a file,
// the orientation symbol, the caption, the adjusted picture and deleting. Each
// command writes one row with bound values and throws DbError when the store
// refuses; a row written together with the patient runs inside the caller's
// transaction (Database::Transaction nests).
class PatientPictures {
public:
    // Imported pictures wider than this are scaled down to it.
    static constexpr int kImportWidth = 800;

    explicit PatientPictures(AppContext &ctx) : m_ctx(ctx) {}

    // In the order they were taken.
    std::vector<PictureRow> list(qint64 patientId);
    QByteArray picture(qint64 id);
    QByteArray orientation(qint64 id);

    // A new row for the patient holding jpeg; its ID.
    qint64 add(qint64 patientId, const QByteArray &jpeg);
    void setPicture(qint64 id, const QByteArray &jpeg);
    void setOrientation(qint64 id, const QByteArray &jpeg);
    // Longer than 50 characters is refused by the store.
    void setCaption(qint64 id, const QString &caption);
    void remove(qint64 id);

    // A picture file made ready for storing: read (any format Qt reads), at
    // most kImportWidth wide with the proportions kept (height truncated), as
    // JPEG. A JPEG is decoded at that size, so a photo of any camera is taken;
    // a picture too big to decode (ReadPictureScaled) is refused. error says
    // why when the file cannot be used.
    struct Imported {
        QByteArray jpeg;
        QSize size;
        QString error;
    };
    static Imported importFile(const QString &file);
    static Imported importImage(const QImage &image);
    static QSize importSize(const QSize &source);

    // A small picture fitting box, decoded at reduced size where the format
    // allows (JPEG), so making one costs a fraction of reading the picture.
    static QImage thumbnail(const QByteArray &data, const QSize &box);

private:
    void update(qint64 id, const QString &column, const QVariant &value);

    AppContext &m_ctx;
};
