/*
 * Reads and writes the revisit tables through the shared Database and gathers what the printed
 * record needs. Visits and pictures are ordered by ID, which stands for the order of recording,
 * and the window relies on its own rows and the button strip having that same order. Methods that
 * must write more than one row, or check before writing, do so inside a transaction that takes
 * effect at commit(). Drawing the strip's button pictures needs no database and is static.
 */
#include "revisits/RevisitRecords.h"

#include "catalogues/Doctors.h"

#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlQuery>

// The order is a contract: the revisit window binds its i-th rich-text box to the i-th name here,
// so moving an entry would show and save notes under the wrong heading.
const QStringList &RevisitRecords::noteColumns()
{
    static const QStringList columns{QStringLiteral("jieCha"),  QStringLiteral("Xguange"),      QStringLiteral("ZhenDuan"),
                                     QStringLiteral("ZhiLiao"), QStringLiteral("ZhiLiaoJihua"), QStringLiteral("Yizhu")};
    return columns;
}

// Must sort as visits() does, because the window treats a strip position and a row number as the
// same thing.
QString RevisitRecords::visitsSql()
{
    return QStringLiteral("SELECT * FROM fuZheng WHERE hz_id = ? ORDER BY ID");
}

QList<RevisitRecords::Visit> RevisitRecords::visits(qint64 patientId)
{
    QList<Visit> out;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, CS FROM fuZheng WHERE hz_id = ? ORDER BY ID"), {patientId});
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toInt()});
    return out;
}

int RevisitRecords::nextNumber(qint64 patientId)
{
    // The visit recorded last counts, not the highest number: a number typed
    // over by hand in an older visit does not move the count on.
    const QVariant last = m_db.scalar(
        QStringLiteral("SELECT CS FROM fuZheng WHERE hz_id = ? ORDER BY ID DESC LIMIT 1"), {patientId});
    // With no visit yet the value is null and counts as 0, giving 1. If the visits carry 1, 7 and
    // 3 in the order recorded, the next is 4, not 8.
    return last.toInt() + 1;
}

QVariantMap RevisitRecords::newVisitValues(qint64 patientId, const QDateTime &now)
{
    return {{QStringLiteral("hz_id"), patientId},
            {QStringLiteral("CS"), nextNumber(patientId)},
            {QStringLiteral("fz_date"), now}};
}

qint64 RevisitRecords::insertVisit(const QVariantMap &values, const QList<QByteArray> &pictures)
{
    Database::Transaction tx(m_db);
    QVariantMap row = values;
    // An ID carried in the values is dropped so that the database assigns it; the pictures below
    // are then tied to the ID the insert returned.
    row.remove(QStringLiteral("ID"));
    const qint64 id = m_db.insertRow(kTable, row);
    for (const QByteArray &bytes : pictures)
        m_db.insertRow(kPictureTable, {{QStringLiteral("fuZheng_id"), id}, {QStringLiteral("fuZheng_pic"), bytes}});
    // An exception from any insert above leaves before this line, so the transaction ends
    // uncommitted.
    tx.commit();
    return id;
}

// Reads the IDs without the picture bytes, which may be large; they are fetched one at a time
// through picture().
QList<qint64> RevisitRecords::pictureIds(qint64 visitId)
{
    QList<qint64> out;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT id FROM fuZheng_pic WHERE fuZheng_id = ? ORDER BY id"), {visitId});
    while (q.next())
        out.push_back(q.value(0).toLongLong());
    return out;
}

QByteArray RevisitRecords::picture(qint64 pictureId)
{
    // Table and column share a name. A missing row or a null value both come out as an empty
    // array.
    return m_db.scalar(QStringLiteral("SELECT fuZheng_pic FROM fuZheng_pic WHERE id = ?"), {pictureId}).toByteArray();
}

qint64 RevisitRecords::addPicture(qint64 visitId, const QByteArray &bytes)
{
    Database::Transaction tx(m_db);
    // Checked in the same transaction as the insert, so a picture is not added under an ID that
    // has no visit.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM fuZheng WHERE ID = ?"), {visitId}).toInt() == 0)
        throw DbError(QStringLiteral("该复诊记录不存在,不能添加图片!"));
    const qint64 id = m_db.insertRow(kPictureTable, {{QStringLiteral("fuZheng_id"), visitId}, {QStringLiteral("fuZheng_pic"), bytes}});
    tx.commit();
    return id;
}

bool RevisitRecords::deletePicture(qint64 pictureId)
{
    return m_db.exec(QStringLiteral("DELETE FROM fuZheng_pic WHERE id = ?"), {pictureId}) > 0;
}

QString RevisitRecords::patientName(qint64 patientId)
{
    return m_db.scalar(QStringLiteral("SELECT hz_Name FROM Oral_Patient WHERE ID = ?"), {patientId}).toString();
}

RevisitRecords::Printout RevisitRecords::printout(qint64 visitId)
{
    Printout out;
    QSqlQuery visit = m_db.query(QStringLiteral("SELECT * FROM fuZheng WHERE ID = ?"), {visitId});
    out.master = ReportDataset::fromQuery(visit);
    // Added before the empty check, so the dataset has this column even when the visit no longer
    // exists.
    out.master.addField(QStringLiteral("患者姓名"));
    if (out.master.isEmpty())
        return out;
    const QVariant patientId = out.master.value(0, QStringLiteral("hz_id"));
    // A visit without a patient is looked up as -1. When no patient is found, the name, record
    // number and doctor stay empty and the visit still prints.
    QSqlQuery patient = m_db.query(QStringLiteral("SELECT hz_Name, hz_blh, hz_Medical FROM Oral_Patient WHERE ID = ?"),
                                   {patientId.isNull() ? QVariant(qlonglong(-1)) : patientId});
    if (patient.next()) {
        out.master.setValue(0, QStringLiteral("患者姓名"), patient.value(0));
        out.recordNumber = patient.value(1).toString();
        const QVariant doctor = patient.value(2);
        // Ends this query before nameOf() runs another on the same database. The values needed
        // were copied out first, since a finished query no longer gives them.
        patient.finish();
        out.doctor = Doctors::nameOf(m_db, doctor);
    }
    return out;
}

QImage RevisitRecords::visitButtonPicture(const QString &programFolder, int n)
{
    const QString file = QDir(programFolder).filePath(QStringLiteral("png/%1.png").arg(n));
    if (QFile::exists(file)) {
        QImage installed(file);
        // A file that exists but cannot be read as an image falls through to the drawn button.
        if (!installed.isNull())
            return installed;
    }
    QImage img(33, 35, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 35);
    face.setColorAt(0, QColor(0xfd, 0xfe, 0xff));
    face.setColorAt(1, QColor(0xc9, 0xdc, 0xf2));
    p.setBrush(face);
    p.setPen(QPen(QColor(0x5a, 0x7f, 0xb0), 1.2));
    // Inset by one pixel on each side so that the 1.2 pixel outline is not cut off at the edge of
    // the 33 × 35 image.
    p.drawRoundedRect(QRectF(1, 1, 31, 33), 6, 6);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setBold(true);
    // Three digits need a smaller font to fit the width: 99 is drawn at 17 pixels, 100 at 12.
    font.setPixelSize(n < 100 ? 17 : 12);
    p.setFont(font);
    p.setPen(QColor(0x1d, 0x3f, 0x73));
    p.drawText(QRectF(0, 0, 33, 35), Qt::AlignCenter, QString::number(n));
    return img;
}
