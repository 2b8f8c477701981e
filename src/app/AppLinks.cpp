/*
 * Forwards calls made through the WindowLinks interface to the static functions of the concrete
 * windows, handing on context, owner and arguments unchanged. A patient command is chosen by a
 * switch, while picks return the window's own optional result.
 */
#include "app/AppLinks.h"

#include "catalogues/TfmYSinfo.h"
#include "charging/Tfm_JmsfNew.h"
#include "charging/Tfm_YFK.h"
#include "charging/TfmJMB_Mx.h"
#include "charging/TfmQFSK.h"
#include "patients/TfmHz_info.h"
#include "revisits/TfmFuZheng.h"

void AppLinks::openForPatient(PatientCommand command, AppContext &ctx, QWidget *owner, qint64 patientId)
{
    switch (command) {
    case PatientCommand::Advance: Tfm_YFK::openForPatient(ctx, owner, patientId); return;
    case PatientCommand::SimpleCharge: Tfm_JmsfNew::openForPatient(ctx, owner, patientId); return;
    case PatientCommand::ItemCharge: TfmJMB_Mx::openForPatient(ctx, owner, patientId); return;
    case PatientCommand::Arrears: TfmQFSK::openForPatient(ctx, owner, patientId); return;
    case PatientCommand::Revisits: TfmFuZheng::openForPatient(ctx, owner, patientId); return;
    }
}

std::optional<PickedRow> AppLinks::pickPatient(AppContext &ctx, QWidget *owner, const QString &pickParam)
{
    return TfmHz_info::pickPatient(ctx, owner, pickParam);
}

std::optional<PickedRow> AppLinks::pickDoctor(AppContext &ctx, QWidget *owner, const QString &pickParam)
{
    return TfmYSinfo::pickDoctor(ctx, owner, pickParam);
}

// The static object lives until the program ends, so the pointer given to WindowLinks outlasts
// this call; calling again passes the same address.
void AppLinks::installOnce()
{
    static AppLinks links;
    WindowLinks::install(&links);
}
