#pragma once

#include "framework/DateBox.h"
#include "framework/PictureBox.h"
#include "framework/TfmDataEdit.h"
#include "framework/WindowLinks.h"
#include "patients/PatientEditParts.h"
#include "patients/PatientRecord.h"
#include "patients/PickLists.h"
#include "patients/RecordNumbers.h"

#include <QHash>
#include <QLineEdit>
#include <memory>
#include <vector>

class AmountEdit;
class PatientPicturesPage;
class QLabel;
class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class PatientNotesPage;
class Report;

// The patient record ("患者信息"): registration and the patient's data on the
// first page, with the record number, the pick lists, the photo, the doctor,
// printing and the charging commands; the examination and treatment notes on
// the second page (PatientNotesPage), saved with the patient row.
//
// Opened with a mode parameter: "Add-Oral_Patient-none", "Edit-Oral_Patient-" + id
// or "Browse-Oral_Patient-" + id (see run()).
class TfmHZ_infoEdit : public TfmDataEdit {
    Q_OBJECT
public:
    TfmHZ_infoEdit(AppContext &ctx, QWidget *owner);
    ~TfmHZ_infoEdit() override;

    static inline const QString kTitle = QStringLiteral("患者信息");
    static inline const QString kAddMode = QStringLiteral("Add-Oral_Patient-none");

    static inline const QString kNoName = PatientRecord::kNoName;
    static inline const QString kDuplicate = PatientRecord::kDuplicate;
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");
    static inline const QString kSettingSaved = QStringLiteral("设置已经成功保存!");
    static inline const QString kAskRenumber = QStringLiteral("病历号已经是设置好了的,您确定要再次设置!");
    static inline const QString kAlreadyAppended = QStringLiteral("您目前已经是在病历号后加_123的形式了,操作取消");
    static inline const QString kSequenceOnly = QStringLiteral("目前病历号为顺序号不能在其后加_123的形式了,操作取消");
    static inline const QString kRenumbered = QStringLiteral("重设操作成功!");
    static inline const QString kRenumberCancelled = QStringLiteral("操作已取消,病历号保持原样。");
    static inline const QString kErrorPrefix = QStringLiteral("错误信息:");
    static inline const QString kPickEmpty = QStringLiteral("您没有在文本框里填定值!");
    static inline const QString kPickExists = QStringLiteral("您录入的文本已经存在!");
    static inline const QString kPickUnusable = QStringLiteral("条目中不能有等号(=),也不能以 ; # [ 开头!");
    static inline const QString kPickNoneChosen = QStringLiteral("您没有选中要删除的条目!");
    static inline const QString kPickAskDelete = QStringLiteral("您确认要删除选中的条目吗?");
    static inline const QString kPhotoFailed = QStringLiteral("图片载入失败,请保存后关闭该窗再重新进入该窗执行载入!");
    static inline const QString kNoClipboardPicture = QStringLiteral("剪贴板中没有图片!");
    static inline const QString kImeSaved = QStringLiteral("     设置成功!     ");
    static inline const QString kIniNotWritten = QStringLiteral("设置文件无法写入: ");

    // What a modal run changed: whether a patient was saved or deleted (lists
    // then read their rows again), and the patient saved last.
    struct RunResult {
        bool changed = false;
        qint64 savedId = -1;
        std::vector<qint64> touched; // patients saved or deleted, in that order
        bool renumbered = false;     // record numbers of many patients changed
    };
    static RunResult run(AppContext &ctx, QWidget *owner, const QString &modeParam);
    // The main menu's "新患者登记".
    static void openNew(AppContext &ctx, QWidget *owner);

    // Whether anything was saved or deleted since the window opened.
    bool changedData() const { return m_changedData; }
    qint64 savedId() const { return m_savedId; }
    const std::vector<qint64> &touchedIds() const { return m_touched; }
    bool renumbered() const { return m_renumbered; }

    PatientNotesPage *pgNotes; // the page "口腔检查/简要治疗": the two notes
    QTabWidget *pcInfo;
    QWidget *tsBase;     // "患者基本信息"
    QWidget *tsExam;     // "口腔检查/简要治疗"
    QWidget *tsPictures; // "图像信息采集"
    PatientPicturesPage *pgPictures;

    QLineEdit *edtBlh;
    QToolButton *btnBlhSet;
    QLineEdit *edtName;
    QLineEdit *edtSp;
    QComboBox *cbSex;
    QLineEdit *edtAge;
    QLineEdit *edtTel;
    QLineEdit *edtMobile;
    QLineEdit *edtAddress;
    QLineEdit *edtSource;
    QLineEdit *edtDoctor;
    QToolButton *btnDoctor;
    QLineEdit *edtMember;
    QLineEdit *edtMemberNo;
    QLineEdit *edtType;
    DateBox *dtFirst;
    DateBox *dtReturn;
    AmountEdit *edtRecallMonths; // 复诊间隔(月): months between check-ups
    QLabel *lblNextRecall;       // the next recall worked out from it
    QLineEdit *edtCulture;
    QLineEdit *edtProfessional;
    QLineEdit *edtCountry;
    DateBox *dtBirthday;
    QLineEdit *edtZip;
    QLineEdit *edtNation;
    QLineEdit *edtIdCard;
    QLineEdit *edtEmail;
    QPlainTextEdit *mmMemo;

    PatientPhotoBox *gbPhoto; // "相片处理"
    PictureBox *imgPhoto;
    QLineEdit *edtPhotoSize;
    QPushButton *btnLoadPhoto;
    QPushButton *btnClearPhoto;
    QPushButton *btnPastePhoto;

    QComboBox *cbIme;
    QPushButton *btnImeDefault;
    QPushButton *btnPrepay; // "预付充值"

    QToolButton *btnPrint;
    QToolButton *btnDesign; // "修改打印"
    QToolButton *btnCharge; // "收费"
    QMenu *pmCharge;
    QAction *nAdvance;      // "添加预付款"
    QAction *nSimpleCharge; // "简明收费"
    QAction *nItemCharge;   // "明细项目收费"
    QAction *nArrears;      // "欠费收缴"

    // Record-number settings panel "病历号设置".
    RecordNumberPanel *pnlBlh;
    QCheckBox *cbYear;
    QCheckBox *cbMonth;
    QCheckBox *cbDay;
    QCheckBox *cbSeparator;
    QLineEdit *edtSample;
    QRadioButton *rbSequence;
    QRadioButton *rbAppend;
    QPushButton *btnSaveSetting;
    QPushButton *btnRenumber;

    // Pick-list panel " 选择所需信息/添加修改信息".
    PickListPanel *pnlPick;
    QListWidget *lstPick;
    QLineEdit *edtPickText;
    QPushButton *btnPickAdd;
    QPushButton *btnPickDelete;

    // The pick-list section of a field ("Age", "Address" ...), and its button.
    QToolButton *pickButton(const QString &section) const { return m_pickButtons.value(section); }
    QString pickSection() const { return m_pickSection; }

    const RecordNumbers::Prefix &prefix() const;

    // The commands (buttons call these).
    void showNumberSettings();
    bool saveNumberSettings();
    bool renumberClicked();
    void showPickList(const QString &section);
    bool pickAddClicked();
    bool pickDeleteClicked();
    void pickChosen(const QString &entry);
    bool loadPhoto();
    bool clearPhoto();
    bool pastePhoto();
    bool pickDoctor();
    bool saveImeDefault();
    // The patient record filled from the current patient (nullptr and a message when it cannot be).
    std::unique_ptr<Report> patientReport();
    bool printClicked();
    bool designClicked();

protected:
    void prepare() override;
    void afterSave() override;
    void afterOpen() override;
    QWidget *firstField() const override { return edtName; }
    void showEvent(QShowEvent *event) override;

private:
    // Opens a charging window for the patient shown.
    void openCharging(WindowLinks::PatientCommand command);
    // The parts, one per page, panel and bar; the charging, notes and revisit
    // features extend the window here.
    void buildPages();
    QWidget *buildNotesPage();
    QGridLayout *buildFields();
    void buildPhoto();
    QHBoxLayout *buildImeRow();
    void buildCommandBar();
    // The pictures page and what it asks of the record: rights, and its picture
    // rows stored in one transaction with the patient row.
    QWidget *buildPicturesPage();
    bool savePatientWith(const std::function<void()> &writes);
    void buildChargeMenu();
    void buildNumberPanel();
    void buildPickPanel();
    void bindFields();
    void connectCommands();

    QWidget *withButton(QWidget *field, QToolButton *button);
    QToolButton *makePickButton(const QString &section, QLineEdit *field);
    void newPatientDefaults(RecordSet &rs);
    void updateCommands();
    void showDoctorName();
    void showNextRecall();
    QString doctorName(const QVariant &id);

    PickLists m_pickLists;
    QHash<QString, QToolButton *> m_pickButtons;
    QHash<QString, QLineEdit *> m_pickFields;
    QString m_pickSection;
    bool m_changedData = false;
    qint64 m_savedId = -1;
    std::vector<qint64> m_touched;
    bool m_renumbered = false;
    bool m_shownOnce = false;
};
