/*
 * Specialises NameCodeEdit for processing objects.
 */
#pragma once

#include "denture/NameCodeEdit.h"

// One processing object ("加工对象") and its spelling code.
class TfmJGDX_edit : public NameCodeEdit {
    Q_OBJECT
public:
    TfmJGDX_edit(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("加工对象");
    // Static, because the constructor passes both messages to the base, which is built before any
    // non-static member here exists.
    static inline const QString kNoName = QStringLiteral("您没有填写加工对象名称!");
    static inline const QString kDuplicate = QStringLiteral("您录入的加工对象名称已经存在!,请更名或加一个识别符号!");
};
