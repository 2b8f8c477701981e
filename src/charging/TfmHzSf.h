#pragma once

#include "framework/TfmBaseChildBrowse.h"

class BillLinesView;
class PatientListRows;
class QLineEdit;

// "患者收费": the bills of the patient chosen in the patient list beside them,
// with the lines of the current bill below. A new bill for the patient is
// entered in 简明收费; a bill is opened as its receipt; a whole bill can be deleted.
class TfmHzSf : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmHzSf(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("患者收费");
    static inline const QString kNoAppendRight = QStringLiteral("您无新增数据的权限。请与管理员联系!");
    static inline const QString kNoEditRight = QStringLiteral("您无修改数据的权限。请与管理员联系!");
    static inline const QString kNoDeleteRight = QStringLiteral("您没有删除数据的权限。请与管理员联系!");
    // The main menu's 收费管理.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QLineEdit *edtSearch;
    RecordSet *qyPatients;
    GridView *grdPatients;
    BillLinesView *pnlLines;
    QPushButton *btnAddBill;

    void searchPatients(const QString &text);
    // The bills of the patient current in the patient list.
    void patientChanged();
    // The rights are checked by each command with this window's own messages;
    // 修改 opens the bill's receipt, which needs the print right.
    void addClicked() override { addRecord(); }
    void editClicked() override { openBill(); }
    void deleteClicked() override;
    qint64 currentPatient() const;

protected:
    void prepare() override;
    void addRecord() override;
    void editRecord() override { openBill(); }
    void openRecord() override { openBill(); }

private:
    void openBill();
    void showLines();

    PatientListRows *m_rows;
};
