/*
 * Defines two saves, and for each a Case that prepares the database and judges it after the save
 * was run or killed. The Case names its save by the same word given to CRASH_SAVE. Its check
 * returns an empty text when the data is whole, after noting whether the save left no trace or
 * took full effect, and otherwise a description of the mixture found. Setup must run before check,
 * because it stores the values check compares with in an object both lambdas share.
 */
#pragma once

// The patient saves the crash harness kills: renumbering every patient, and
// deleting a patient with pictures, revisits and appointments. Shared by the
// test run (a few dozen kills) and bench/crash_saves (a thousand).

#include "support/CrashHarness.h"
#include "support/Builders.h"

#include "data/DeleteGuard.h"
#include "patients/RecordNumbers.h"

#include <QSqlQuery>
#include <memory>

namespace CrashCases {

// The deletePatient save receives nothing but the database, so this name is how it finds the
// patient that setup made.
inline const QString kDoomed = QStringLiteral("待删除患者");

} // namespace CrashCases

CRASH_SAVE(renumber)
{
    const RecordNumbers::RenumberResult r = RecordNumbers::renumber(db, RecordNumbers::RenumberMode::Sequence);
    // A renumbering that reports failure is turned into an exception, so it cannot pass for a
    // finished save.
    if (r.outcome != RecordNumbers::Outcome::Done)
        throw DbError(r.error);
}

CRASH_SAVE(deletePatient)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM Oral_Patient WHERE hz_Name = ?"), {CrashCases::kDoomed});
    DeleteGuard::deleteRow(db, QStringLiteral("Oral_Patient"), id.toLongLong());
}

namespace CrashCases {

// patients: renumbered from "R<ID>" to 1, 2, 3 ... in one transaction, with
// one change-log row each. Whole: every number old and no log row added, or
// every number new and one log row per patient.
inline CrashHarness::Case renumbering(int patients)
{
    // Held by shared pointer because both lambdas outlive this function and must see the same
    // value.
    auto logBefore = std::make_shared<qint64>(0);
    CrashHarness::Case c;
    c.save = QStringLiteral("renumber");
    c.setup = [patients, logBefore](Database &db) {
        // Only missing patients are added: a first setup for 600 on an empty table inserts 600,
        // and a repeated one on the same database none.
        const int have = db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient")).toInt();
        if (have < patients) {
            Database::Transaction tx(db);
            for (int i = have; i < patients; ++i)
                db.exec(QStringLiteral("INSERT INTO Oral_Patient (hz_Name) VALUES (?)"), {QStringLiteral("患者%1").arg(i)});
            tx.commit();
        }
        // Puts every number back to the old form, also after a run that took effect. The leading R
        // keeps old numbers apart from new ones, which are digits only.
        db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_blh = 'R' || ID"));
        // Must come after the inserts and the update, which write log rows themselves, and before
        // the count that serves as the baseline.
        db.exec(QStringLiteral("DELETE FROM patient_change")); // no index reads it here
        *logBefore = db.scalar(QStringLiteral("SELECT count(*) FROM patient_change")).toLongLong();
    };
    c.check = [logBefore](Database &db) -> QString {
        // The order by ID matters: the new number expected for a patient is its place in this
        // list.
        QSqlQuery q = db.query(QStringLiteral("SELECT ID, hz_blh FROM Oral_Patient ORDER BY ID"));
        int total = 0, oldOnes = 0, newOnes = 0;
        while (q.next()) {
            ++total;
            const QString number = q.value(1).toString();
            // The third patient, with ID 9, counts as old with "R9" and as new with "3". Any other
            // number counts as neither, so neither whole state can match.
            if (number == u'R' + q.value(0).toString())
                ++oldOnes;
            else if (number == QString::number(total))
                ++newOnes;
        }
        const qint64 logged = db.scalar(QStringLiteral("SELECT count(*) FROM patient_change")).toLongLong() - *logBefore;
        // The log is part of the rule: old numbers with even one added log row are not whole.
        if (oldOnes == total && logged == 0) {
            CrashHarness::noteState(CrashHarness::State::Untouched);
            return {};
        }
        if (newOnes == total && logged == total) {
            CrashHarness::noteState(CrashHarness::State::Applied);
            return {};
        }
        return QStringLiteral("%1 of %2 patients renumbered, %3 still old, %4 change-log rows added")
            .arg(newOnes)
            .arg(total)
            .arg(oldOnes)
            .arg(logged);
    };
    return c;
}

// One patient with pictures, revisits with pictures and appointments, deleted
// by the cascade. Whole: the patient and all of it, or none of it and no orphan.
inline CrashHarness::Case patientCascade(int pictures, int revisits, int picturesPerRevisit, int appointments)
{
    struct Counts {
        qint64 id = 0;
    };
    auto made = std::make_shared<Counts>();
    CrashHarness::Case c;
    c.save = QStringLiteral("deletePatient");
    c.setup = [=](Database &db) {
        // A run killed before its deletion took effect leaves the patient behind. It is removed
        // first, so that the name stands for one patient only.
        const QVariant left = db.scalar(QStringLiteral("SELECT ID FROM Oral_Patient WHERE hz_Name = ?"), {kDoomed});
        if (!left.isNull())
            DeleteGuard::deleteRow(db, QStringLiteral("Oral_Patient"), left.toLongLong());
        Database::Transaction tx(db);
        const qint64 id = addPatient(db, kDoomed);
        // All pictures share these 4096 bytes; check counts rows and does not read the content.
        const QByteArray picture(4096, 'p');
        for (int i = 0; i < pictures; ++i)
            db.exec(QStringLiteral("INSERT INTO Oral_pic (Patient_id, Oral_pic) VALUES (?, ?)"), {id, picture});
        for (int v = 0; v < revisits; ++v) {
            // The new revisit's ID is needed at once, as its pictures refer to it.
            const qint64 visit = db.insertRow(QStringLiteral("fuZheng"), {{QStringLiteral("hz_id"), id}, {QStringLiteral("CS"), v + 1}});
            for (int i = 0; i < picturesPerRevisit; ++i)
                db.exec(QStringLiteral("INSERT INTO fuZheng_pic (fuZheng_id, fuZheng_pic) VALUES (?, ?)"), {visit, picture});
        }
        for (int i = 0; i < appointments; ++i)
            db.exec(QStringLiteral("INSERT INTO Oral_Reservation (Patient_ID, Reservation_Content) VALUES (?, ?)"),
                    {id, QStringLiteral("复查")});
        tx.commit();
        // Noted after the commit, so check looks for a patient that was really stored.
        made->id = id;
    };
    c.check = [=](Database &db) -> QString {
        const qint64 id = made->id;
        auto n = [&](const char *sql) { return db.scalar(QString::fromUtf8(sql), {id}).toInt(); };
        const int patient = n("SELECT count(*) FROM Oral_Patient WHERE ID = ?");
        const int pics = n("SELECT count(*) FROM Oral_pic WHERE Patient_id = ?");
        const int visits = n("SELECT count(*) FROM fuZheng WHERE hz_id = ?");
        // Revisit pictures are reached through their revisit, so those whose revisit is gone drop
        // out of this count.
        const int visitPics = n("SELECT count(*) FROM fuZheng_pic p JOIN fuZheng f ON f.ID = p.fuZheng_id WHERE f.hz_id = ?");
        const int appts = n("SELECT count(*) FROM Oral_Reservation WHERE Patient_ID = ?");
        // Catches the pictures the join cannot see. It takes no patient ID, since the row that
        // linked them to one no longer exists.
        const int orphans = db.scalar(QStringLiteral("SELECT count(*) FROM fuZheng_pic WHERE fuZheng_id NOT IN (SELECT ID FROM fuZheng)")).toInt();
        // For 100 pictures, 20 revisits with 3 pictures each and 40 appointments, this wants 100,
        // 20, 60 and 40, besides the patient.
        if (patient == 1 && pics == pictures && visits == revisits && visitPics == revisits * picturesPerRevisit
            && appts == appointments && orphans == 0) {
            CrashHarness::noteState(CrashHarness::State::Untouched);
            return {};
        }
        // Counts cannot be negative, so a sum of 0 means that each one is 0.
        if (patient + pics + visits + visitPics + appts + orphans == 0) {
            CrashHarness::noteState(CrashHarness::State::Applied);
            return {};
        }
        return QStringLiteral("partly deleted: patient %1, pictures %2, revisits %3, revisit pictures %4, "
                              "appointments %5, orphan pictures %6")
            .arg(patient).arg(pics).arg(visits).arg(visitPics).arg(appts).arg(orphans);
    };
    return c;
}

} // namespace CrashCases
