/*
 * Writes bills and patients to the test database, reads them back by SQL and renders them through
 * the report templates to HTML. ReportDataset::fromQuery carries the query results into a Report
 * under the names the template uses, and load() comes before html(). The checks look for the
 * finished text in the HTML and at problems(), which lists fields the template asks for but the
 * data lacks.
 */
#include "support/TestMain.h"

#include "support/ReportFixtures.h"
#include "framework/Report.h"
#include "common/TextRoutines.h"
#include "support/TestEnv.h"
#include "support/Builders.h"

#include <QRegularExpression>
#include <QTest>

using namespace ReportFixtures;

// Datasets read from the store fill the templates alike on both engines:
// PostgreSQL names columns in lower case and gives dates as dates, SQLite
// gives dates as ISO text, and pictures and notes come back as bytes.
class ReportDataTest : public QObject {
    Q_OBJECT
private slots:
    void receiptFromStoredBill()
    {
        TestEnv env;
        Database &db = env.db;
        // The name holds characters that mean something in HTML; the page must show them escaped,
        // as &lt;&amp;&gt;.
        const qint64 patient = addPatient(db, QStringLiteral("王<&>五"));
        const qint64 doctor = addDoctor(db, QStringLiteral("李明"));
        // The ids returned for the two charge items link the bill lines to their names further
        // down.
        const qint64 scaling = db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), QStringLiteral("洗牙")}});
        const qint64 filling = db.insertRow(QStringLiteral("Oral_ChargeItem"), {{QStringLiteral("Charge_Name"), QStringLiteral("补牙")}});
        const QString dh = QStringLiteral("2024351030045");
        // 200 is due and 150 is paid, which leaves the 50 the query computes as 欠款. The two lines,
        // 120 and 80, add up to the amount due.
        addBill(db, dh, patient,
                {{QStringLiteral("Patient_Handing"), doctor}, {QStringLiteral("Charge_Yskx"), 200.0},
                 {QStringLiteral("Charge_YH"), 200.0}, {QStringLiteral("Charge_Sskx"), 150.0},
                 {QStringLiteral("Charge_Fkfs"), QStringLiteral("现金")}, {QStringLiteral("CREATEDATE"), QDate(2024, 3, 5)}});
        for (const auto &[item, price] : {std::pair{scaling, 120.0}, std::pair{filling, 80.0}})
            db.insertRow(QStringLiteral("Oral_Charge"), {{QStringLiteral("Charge_dh"), dh}, {QStringLiteral("Charge_ID"), item},
                                                         {QStringLiteral("Charge_Price"), price}});

        // The aliases supply fields that are no columns of the bill itself. The left joins keep
        // the bill row even when no patient or doctor matches.
        QSqlQuery header = db.query(
            QStringLiteral("SELECT m.*, p.hz_Name AS 患者, d.Medical_Name AS 经手人, m.Charge_YH - m.Charge_Sskx AS 欠款 "
                           "FROM Oral_ChargeMain m LEFT JOIN Oral_Patient p ON p.ID = m.Patient_id "
                           "LEFT JOIN Oral_Medical d ON d.ID = m.Patient_Handing WHERE m.Charge_dh = ?"),
            {dh});
        // Sorting by ID fixes the order of the lines; without it the database may return them in
        // any order.
        QSqlQuery lines = db.query(QStringLiteral("SELECT c.*, i.Charge_Name AS 项目名称 FROM Oral_Charge c "
                                                  "LEFT JOIN Oral_ChargeItem i ON i.ID = c.Charge_ID "
                                                  "WHERE c.Charge_dh = ? ORDER BY c.ID"),
                                   {dh});
        Report r(env.context(), Report::kReceipt);
        // The header is kept in a variable because the amount in words is worked out from it
        // below, after the same data went to the report.
        const ReportDataset master = ReportDataset::fromQuery(header);
        QCOMPARE(master.rowCount(), 1);
        r.setDataset(Report::kMaster, master);
        r.setDataset(Report::kLines, ReportDataset::fromQuery(lines));
        // The paid amount of 150 becomes 壹佰伍拾元整, which the HTML check expects.
        r.setVariable(QStringLiteral("ssje"), MoneyToChinese(master.value(0, QStringLiteral("Charge_Sskx")).toDouble()));
        r.setVariable(QStringLiteral("Title"), QString(env.ctx->login.CurrentCompanyName + QStringLiteral("收费单据")));
        QVERIFY(r.load());
        const QString html = r.html();
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems().join(u'|')));
        // The angle brackets pin down whole values: the date must end without a time of day, and a
        // price must stand alone with its two decimals.
        for (const QString &t : {QStringLiteral("姓名: 王&lt;&amp;&gt;五"), QStringLiteral("单号: 2024351030045"),
                                 QStringLiteral("时间: 2024-03-05<"), QStringLiteral(">洗牙<"), QStringLiteral(">120.00<"),
                                 QStringLiteral(">补牙<"), QStringLiteral(">80.00<"), QStringLiteral("应收: 200.00"),
                                 QStringLiteral("实收: 150.00"), QStringLiteral("欠款: 50.00"),
                                 QStringLiteral("实收大写: 壹佰伍拾元整"), QStringLiteral("经手医生: 李明"),
                                 QStringLiteral("支付方式: 现金")})
            QVERIFY2(html.contains(t), qPrintable(t));
        QVERIFY(html.contains(env.ctx->login.CurrentCompanyName + QStringLiteral("收费单据")));
    }

    void patientPhotoAndNotesFromStore()
    {
        TestEnv env;
        const QByteArray photo = picture(Qt::red, QSize(90, 120), "JPG");
        // The note is HTML with a picture inside and is stored as bytes, so the report has to
        // recognise it as marked-up text again.
        const QByteArray note = noteWithSymbol(QStringLiteral("左上6龋齿"), Qt::blue).toUtf8();
        const qint64 id = addPatient(env.db, QStringLiteral("张三丰"), {{QStringLiteral("hz_birthday"), QDate(1979, 8, 12)},
                                            {QStringLiteral("hz_Photo"), photo},
                                            {QStringLiteral("hz_Oral_Inspection"), note}});
        QSqlQuery q = env.db.query(QStringLiteral("SELECT * FROM Oral_Patient WHERE ID = ?"), {id});
        Report r(env.context(), Report::kPatientRecord);
        r.setDataset(Report::kMaster, ReportDataset::fromQuery(q));
        QSqlQuery c = env.db.query(QStringLiteral("SELECT * FROM COMPANY"));
        r.setDataset(Report::kCompany, ReportDataset::fromQuery(c));
        QVERIFY(r.load());
        const QString html = r.html();
        // 医生 is a lookup the caller adds; everything else comes from the row.
        QCOMPARE(r.problems(), QStringList{QStringLiteral("未知的字段: Master.医生")});
        QVERIFY(html.contains(QStringLiteral(">1979-08-12<")));
        // The note's text and its symbol come out side by side, the symbol embedded as a PNG data
        // URI so that the page needs no separate file.
        QVERIFY(html.contains(QStringLiteral(">左上6龋齿 <img src=\"data:image/png;base64,")));
        // The group takes the base64 text up to the closing quote. The width and height after it
        // must be those of the stored photo, 90 x 120.
        const QRegularExpression jpeg(QStringLiteral("data:image/jpeg;base64,([^\"]+)\" width=\"90\" height=\"120\""));
        const auto m = jpeg.match(html);
        QVERIFY(m.hasMatch());
        // Equal bytes show that the photo is embedded as stored and not encoded again.
        QCOMPARE(QByteArray::fromBase64(m.captured(1).toLatin1()), photo);
        QVERIFY(html.contains(env.ctx->login.CurrentCompanyName + QStringLiteral(" 患者病历")));
    }
};

CLINIC_TEST(ReportDataTest)
#include "ReportDataTest.moc"
