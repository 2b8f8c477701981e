#pragma once

#include "framework/ReportDataset.h"

#include <QByteArray>
#include <QImage>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// What the revisit window reads and writes besides its own visit row: a
// patient's visits and their numbers, the values of a new visit, a new visit
// stored together with its pictures, the pictures of a visit, and the data the
// printed record is filled from. Every statement binds its values; store
// errors come as DbError.
class RevisitRecords {
public:
    explicit RevisitRecords(Database &db) : m_db(db) {}

    static inline const QString kTable = QStringLiteral("fuZheng");
    static inline const QString kPictureTable = QStringLiteral("fuZheng_pic");
    // The six rich-text notes of a visit, in page order.
    static const QStringList &noteColumns();

    struct Visit {
        qint64 id = 0;
        int number = 0; // CS
    };
    // The patient's visits in the order they were recorded (by ID): the strip's
    // k-th button is the k-th of these, and so is the window's k-th row.
    QList<Visit> visits(qint64 patientId);
    // The statement and value the window's rows are read with, in that same order.
    static QString visitsSql();

    // The number of the patient's next visit: one more than the number of the
    // visit recorded last (highest ID), whatever older visits carry; 1 for the first.
    int nextNumber(qint64 patientId);
    // hz_id, CS and fz_date of a new visit of the patient.
    QVariantMap newVisitValues(qint64 patientId, const QDateTime &now);

    // Stores a new visit (column → value) and its pictures in one transaction;
    // returns the visit's ID as the insert gave it. Nothing is stored on failure.
    qint64 insertVisit(const QVariantMap &values, const QList<QByteArray> &pictures);

    // The IDs of a visit's pictures, in the order they were added.
    QList<qint64> pictureIds(qint64 visitId);
    // A picture's bytes as they were read from its file; empty when it is gone.
    QByteArray picture(qint64 pictureId);
    // Adds a picture (the file's bytes, any format) to a stored visit; returns its ID.
    // Throws DbError when the visit is not stored (a picture must belong to a visit).
    qint64 addPicture(qint64 visitId, const QByteArray &bytes);
    // Removes a picture at once; false when it was already gone.
    bool deletePicture(qint64 pictureId);

    // The picture of the strip's button for visit number n: png/n.png in the
    // program folder where one is installed, else drawn here at 33 × 35.
    static QImage visitButtonPicture(const QString &programFolder, int n);

    // The patient's name; empty for an unknown patient.
    QString patientName(qint64 patientId);

    // The printed record's data: Master (the stored visit with 患者姓名) and
    // the variables BLH (record number) and YinSheng (the patient's first-visit doctor).
    struct Printout {
        ReportDataset master;
        QString recordNumber;
        QString doctor;
    };
    Printout printout(qint64 visitId);

private:
    Database &m_db;
};
