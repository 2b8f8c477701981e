#include "app/Commands.h"
#include "charging/TfmSfXmInfo.h"
#include "denture/TfmJGDX.h"
#include "denture/TfmSehao.h"
#include "denture/TfmYCJGInfo.h"
#include "maintenance/TfmDataBak.h"
#include "maintenance/TfmUnitInfo.h"
#include "maintenance/TfmYSinfo.h"
#include "patients/TfmHZ_infoEdit.h"
#include "patients/TfmHz_Find.h"
#include "patients/TfmHz_info.h"
#include "patients/TfmZySy.h"
#include "patients/TrmJB_typeNew.h"
#include "app/TfmAbout.h"
#include "app/TfmMain.h"
#include "users/TfmUpdatePass.h"

namespace Commands {

namespace {

void showSettingsPanel(AppContext &, QWidget *owner)
{
    if (auto *main = qobject_cast<TfmMain *>(owner ? owner->window() : nullptr))
        main->showSettingsPanel();
}

CommandTable build()
{
    CommandTable t;
    // Main-menu caption → window. One line per window; captions exactly as in the menu.
    t.set(QStringLiteral("密码修改"), modal<TfmUpdatePass>());
    t.set(QStringLiteral("数据备份"), modal<TfmDataBak>());
    t.set(QStringLiteral("医生信息"), TfmYSinfo::openWindow);
    t.set(QStringLiteral("收费项目"), TfmSfXmInfo::openWindow);
    t.set(QStringLiteral("企业单位信息设置"), TfmUnitInfo::openWindow);
    t.set(QStringLiteral("义齿加工厂信息"), TfmYCJGInfo::openWindow);
    t.set(QStringLiteral("加工对象"), TfmJGDX::openWindow);
    t.set(QStringLiteral("加工色号"), TfmSehao::openWindow);
    t.set(QStringLiteral("新患者登记"), TfmHZ_infoEdit::openNew);
    t.set(QStringLiteral("患者信息查询"), TfmHz_Find::openWindow);
    t.set(QStringLiteral("全部患者信息"), TfmHz_info::openWindow);
    t.set(QStringLiteral("专业术语管理"), TfmZySy::openWindow);
    t.set(QStringLiteral("选择性信息维护"), TrmJB_typeNew::openWindow); // navigation and the phrase panels' "添加/修改"
    t.set(QStringLiteral("关于我们"), modal<TfmAbout>());
    t.set(QStringLiteral("背景图标设置"), showSettingsPanel);
    return t;
}

} // namespace

const CommandTable &standard()
{
    static const CommandTable table = build();
    return table;
}

} // namespace Commands
