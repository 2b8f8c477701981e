/*
 * Binds the shared name-and-code editor to the Oral_Color table and confirms each save with a
 * message.
 */
#include "denture/TfmSeHaoEdit.h"

TfmSeHaoEdit::TfmSeHaoEdit(AppContext &ctx, QWidget *owner)
    : NameCodeEdit(ctx, owner, {QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("Color_Sp")},
                   QStringLiteral("色号名称"), {kNoName, kDuplicate})
{
    setWindowTitle(kTitle);
}

void TfmSeHaoEdit::afterSave()
{
    ctx().prompter.MsgWarn(kSaved);
}
