#pragma once

#include "framework/TfmBaseChildBrowse.h"
#include "patients/PatientListRows.h"

class QAction;

// What the patient list and the patient search share: every patient read once
// and narrowed in memory by the search index, the patient record editor for
// 增加, 修改 and a double-click, the list read again after the editor saved, and
// the revisit command of the edit menu.
class PatientBrowseBase : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    PatientBrowseBase(AppContext &ctx, QWidget *owner);

    static inline const QString kTable = QStringLiteral("Oral_Patient");
    static inline const QString kNoRecord = QStringLiteral("目前没有记录,请添加新记录!");

    PatientListRows *rows;
    QAction *nFuZhen; // "查看添加复诊"

    // The patient grid's columns for these fields, in this order; caption, width
    // and format of every patient column are declared once, here.
    static QList<GridColumn> patientColumns(const QStringList &fields);

    // Narrows the list to the patients whose fields contain text; a store error
    // is shown with the find error. False when the list could not be narrowed.
    bool searchPatients(const QString &text, PatientSearchIndex::Fields fields);
    // Reads the patients again and repeats the search in force (刷新).
    bool refreshPatients();
    void refreshClicked() override { refreshPatients(); }
    // "查看添加复诊": the current patient's revisit records.
    void openRevisits();

protected:
    void addRecord() override;
    void editRecord() override;
    void openRecord() override;
    void ShowAll() override;
    void prepare() override;
    // Runs the editor; the list follows what it saved.
    void runEditor(const QString &mode);
};
