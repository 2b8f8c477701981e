#pragma once

#include "framework/TfmBaseChildBrowse.h"

// What the laboratories make ("加工对象"): the list, and the picker of the
// processing orders.
class TfmJGDX : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmJGDX(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("加工对象");
    static inline const QString kNoRecord = QStringLiteral("目前还没有记录,请先添加记录!");

    static void openWindow(AppContext &ctx, QWidget *owner);
    // Opens on the object currentId; typing finds by spelling code. The chosen
    // row, nothing when closed without choosing.
    static std::optional<PickedRow> pickObject(AppContext &ctx, QWidget *owner, const QVariant &currentId = {});

};
