/*
 * Builds the lookup table from command caption to the function that opens the matching window, and
 * hands it out as one shared constant. The caption text is itself the key, so a menu item or
 * button finds its opener only when its text matches exactly. Most entries are static functions of
 * the windows; the rest are a modal wrapper, the update starter and two local functions that act
 * on the main window already open.
 */
#include "app/Commands.h"
#include "app/OnlineUpdate.h"
#include "app/TfmAbout.h"
#include "app/TfmMain.h"
#include "appointments/TfmDoctorDay.h"
#include "appointments/TfmRecallList.h"
#include "appointments/TfmYYTotal.h"
#include "appointments/TfmYYinfo.h"
#include "catalogues/TfmUnitInfo.h"
#include "catalogues/TfmYSinfo.h"
#include "charging/Tfm_JmsfNew.h"
#include "charging/Tfm_YFK.h"
#include "charging/Tfmhz_cwwlUniot.h"
#include "charging/TfmHzSf.h"
#include "charging/TfmJMB_Mx.h"
#include "charging/TfmQFSK.h"
#include "charging/TfmSF_Find.h"
#include "charging/TfmSfXmInfo.h"
#include "charging/TfmZCFind.h"
#include "denture/TfmJGDX.h"
#include "denture/TfmProcessSteps.h"
#include "denture/TfmSehao.h"
#include "denture/TfmYCJG_FIND.h"
#include "denture/TfmYCJGGL.h"
#include "denture/TfmYCJGInfo.h"
#include "maintenance/TfmDataBak.h"
#include "notation/TfmZySy.h"
#include "notation/TrmJB_typeNew.h"
#include "patients/TfmHz_Find.h"
#include "patients/TfmHz_info.h"
#include "patients/TfmHZ_infoEdit.h"
#include "revisits/TfmFuZheng.h"
#include "users/TfmAuthorUser.h"
#include "users/TfmPermissions.h"
#include "users/TfmProgram.h"
#include "users/TfmProToProGroup.h"
#include "users/TfmUpdatePass.h"
#include "users/TfmUserGroup.h"
#include "users/TfmUserMange.h"
#include "users/TfmUserToGroup.h"

namespace Commands {

namespace {

// Climbs from the owner to its top-level window and acts only when that is a TfmMain. With a null
// owner, or one sitting in another top-level window, the cast yields null and the command does
// nothing.
void showSettingsPanel(AppContext &, QWidget *owner)
{
    if (auto *main = qobject_cast<TfmMain *>(owner ? owner->window() : nullptr))
        main->showSettingsPanel();
}

// Finds the main window the same way as showSettingsPanel, so it also does nothing for a null or
// foreign owner.
void showNavigation(AppContext &, QWidget *owner)
{
    if (auto *main = qobject_cast<TfmMain *>(owner ? owner->window() : nullptr))
        main->showNavigation();
}

// Fills the table by value. A set() with a caption already present replaces the earlier opener, so
// each caption may stand here once, while several captions may share one opener.
CommandTable build()
{
    CommandTable t;
    // Command → window: main-menu captions exactly as in the menu, and the
    // navigation window's commands that no menu item has. One line per window.
    t.set(QStringLiteral("密码修改"), modal<TfmUpdatePass>());
    t.set(QStringLiteral("数据备份"), TfmDataBak::openWindow);
    t.set(QStringLiteral("医生信息"), TfmYSinfo::openWindow);
    t.set(QStringLiteral("收费项目"), TfmSfXmInfo::openWindow);
    t.set(QStringLiteral("添加预付款"), Tfm_YFK::openWindow);
    t.set(QStringLiteral("简明收费"), Tfm_JmsfNew::openWindow);
    t.set(QStringLiteral("明细项目收费"), TfmJMB_Mx::openWindow);
    t.set(QStringLiteral("收缴欠费"), TfmQFSK::openWindow);
    t.set(QStringLiteral("收费管理"), TfmHzSf::openWindow);
    t.set(QStringLiteral("收费信息查询"), TfmSF_Find::openWindow);
    // Same opener as the entry above: the two captions lead to one window, and both must stay for
    // both texts to be found.
    t.set(QStringLiteral("明细收费查询"), TfmSF_Find::openWindow); // navigation
    t.set(QStringLiteral("主表/明细表查询"), TfmZCFind::openWindow); // navigation
    t.set(QStringLiteral("单个患者收费查询"), Tfmhz_cwwlUniot::openWindow); // navigation
    t.set(QStringLiteral("企业单位信息设置"), TfmUnitInfo::openWindow);
    t.set(QStringLiteral("义齿加工厂信息"), TfmYCJGInfo::openWindow);
    t.set(QStringLiteral("加工对象"), TfmJGDX::openWindow);
    t.set(QStringLiteral("加工色号"), TfmSehao::openWindow);
    t.set(QStringLiteral("义齿加工管理"), TfmYCJGGL::openWindow);
    t.set(QStringLiteral("义齿加工查询"), TfmYCJG_FIND::openWindow);
    t.set(QStringLiteral("加工进度"), TfmProcessSteps::openWindow);
    // Uses openNew where the neighbouring entries use openWindow, as the revisit entry below does.
    t.set(QStringLiteral("新患者登记"), TfmHZ_infoEdit::openNew);
    t.set(QStringLiteral("患者信息查询"), TfmHz_Find::openWindow);
    t.set(QStringLiteral("全部患者信息"), TfmHz_info::openWindow);
    t.set(QStringLiteral("添加病历(复诊)"), TfmFuZheng::openNew); // the navigation's revisit entry
    t.set(QStringLiteral("登记预约"), TfmYYinfo::openWindow);
    t.set(QStringLiteral("预约统计"), TfmYYTotal::openWindow);
    t.set(QStringLiteral("复诊提醒"), TfmRecallList::openWindow);
    t.set(QStringLiteral("医生日程"), TfmDoctorDay::openWindow);
    t.set(QStringLiteral("用户管理"), TfmUserMange::openWindow);
    t.set(QStringLiteral("程序数据"), TfmProgram::openWindow);
    t.set(QStringLiteral("权限设置"), TfmAuthorUser::openWindow);
    t.set(QStringLiteral("专业术语管理"), TfmZySy::openWindow);
    t.set(QStringLiteral("选择性信息维护"), TrmJB_typeNew::openWindow); // navigation and the phrase panels' "添加/修改"
    t.set(QStringLiteral("关于我们"), modal<TfmAbout>());
    t.set(QStringLiteral("背景图标设置"), showSettingsPanel);
    t.set(QStringLiteral("打开导航"), showNavigation);
    t.set(QStringLiteral("用户组信息维护"), TfmUserGroup::openWindow);
    t.set(QStringLiteral("用户归组管理"), TfmUserToGroup::openWindow);
    t.set(QStringLiteral("程序模块归组管理"), TfmProToProGroup::openWindow);
    t.set(QStringLiteral("用户权限管理"), TfmPermissions::openWindow);
    t.set(QStringLiteral("在线升级"), OnlineUpdate::start);
    return t;
}

} // namespace

// The table is built on the first call and kept until the program ends, so callers may hold the
// reference. It is const: new commands go into build().
const CommandTable &standard()
{
    static const CommandTable table = build();
    return table;
}

} // namespace Commands
