/*
 * Declares the shade editor: NameCodeEdit does the editing, while this class supplies the window
 * title, the two refusal messages and the notice shown after a save.
 */
#pragma once

#include "denture/NameCodeEdit.h"

// One shade ("加工色号信息") and its spelling code.
class TfmSeHaoEdit : public NameCodeEdit {
    Q_OBJECT
public:
    TfmSeHaoEdit(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("加工色号信息");
    static inline const QString kNoName = QStringLiteral("您没有填写色号名称!");
    static inline const QString kDuplicate = QStringLiteral("您录入的色号名称已经存在!,请更名或加一个识别符号!");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");

protected:
    void afterSave() override;
};
