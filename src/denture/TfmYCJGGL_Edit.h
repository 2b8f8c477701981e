#pragma once

#include "framework/TfmBaseChildBrowse.h"
#include "framework/TfmDataEdit.h"
#include "patients/PatientPickPanel.h"

#include <QHash>
#include <optional>

class AmountEdit;
class DateBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class TermPickPanel;

// One denture processing order ("义齿加工管理"): patient, laboratory, what is
// made and in which shade, pieces and prices, dates, the doctor and the person
// who collects the work, notes, and the tooth-position chart (rich text with
// tooth symbols and terms).
class TfmYCJGGL_Edit : public TfmDataEdit {
    Q_OBJECT
public:
    TfmYCJGGL_Edit(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("义齿加工管理");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");
    static inline const QString kSymbolPasteFailed = QStringLiteral("错误信息:光标可能不在编辑区域,");
    static inline const QString kTermInserted = QStringLiteral("本术语已经成功插入!");
    static inline const QString kTermPasteFailed = QStringLiteral("错误信息:光标可能不在编辑区域!");

    // A field whose value is the ID of a row elsewhere, chosen with its button;
    // the name stands beside it.
    struct PickField {
        QString field;
        QLineEdit *edit = nullptr;    // the ID
        QLabel *name = nullptr;       // the name looked up
        QToolButton *button = nullptr;
    };
    PickField fPatient, fUnit, fTakeMan, fDoctor, fObject, fColor;

    AmountEdit *edtDays;
    AmountEdit *edtCount;
    AmountEdit *edtPrice;
    AmountEdit *edtPatientPrice;
    DateBox *dtDate;
    DateBox *dtFinish;
    QLabel *lblDue;           // the due date and whether it is overdue
    QPlainTextEdit *mmMemo;
    QTextEdit *reChart;        // "牙位图"
    QPushButton *btnSymbol;    // "插入牙位图"
    QPushButton *btnTerm;      // "插入专业术语"
    PatientPickPanel *pnlPatient;
    TermPickPanel *pnlTerms;

    // The buttons of the pick fields (tests call them with a picker scripted).
    void pickLaboratory();
    void pickObject();
    void pickShade();
    void pickDoctor();
    void pickTakeMan();
    void showPatients();
    // "插入牙位图" and "插入专业术语", and the term panel's double-click.
    void insertSymbol();
    void showTerms();
    void insertTerm(const QString &term);

protected:
    QWidget *firstField() const override;
    void afterOpen() override;
    void afterSave() override;

private:
    // The parts of the window, one step each.
    void buildFields();
    void buildChart();
    void connectCommands();
    PickField makePickField(int row, int column, const QString &caption, const QString &field, const QString &nameField,
                            const char *name);
    // Writes a picked row's ID into the field; nothing when the picker was closed without choosing.
    void takePicked(PickField &f, const std::optional<PickedRow> &row, const QString &nameColumn);
    void showPickFields();
    void showChart();
    void chartEdited();
    void updateDue();
    void updateEditable();
    bool chartEditable() const;

    QHash<QString, QPair<qint64, QString>> m_picked; // field -> last picked ID and its name
    QHash<QString, QString> m_nameFields;            // field -> its looked-up name field
    bool m_loadingChart = false;
};
