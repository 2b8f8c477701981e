/*
 * Deletes old rows of the change log up to a checkpoint and records how far that went, all in one
 * transaction.
 */
#include "patients/PatientChangeLog.h"

#include "data/Database.h"

int PatientChangeLog::prune(Database &db, const QDateTime &now, qint64 keepSeconds)
{
    Database::Transaction tx(db);
    const QVariant newest = db.scalar(QStringLiteral("SELECT max(seq) FROM patient_change"));
    const QVariant lastMark = db.scalar(QStringLiteral("SELECT max(seq) FROM patient_change_mark"));
    // With the last mark at 100 and the newest change at 120, a mark is added at 120. Further runs
    // without changes add none, so mark 120 keeps its first time and can age.
    if (!newest.isNull() && (lastMark.isNull() || newest.toLongLong() > lastMark.toLongLong()))
        db.exec(QStringLiteral("INSERT INTO patient_change_mark (seq, at, pruned) VALUES (?, ?, 0)"),
                {newest.toLongLong(), now});
    const QVariant upTo = db.scalar(QStringLiteral("SELECT max(seq) FROM patient_change_mark WHERE at <= ? AND pruned = 0"),
                                    {now.addSecs(-keepSeconds)});
    int rows = 0;
    if (!upTo.isNull() && upTo.toLongLong() > prunedUpTo(db)) {
        const qint64 seq = upTo.toLongLong();
        rows = db.exec(QStringLiteral("DELETE FROM patient_change WHERE seq <= ?"), {seq});
        db.exec(QStringLiteral("UPDATE patient_change_mark SET pruned = 1 WHERE seq = ?"), {seq});
        // The mark just pruned stays, because prunedUpTo reads it.
        db.exec(QStringLiteral("DELETE FROM patient_change_mark WHERE seq < ?"), {seq});
    }
    tx.commit();
    return rows;
}

qint64 PatientChangeLog::prunedUpTo(Database &db)
{
    // max over no rows is NULL, which toLongLong turns into 0.
    return db.scalar(QStringLiteral("SELECT max(seq) FROM patient_change_mark WHERE pruned = 1")).toLongLong();
}
