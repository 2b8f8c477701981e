#pragma once

#include "patients/PatientBrowseBase.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The patient search ("患者信息查询"): four boxes (spelling code, name,
// telephone, record number) that search as the user types, the two-condition
// find, and simple statistics by grouping the list by one column.
class TfmHz_Find : public PatientBrowseBase {
    Q_OBJECT
public:
    TfmHz_Find(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("患者信息查询");

    // The main menu's "患者信息查询": the window, modally.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QTabWidget *pcFind;
    // "常规查询"
    QLineEdit *edtSp;
    QLineEdit *edtName;
    QLineEdit *edtTel;
    QLineEdit *edtBlh;
    QCheckBox *cbInstant;
    QPushButton *btnQuery;
    QPushButton *btnAdvanced;
    QPushButton *btnShowAllPatients;
    // "高级统计"
    QPushButton *btnByFirstDate;
    QPushButton *btnByCulture;
    QPushButton *btnByProfession;
    QPushButton *btnByDoctor;
    QPushButton *btnByReturnVisit;
    QPushButton *btnByType;
    QPushButton *btnBySource;
    QCheckBox *cbExpand;
    QCheckBox *cbDateRange;
    QDateEdit *dtFrom;
    QDateEdit *dtTo;

    // The commands (buttons call these).
    // "查询 &A": the last box filled, in the order 首拼, 姓名, 电话 (mobile numbers
    // only), 病历号; every patient when all four are empty.
    void queryClicked();
    void advancedClicked();
    void showAllPatientsClicked();
    // Groups the list by one of its columns, every group open.
    void groupByColumn(const QString &field);
    bool dateRangeTicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void boxChanged(QLineEdit *box);
    PatientSearchIndex::Fields fieldsOf(const QLineEdit *box) const;
    void tabChanged(int index);

    QList<QLineEdit *> m_boxes;
};
