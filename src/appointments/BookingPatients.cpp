/*
 * Stores a patient entered during booking in one pass: name rule, default values, entered values,
 * insert, commit. A refused name comes back in the result with id 0, while a store failure leaves
 * as an exception.
 */
#include "appointments/BookingPatients.h"

#include "common/AppContext.h"
#include "data/Database.h"
#include "patients/PatientRecord.h"
#include "patients/RecordNumbers.h"

BookingPatients::Result BookingPatients::registerPatient(AppContext &ctx, const NewPatient &p)
{
    Result r;
    const QString name = p.name.trimmed();
    const NameRule rule = PatientRecord::nameRule();
    const QDate today = ctx.clock.today();
    const QDateTime now = ctx.clock.now();
    // The check, the number and the row in one transaction: a second desk's
    // patient of the same name or number waits until this one is stored.
    Database::Transaction tx(ctx.db);
    switch (rule.check(ctx.db, name, -1)) {
    case NameRule::Verdict::NoName: r.refusal = PatientRecord::kNoName; return r;
    case NameRule::Verdict::Duplicate: r.refusal = PatientRecord::kDuplicate; return r;
    case NameRule::Verdict::Ok: break;
    }
    // The defaults come first, because each later insert replaces an entry of the same key.
    QVariantMap values = PatientRecord::newPatientValues(ctx.db, RecordNumbers::fromSettings(ctx, today).sample, today);
    values.insert(QStringLiteral("hz_Name"), name);
    values.insert(QStringLiteral("hz_SP"), rule.codeOf(name));
    // Without a sex, whatever newPatientValues put there stays.
    if (!p.sex.isEmpty())
        values.insert(QStringLiteral("hz_sex"), p.sex);
    values.insert(QStringLiteral("hz_Moblie"), p.mobile.trimmed());
    values.insert(QStringLiteral("COMPANYID"), ctx.login.CurrentCompanyID.toLongLong());
    values.insert(QStringLiteral("CREATEMAN"), ctx.login.CurrentUserName);
    // CREATEDATE gets the day at 00:00, CREATETIME the full moment.
    values.insert(QStringLiteral("CREATEDATE"), QDateTime(today, QTime(0, 0)));
    values.insert(QStringLiteral("CREATETIME"), now);
    values.insert(QStringLiteral("MODIFYMAN"), QString(10, u' '));
    r.id = ctx.db.insertRow(QStringLiteral("Oral_Patient"), values);
    // Read from the values just inserted, so the caller sees the number that went into the row.
    r.number = values.value(QStringLiteral("hz_blh")).toString();
    tx.commit();
    return r;
}
