#pragma once

#include "framework/TfmDataEdit.h"

class QLineEdit;

// One dental laboratory ("义齿加工厂信息"): name and contact data. Its spelling
// code has no field: it follows the name, for the picker's type-to-find.
class TfmYCjg_Edit : public TfmDataEdit {
    Q_OBJECT
public:
    TfmYCjg_Edit(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("义齿加工厂信息");
    static inline const QString kNoName = QStringLiteral("您没有填写加工厂名称!");
    static inline const QString kDuplicate = QStringLiteral("您录入的加工厂名称已经存在!,请更名或加一个识别符号!");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");

    QLineEdit *edtName;
    QLineEdit *edtAddress;
    QLineEdit *edtZipCode;
    QLineEdit *edtTel;
    QLineEdit *edtMobile;
    QLineEdit *edtWeb;
    QLineEdit *edtEmail;
    QLineEdit *edtContact;

protected:
    void afterSave() override;
    QWidget *firstField() const override;
    void afterOpen() override;
};
