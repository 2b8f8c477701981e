#pragma once

#include "patients/Recalls.h"
#include "framework/TfmBaseChildBrowse.h"

class FloatingPanel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The recall list ("复诊提醒"): patients due back (or overdue) within a range
// of days, of one doctor or all, with their telephone numbers and the last
// call made for them; for the day's calls it prints and exports as every list
// does. A call's outcome is kept ("记录回访"), and "登记预约" books the patient.
class TfmRecallList : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmRecallList(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("复诊提醒");
    static inline const QString kNoPatient = QStringLiteral("请先选择患者!");

    static void openWindow(AppContext &ctx, QWidget *owner);

    QDateEdit *dtFrom;
    QDateEdit *dtTo;
    QCheckBox *cbOverdue; // "含已超期"
    QComboBox *cbDoctor;  // "全部医生" or one doctor
    QPushButton *btnQuery;
    FloatingPanel *pnlCall;
    QComboBox *cbResult;
    QLineEdit *edtMemo;
    QPushButton *btnCallOk;

    // The commands (buttons call these).
    void query();
    void openCallPanel();
    bool saveCall();
    void bookCurrent();
    // The due day of a row shown.
    QDate dueOf(int row) const;

protected:
    void prepare() override;
    void ShowAll() override { query(); }
};
