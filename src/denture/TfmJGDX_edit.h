#pragma once

#include "framework/TfmDataEdit.h"

class QLineEdit;

// One processing object ("加工对象") and its spelling code.
class TfmJGDX_edit : public TfmDataEdit {
    Q_OBJECT
public:
    TfmJGDX_edit(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("加工对象");
    static inline const QString kNoName = QStringLiteral("您没有填写加工对象名称!");
    static inline const QString kDuplicate = QStringLiteral("您录入的加工对象名称已经存在!,请更名或加一个识别符号!");

    QLineEdit *edtName;
    QLineEdit *edtSp;

protected:
    bool checkBeforePost() override;
    QWidget *firstField() const override;
    void afterOpen() override;

private:
    void proposeCode();
};
