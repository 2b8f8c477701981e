#pragma once

#include <QDateTime>

class Database;

// Keeps the patient change log (patient_change) small. The log exists so that
// every workstation's PatientSearchIndex can catch up with the others' edits in
// one cheap query; a row is only needed until every index has read past it.
// The store does not know every index, so a time bound stands in for that: a
// checkpoint (patient_change_mark) notes where the log stood and when, and rows
// up to a checkpoint older than the bound are deleted. No transaction lasts
// that long, so every number up to there is committed or rolled back for good;
// an index that has not read so far (a workstation left idle) sees that the log
// was pruned past its position and reads all patients again instead.
class PatientChangeLog {
public:
    static constexpr qint64 kKeepSeconds = 24 * 3600;

    // Notes a checkpoint and prunes up to the newest one older than keepSeconds.
    // Returns the rows deleted. One transaction; throws DbError.
    static int prune(Database &db, const QDateTime &now, qint64 keepSeconds = kKeepSeconds);
    // The highest change number pruned so far (0 when none was).
    static qint64 prunedUpTo(Database &db);
};
