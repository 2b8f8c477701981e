/*
 * Fills a test database with a fixed set of doctors, patients and charge items, then adds bills as
 * a test asks for them. The constructor inserts the people and items once and keeps their row ids
 * in public members, which a test hands back to bill() as patient, doctor and line item. A bill()
 * call writes one header row plus one row for each line given. The fixture keeps only a reference
 * to the TestEnv, so the TestEnv must outlive it.
 */
#pragma once

#include "support/TestEnv.h"
#include "support/Builders.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

// A small clinic for the charge queries: two doctors, three patients, three
// charge items, and bills made to order with their lines.
struct QueryClinic {
    qint64 drWang = 0, drLi = 0;          // 王建国 (wjg), 李明华 (lmh)
    qint64 zhang = 0, li = 0, zhao = 0;   // 张三 (zs, 朋友介绍), 李四 (ls, 网络), 赵五 (zw)
    qint64 clean = 0, fill = 0, pull = 0; // 洁牙, 补牙, 拔牙

    struct Line {
        qint64 item;
        double price;
        std::optional<int> count;   // empty: a simple bill's line
    };

    explicit QueryClinic(TestEnv &env) : m_env(env)
    {
        auto doctor = [&](const char *name, const char *sp) {
            return addDoctor(env.db, QString::fromUtf8(name), {{QStringLiteral("Medical_sp"), QString::fromUtf8(sp)}});
        };
        drWang = doctor("王建国", "wjg");
        drLi = doctor("李明华", "lmh");
        auto patient = [&](const char *name, const char *sp, const char *source) {
            // Two patients share the source 网络 and all three share one phone number, so a filter
            // on that source matches li and zhao, while the phone alone cannot tell the patients
            // apart.
            return addPatient(env.db, QString::fromUtf8(name), {{QStringLiteral("hz_SP"), QString::fromUtf8(sp)},
                                                                     {QStringLiteral("hz_Source"), QString::fromUtf8(source)},
                                                                     {QStringLiteral("hz_Tel"), QStringLiteral("010-1234")}});
        };
        zhang = patient("张三", "zs", "朋友介绍");
        li = patient("李四", "ls", "网络");
        zhao = patient("赵五", "zw", "网络");
        auto item = [&](const char *name, const char *unit) {
            return env.db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), QString::fromUtf8(name)},
                                                                        {QStringLiteral("Charge_Unit"), QString::fromUtf8(unit)}});
        };
        clean = item("洁牙", "次");
        fill = item("补牙", "颗");
        pull = item("拔牙", "颗");
    }

    // A bill dated `at` (header and lines); yh or paid below 0 stays empty.
    qint64 bill(const QString &number, qint64 patient, qint64 doctor, const QDateTime &at, double yh, double paid,
                const QList<Line> &lines = {})
    {
        // Zero is a real amount and is stored as 0; only a negative value turns into a null that
        // still has the type double. With yh 100 and paid -1, both Charge_Yskx and Charge_YH get
        // 100 and Charge_Sskx is null.
        auto amount = [](double v) { return v < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v); };
        const qint64 id = addBill(m_env.db, number, patient,
                                  {{QStringLiteral("Patient_Handing"), doctor},
                                   {QStringLiteral("Charge_Yskx"), amount(yh)},
                                   {QStringLiteral("Charge_YH"), amount(yh)},
                                   {QStringLiteral("Charge_Sskx"), amount(paid)},
                                   {QStringLiteral("Charge_Fkfs"), QStringLiteral("现金")},
                                   {QStringLiteral("CREATEDATE"), at},
                                   {QStringLiteral("CREATETIME"), at}});
        // Lines are tied to their header by the bill number, not by the returned id, so two bills
        // given the same number would also share their lines.
        for (const Line &l : lines)
            m_env.db.insertRow(QStringLiteral("Oral_Charge"),
                               {{QStringLiteral("Charge_dh"), number},
                                {QStringLiteral("Charge_ID"), l.item},
                                {QStringLiteral("Charge_Price"), l.price},
                                {QStringLiteral("Charge_Count"), l.count ? QVariant(*l.count) : QVariant(QMetaType(QMetaType::Int))},
                                {QStringLiteral("CREATEDATE"), at}});
        return id;
    }
    qint64 bill(const QString &number, qint64 patient, qint64 doctor, const QDate &day, double yh, double paid,
                const QList<Line> &lines = {})
    {
        // A bill given by day is dated at midnight, the first moment of that day. Passing a
        // QDateTime selects the other overload, so this call does not recurse.
        return bill(number, patient, doctor, QDateTime(day, QTime(0, 0)), yh, paid, lines);
    }

private:
    TestEnv &m_env;
};
