/*
 * Declares the doctor form on top of TfmDataPicEdit, with public controls and three overrides for
 * opening and saving.
 */
#pragma once

#include "framework/DateBox.h"
#include "framework/TfmDataPicEdit.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// One doctor ("医生信息"): add, change or view, with the photograph.
class TfmYsinfo_Edit : public TfmDataPicEdit {
    Q_OBJECT
public:
    TfmYsinfo_Edit(AppContext &ctx, QWidget *owner);

    // The first two texts go to the name rule; afterSave shows the third.
    static inline const QString kNoName = QStringLiteral("您没有填写医生姓名!");
    static inline const QString kDuplicate = QStringLiteral("您录入的医生姓名已经存在!,请更名或加一个识别符号:如张强2");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");

    // None of these pointers has an initial value, so nothing may read them before the constructor
    // assigns them.
    QLineEdit *edtName;
    QComboBox *cbSex;
    QLineEdit *edtSp;
    DateBox *dtBirthday;
    QComboBox *cbTitle;
    QLineEdit *edtTel;
    QLineEdit *edtAddress;
    QLineEdit *edtZipCode;
    QLineEdit *edtSchool;
    QComboBox *cbQualifications;
    QPlainTextEdit *mmMemo;

protected:
    void afterSave() override;
    QWidget *firstField() const override;
    void afterOpen() override;
};
