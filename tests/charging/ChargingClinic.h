#pragma once

#include "support/TestEnv.h"
#include "support/Builders.h"

#include "common/TextRoutines.h"

#include <QList>
#include <QPair>

// A small clinic for the bill windows: one doctor, two patients (张三 with a
// member level and a mobile, 李四) and three charge items (洁牙 150, 补牙 80,
// 拔牙 100), with earlier bills and advance payments made to order.
struct ChargingClinic {
    qint64 patient = 0;
    qint64 other = 0;
    qint64 doctor = 0;
    QList<qint64> items;

    static ChargingClinic make(TestEnv &env)
    {
        ChargingClinic c;
        env.ctx->login.CurrentCompanyName = QStringLiteral("康乐口腔");
        c.doctor = addDoctor(env.db, QStringLiteral("李明华"), {{QStringLiteral("Medical_sp"), QStringLiteral("lmh")}});
        c.patient = addPatient(env.db, QStringLiteral("张三"), {{QStringLiteral("hz_SP"), QStringLiteral("zs")},
                                                               {QStringLiteral("hz_Member"), QStringLiteral("金卡会员")},
                                                               {QStringLiteral("hz_Moblie"), QStringLiteral("13800000000")}});
        c.other = addPatient(env.db, QStringLiteral("李四"), {{QStringLiteral("hz_SP"), QStringLiteral("ls")}});
        const QList<QPair<QString, double>> items{{QStringLiteral("洁牙"), 150}, {QStringLiteral("补牙"), 80},
                                                  {QStringLiteral("拔牙"), 100}};
        for (const auto &[name, price] : items)
            c.items << env.db.insertRow(QStringLiteral("Oral_ChargeItem"),
                                        {{QStringLiteral("Charge_Name"), name}, {QStringLiteral("Charge_Price"), price},
                                         {QStringLiteral("Charge_Unit"), QStringLiteral("次")},
                                         {QStringLiteral("Charge_sp"), GetPinyinInitials(name)}});
        return c;
    }

    // An earlier bill of the patient: what it was due and what was paid.
    static void oldBill(TestEnv &env, qint64 patient, double yh, double paid)
    {
        static int n = 0;
        addBill(env.db, QStringLiteral("old%1").arg(++n), patient,
                {{QStringLiteral("Charge_YH"), yh}, {QStringLiteral("Charge_Sskx"), paid}});
    }

    // A recharge of the patient's advance account.
    static void advance(TestEnv &env, qint64 patient, double amount)
    {
        env.db.insertRow(QStringLiteral("Oral_Ysk"), {{QStringLiteral("Hz_ID"), patient}, {QStringLiteral("Yfk_je"), amount}});
    }

    static qint64 count(TestEnv &env, const QString &sql, const QVariantList &values = {})
    {
        return env.db.scalar(sql, values).toLongLong();
    }
};
