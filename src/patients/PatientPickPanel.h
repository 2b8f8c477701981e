#pragma once

#include "common/FloatingPanel.h"
#include "patients/PatientSearchIndex.h"

#include <QString>

struct AppContext;
class GridView;
class PatientListRows;
class QLineEdit;
class RecordSet;

// The panel " 选择患者" where a window picks a patient (the bills, the arrears,
// the processing orders): patients found by name or initials as the search text
// changes (through the patient search index), with a count footer. A click says
// which patient was clicked; a double-click chooses the row and closes the panel.
// A window may show other columns of the patient list's rows on grid, and add
// its own buttons to body().
class PatientPickPanel : public FloatingPanel {
    Q_OBJECT
public:
    PatientPickPanel(AppContext &ctx, QWidget *parent, const QString &nameCaption = QStringLiteral("患者姓名"),
                     const QString &mobileCaption = QStringLiteral("电话"));
    // Shows the panel with the focus in the search box.
    void open();
    // Closing the panel chooses the current row too (the charging windows).
    void setCloseChooses(bool on) { m_closeChooses = on; }
    // What the search text is looked for in; name and initials unless set.
    void setSearchFields(PatientSearchIndex::Fields fields) { m_fields = fields; }

    QLineEdit *edtSearch;
    GridView *grid;
    RecordSet *patients;

signals:
    void clicked(qint64 patientId);
    void chosen(qint64 patientId);

private:
    void search(const QString &text);
    PatientListRows *m_rows;
    bool m_closeChooses = false;
    PatientSearchIndex::Fields m_fields = PatientSearchIndex::Name | PatientSearchIndex::Initials;
};
