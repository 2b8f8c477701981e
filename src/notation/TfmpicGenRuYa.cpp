/*
 * Binds the shared tooth picker to deciduous teeth and titles it.
 */
#include "notation/TfmpicGenRuYa.h"

TfmpicGenRuYa::TfmpicGenRuYa(AppContext &ctx, QWidget *owner)
    : ToothSymbolWindow(ctx, owner, ToothSymbols::Dentition::Deciduous)
{
    setWindowTitle(kTitle);
}
