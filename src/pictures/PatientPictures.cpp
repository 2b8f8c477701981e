/*
 * Reads and writes a patient's picture rows in the Oral_pic table and turns picture files into
 * JPEG data fit for storing. Changes to an existing row go through update(), which stamps the user
 * and time and notices a row that is gone. Importing touches no database: importFile() decodes a
 * file near its stored size and hands the image to importImage(), and the caller passes the
 * resulting bytes to add() or setPicture().
 */
#include "pictures/PatientPictures.h"

#include "common/AppContext.h"
#include "common/ImageRoutines.h"
#include "common/TextRoutines.h"
#include "pictures/PictureOps.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSqlQuery>

namespace {
const QString kTable = QStringLiteral("Oral_pic");
}

std::vector<PictureRow> PatientPictures::list(qint64 patientId)
{
    std::vector<PictureRow> rows;
    // The symbol's length only: its data is read when it is shown.
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT ID, Oral_text, CASE WHEN Oral_fx IS NULL THEN 0 ELSE 1 END FROM Oral_pic "
                       "WHERE Patient_id = ? ORDER BY ID"),
        {patientId});
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() != 0});
    return rows;
}

QByteArray PatientPictures::picture(qint64 id)
{
    return m_ctx.db.scalar(QStringLiteral("SELECT Oral_pic FROM Oral_pic WHERE ID = ?"), {id}).toByteArray();
}

QByteArray PatientPictures::orientation(qint64 id)
{
    return m_ctx.db.scalar(QStringLiteral("SELECT Oral_fx FROM Oral_pic WHERE ID = ?"), {id}).toByteArray();
}

qint64 PatientPictures::add(qint64 patientId, const QByteArray &jpeg)
{
    // One reading of the clock serves both columns, so CREATEDATE (midnight of the day) and
    // CREATETIME cannot fall on different days.
    const QDateTime now = m_ctx.clock.now();
    return m_ctx.db.insertRow(kTable, {{QStringLiteral("Patient_id"), patientId},
                                       {QStringLiteral("Oral_pic"), jpeg},
                                       {QStringLiteral("COMPANYID"), m_ctx.login.CurrentCompanyID.toLongLong()},
                                       {QStringLiteral("CREATEMAN"), m_ctx.login.CurrentUserName},
                                       {QStringLiteral("CREATEDATE"), QDateTime(now.date(), QTime(0, 0))},
                                       {QStringLiteral("CREATETIME"), now},
                                       {QStringLiteral("MODIFYMAN"), SpaceString(10)}});
}

// The column name comes only from the three setters below, not from user input; the value is
// passed separately.
void PatientPictures::update(qint64 id, const QString &column, const QVariant &value)
{
    const QDateTime now = m_ctx.clock.now();
    const int n = m_ctx.db.updateRow(kTable, id, {{column, value},
                                                  {QStringLiteral("MODIFYMAN"), m_ctx.login.CurrentUserName},
                                                  {QStringLiteral("MODIFYDATE"), QDateTime(now.date(), QTime(0, 0))},
                                                  {QStringLiteral("MODIFYTIME"), now}});
    // No row touched means that the ID no longer exists, so the change is reported as an error
    // rather than lost silently.
    if (n == 0)
        throw DbError(QStringLiteral("该图片已被其他用户删除。"));
}

void PatientPictures::setPicture(qint64 id, const QByteArray &jpeg)
{
    update(id, QStringLiteral("Oral_pic"), jpeg);
}

void PatientPictures::setOrientation(qint64 id, const QByteArray &jpeg)
{
    update(id, QStringLiteral("Oral_fx"), jpeg);
}

void PatientPictures::setCaption(qint64 id, const QString &caption)
{
    update(id, QStringLiteral("Oral_text"), caption);
}

void PatientPictures::remove(qint64 id)
{
    m_ctx.db.deleteRow(kTable, id);
}

QSize PatientPictures::importSize(const QSize &source)
{
    return ThumbnailSize(source, kImportWidth);
}

PatientPictures::Imported PatientPictures::importImage(const QImage &image)
{
    Imported out;
    if (image.isNull()) {
        out.error = QStringLiteral("无法识别的图片文件");
        return out;
    }
    QSize size = importSize(image.size());
    // A picture of 2000 x 1 would get the height 800 * 1 / 2000 = 0, and an image without rows
    // cannot be encoded.
    size.setHeight(qMax(1, size.height())); // a strip of a picture keeps a row of pixels
    QImage scaled = image;
    // Only a picture without an alpha channel that already has its target size skips the redraw.
    if (size != image.size() || image.hasAlphaChannel()) {
        // Transparent parts turn white, as on paper, rather than black in the JPEG.
        scaled = QImage(size, QImage::Format_RGB32);
        scaled.fill(Qt::white);
        StretchCopyBitmap(scaled, image);
    }
    out.jpeg = PictureOps::toJpeg(scaled);
    out.size = scaled.size();
    return out;
}

PatientPictures::Imported PatientPictures::importFile(const QString &file)
{
    Imported out;
    if (!QFile::exists(file)) {
        out.error = QStringLiteral("文件不存在: ") + file;
        return out;
    }
    // Decoded at the size that is stored: a camera's 48-megapixel photo never lies in memory whole.
    QImageReader reader(file);
    QString why;
    QSize shown;
    // The target is held to at least 1 x 1 here too, because the scaling already happens while
    // decoding.
    const QImage image = ReadPictureScaled(
        reader, [](const QSize &s) { return importSize(s).expandedTo(QSize(1, 1)); }, &why, &shown);
    if (image.isNull()) {
        out.error = QStringLiteral("无法识别的图片文件: ") + why;
        return out;
    }
    // This replaces the whole of out; its size is that of the image actually encoded.
    out = importImage(image);
    // A JPEG that needs no scaling is stored as it came, without a second loss of quality.
    if (out.error.isEmpty() && out.size == shown) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            // The three bytes are the start of a JPEG. The data must also decode, otherwise the
            // version encoded above is kept, as it is when the file cannot be opened a second
            // time.
            if (data.startsWith("\xFF\xD8\xFF") && !PictureOps::fromData(data).isNull())
                out.jpeg = data;
        }
    }
    return out;
}

QImage PatientPictures::thumbnail(const QByteArray &data, const QSize &box)
{
    return ReadPictureFitted(data, box);
}
