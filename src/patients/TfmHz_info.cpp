#include "patients/TfmHz_info.h"
#include "charging/TfmJMB_Mx.h"
#include "charging/Tfm_JmsfNew.h"
#include "charging/Tfm_YFK.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>

TfmHz_info::TfmHz_info(AppContext &ctx, QWidget *owner) : PatientBrowseBase(ctx, owner)
{
    setWindowTitle(kTitle);
    const QString day = QStringLiteral("yyyy-MM-dd");
    setColumns({
        GridColumn(QStringLiteral("hz_blh"), QStringLiteral("病历号")).count(),
        GridColumn(QStringLiteral("hz_Name"), QStringLiteral("姓名")),
        GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")).wide(44),
        GridColumn(QStringLiteral("hz_age"), QStringLiteral("年龄")).wide(60),
        GridColumn(QStringLiteral("hz_birthday"), QStringLiteral("生日")).fmt(day),
        GridColumn(QStringLiteral("hz_Tel"), QStringLiteral("电话")).wide(110),
        GridColumn(QStringLiteral("hz_Moblie"), QStringLiteral("手机")).wide(110),
        GridColumn(QStringLiteral("hz_Medical"), QStringLiteral("医生")).wide(50),
        GridColumn(QStringLiteral("hz_Address"), QStringLiteral("地址")),
        GridColumn(QStringLiteral("hz_Source"), QStringLiteral("患者来源")),
        GridColumn(QStringLiteral("hz_Return_visit"), QStringLiteral("下次回访时间")).fmt(day),
        GridColumn(QStringLiteral("hz_Member"), QStringLiteral("会员等级")),
        GridColumn(QStringLiteral("hz_Member_Number"), QStringLiteral("会员卡号")),
        GridColumn(QStringLiteral("hz_Memo"), QStringLiteral("备注")),
        GridColumn(QStringLiteral("hz_firstDate"), QStringLiteral("初诊时间")).fmt(day),
        GridColumn(QStringLiteral("hz_Culture"), QStringLiteral("学历")),
        GridColumn(QStringLiteral("hz_Professional"), QStringLiteral("职业")),
        GridColumn(QStringLiteral("hz_Email"), QStringLiteral("邮件")),
        GridColumn(QStringLiteral("hz_ID"), QStringLiteral("身份证")),
        GridColumn(QStringLiteral("hz_type"), QStringLiteral("患者分类")),
        GridColumn(QStringLiteral("hz_ZipCode"), QStringLiteral("邮编")),
        GridColumn(QStringLiteral("hz_Nation"), QStringLiteral("民族")),
        GridColumn(PatientListRows::kInspection, QStringLiteral("口腔检查")),
        GridColumn(PatientListRows::kTreatment, QStringLiteral("简要治疗过程")),
    });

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
    for (QAction *a : {nPrepay, nAdvance})
        connect(a, &QAction::triggered, this, [this] { openCharging(Tfm_YFK::openForPatient); });
    for (QAction *a : {nSimpleCharge, nSimpleCharge2})
        connect(a, &QAction::triggered, this, [this] { openCharging(Tfm_JmsfNew::openForPatient); });
    for (QAction *a : {nItemCharge, nItemCharge2})
        connect(a, &QAction::triggered, this, [this] { openCharging(TfmJMB_Mx::openForPatient); });

    btnAddPatient = addBottomButton(QStringLiteral("添加患者"), QStringLiteral("btnAddPatient"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
    btnChargeMenu = addBottomButton(QStringLiteral("收费管理"), QStringLiteral("btnChargeMenu"),
                                    [this] { pmCharge->popup(QCursor::pos()); });
}

void TfmHz_info::openCharging(void (*open)(AppContext &, QWidget *, qint64))
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0) {
        ctx().prompter.MsgWarn(kNoRecord);
        return;
    }
    open(ctx(), this, id);
}

void TfmHz_info::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmHz_info>(ctx, owner);
}

std::optional<PickedRow> TfmHz_info::pickPatient(AppContext &ctx, QWidget *owner, const QString &pickParam)
{
    return pick<TfmHz_info>(ctx, owner, pickParam);
}

void TfmHz_info::searchTyped(const QString &text)
{
    searchPatients(text, PatientSearchIndex::Name | PatientSearchIndex::Initials);
}
