#pragma once

#include "charging/ChargeQueries.h"
#include "framework/TFormNoarMal.h"

#include <memory>

class GridView;
class PatientListRows;
class QDateEdit;
class QLineEdit;
class QPushButton;
class RecordSet;
class WidgetPrinter;

// "患者个人收费信息详查": a patient's running statement over a date range, from
// the arrears before the range through every bill in it; a credit (a negative
// 期末应付) stands on red.
class Tfmhz_cwwlUniot : public TFormNoarMal {
    Q_OBJECT
public:
    Tfmhz_cwwlUniot(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("患者个人收费信息详查");
    // Reads every bill of any patient, as the line query does: the same right
    // opens both (and its print right prints the statement).
    static inline const QString kRightsProgram = QStringLiteral("收费信息查询");
    // The navigation's 单个患者收费查询.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QLineEdit *edtSearch;
    GridView *grdPatients;
    RecordSet *qyPatients;
    QDateEdit *dtFrom, *dtTo;
    QPushButton *btnReport, *btnPrint;
    RecordSet *qyBills;       // the current patient's bills in the range
    RecordSet *mtStatement;   // the statement, in memory
    GridView *grdStatement;
    QWidget *pnlStatement;

    void search(const QString &text);
    // The bills of the current patient in the range.
    void patientChanged();
    // "生成报表": the statement of the current patient.
    void makeStatement();
    // The statement as it prints: title, range and every row.
    std::unique_ptr<WidgetPrinter> printer();
    void print();

protected:
    bool checksRights() const override { return true; }
    QString rightsProgram() const override { return kRightsProgram; }

private:
    qint64 currentPatient() const;

    PatientListRows *m_rows;
};
