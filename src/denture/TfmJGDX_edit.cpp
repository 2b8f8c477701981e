/*
 * Supplies NameCodeEdit with the table, its name and code columns and the two messages, and leaves
 * the editing to that base.
 */
#include "denture/TfmJGDX_edit.h"

TfmJGDX_edit::TfmJGDX_edit(AppContext &ctx, QWidget *owner)
    : NameCodeEdit(ctx, owner,
                   {QStringLiteral("Oral_ProcessObject"), QStringLiteral("Process_ObjectName"), QStringLiteral("obj_sp")},
                   QStringLiteral("加工对象"), {kNoName, kDuplicate})
{
    setWindowTitle(kTitle);
}
