/*
 * Shows the patient list with commands to add, edit and charge, and also lets other windows pick a
 * patient from it. The charging commands appear in both the edit menu and the charge button's
 * menu; each pair leads to openCharging, which hands the current patient's id to WindowLinks to
 * open the right window.
 */
#include "patients/TfmHz_info.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>

TfmHz_info::TfmHz_info(AppContext &ctx, QWidget *owner) : PatientBrowseBase(ctx, owner)
{
    setWindowTitle(kTitle);
    // The placeholders are filled by number, not by where they stand: %3, the doctor, comes before
    // %1 and %2. The text is then split at single spaces, so a doubled space would yield an empty
    // column name.
    QList<GridColumn> columns = patientColumns(
        QStringLiteral("hz_blh hz_Name hz_sex hz_age hz_birthday hz_Tel hz_Moblie %3 hz_Address hz_Source "
                       "hz_Return_visit hz_Member hz_Member_Number hz_Memo hz_firstDate hz_Culture hz_Professional "
                       "hz_Email hz_ID hz_type hz_ZipCode hz_Nation %1 %2")
            .arg(PatientListRows::kInspection, PatientListRows::kTreatment, PatientListRows::kDoctor).split(u' '));
    columns.first().count();
    setColumns(columns);

    // The charging windows come with the charging features; their commands show what will be there.
    ppMEdit->addSeparator();
    nPrepay = ppMEdit->addAction(QStringLiteral("预付充值"));
    nPrepay->setObjectName(QStringLiteral("nPrepay"));
    nPrepay->setVisible(false);
    nSimpleCharge = ppMEdit->addAction(QStringLiteral("简明收费"));
    nSimpleCharge->setObjectName(QStringLiteral("nSimpleCharge"));
    nItemCharge = ppMEdit->addAction(QStringLiteral("明细项目收费"));
    nItemCharge->setObjectName(QStringLiteral("nItemCharge"));

    pmCharge = new QMenu(this);
    pmCharge->setObjectName(QStringLiteral("pmCharge"));
    nAdvance = pmCharge->addAction(QStringLiteral("添加预付款"));
    nAdvance->setObjectName(QStringLiteral("nAdvance"));
    nAdvance->setVisible(false);
    nSimpleCharge2 = pmCharge->addAction(QStringLiteral("简明收费"));
    nSimpleCharge2->setObjectName(QStringLiteral("nSimpleCharge2"));
    nItemCharge2 = pmCharge->addAction(QStringLiteral("明细项目收费"));
    nItemCharge2->setObjectName(QStringLiteral("nItemCharge2"));
    // The two menus hold separate actions, so each command is connected once per menu. The advance
    // payment actions are connected as well although they start hidden.
    for (QAction *a : {nPrepay, nAdvance})
        connect(a, &QAction::triggered, this, [this] { openCharging(WindowLinks::PatientCommand::Advance); });
    for (QAction *a : {nSimpleCharge, nSimpleCharge2})
        connect(a, &QAction::triggered, this, [this] { openCharging(WindowLinks::PatientCommand::SimpleCharge); });
    for (QAction *a : {nItemCharge, nItemCharge2})
        connect(a, &QAction::triggered, this, [this] { openCharging(WindowLinks::PatientCommand::ItemCharge); });

    btnAddPatient = addBottomButton(QStringLiteral("添加患者"), QStringLiteral("btnAddPatient"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
    // popup returns at once and leaves the menu open at the mouse pointer; the chosen action
    // arrives later through its triggered signal.
    btnChargeMenu = addBottomButton(QStringLiteral("收费管理"), QStringLiteral("btnChargeMenu"),
                                    [this] { pmCharge->popup(QCursor::pos()); });
}

// A negative id means there is no current patient, as in an empty list; the user is then warned
// and no charging window opens.
void TfmHz_info::openCharging(WindowLinks::PatientCommand command)
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    WindowLinks::get().openForPatient(command, ctx(), this, id);
}

void TfmHz_info::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmHz_info>(ctx, owner);
}

std::optional<PickedRow> TfmHz_info::pickPatient(AppContext &ctx, QWidget *owner, const QString &pickParam)
{
    return pick<TfmHz_info>(ctx, owner, pickParam);
}

// Typed text is matched against names and spelling codes only, so digits of a telephone or record
// number are not looked up in those columns here.
void TfmHz_info::searchTyped(const QString &text)
{
    searchPatients(text, PatientSearchIndex::Name | PatientSearchIndex::Initials);
}
