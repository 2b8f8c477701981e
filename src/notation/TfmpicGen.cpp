/*
 * Binds the shared tooth picker to permanent teeth and titles it.
 */
#include "notation/TfmpicGen.h"

TfmpicGen::TfmpicGen(AppContext &ctx, QWidget *owner)
    : ToothSymbolWindow(ctx, owner, ToothSymbols::Dentition::Permanent)
{
    setWindowTitle(kTitle);
}
