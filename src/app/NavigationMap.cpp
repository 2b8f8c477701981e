/*
 * Holds the navigation window's contents as two constant tables, one for the controls on the pages
 * and one for the charging popup, and decides whether the user may use a row. A row names its
 * permission check and its command separately, because the two often differ. The caller is
 * expected to ask allowed() first and then look up the command. The tables are built on first use
 * and live until the program ends, so references to them stay valid.
 */
#include "app/NavigationMap.h"
#include "access/Authority.h"
#include "common/AppContext.h"

namespace NavigationMap {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds a row from UTF-8 literals. The glyph must not be empty, since its first character is
// taken without a test. The two flags default to false, so a row states them just where it departs
// from that.
Entry entry(const char *page, const char *caption, const char *check, const char *command, Look look,
            const char *glyph, bool hidden = false, bool adminExempt = false)
{
    return Entry{s(page), s(caption), s(check), s(command), look, s(glyph).at(0), hidden, adminExempt};
}

} // namespace

const QStringList &pages()
{
    static const QStringList list{s("患者中心"), s("预约中心"), s("义齿加工"), s("收费管理"), s("系统管理")};
    return list;
}

const QList<Entry> &controls()
{
    using enum Look;
    // The columns are page, caption, check, command, look and glyph. The caption "预约统计" serves as
    // check and command too, but "预约中心" runs "登记预约". The charging popup has no command, because it
    // opens chargeMenu() instead.
    static const QList<Entry> list{
        entry("患者中心", "全部患者信息", "患者信息", "全部患者信息", Button, "患"),
        entry("患者中心", "患者查询", "患者信息查询", "患者信息查询", Button, "查"),
        entry("患者中心", "新患者登记", "患者信息", "新患者登记", Button, "新"),
        entry("患者中心", "添加病历(复诊)", "", "添加病历(复诊)", Button, "复"),
        entry("患者中心", "医生信息维护", "医生信息", "医生信息", Link, "医"),
        entry("患者中心", "专业术语信息", "选择性信息维护", "选择性信息维护", Link, "术"),

        entry("预约中心", "预约中心", "预约中心", "登记预约", Button, "约"),
        entry("预约中心", "预约统计", "预约统计", "预约统计", Button, "统"),
        entry("预约中心", "复诊提醒", "复诊提醒", "复诊提醒", Button, "访"),
        entry("预约中心", "医生日程", "医生日程", "医生日程", Button, "程"),
        entry("预约中心", "医生信息", "", "医生信息", Link, "医"),
        entry("预约中心", "患者信息", "患者信息", "全部患者信息", Link, "患"),

        entry("义齿加工", "外加工管理", "义齿加工管理", "义齿加工管理", Button, "齿"),
        entry("义齿加工", "外加工查询", "义齿加工查询", "义齿加工查询", Button, "查"),
        entry("义齿加工", "加工进度", "加工进度", "加工进度", Button, "进"),
        entry("义齿加工", "义齿加工厂信息", "义齿加工厂信息", "义齿加工厂信息", Link, "厂"),
        entry("义齿加工", "加工对象信息", "加工对象", "加工对象", Link, "对"),
        entry("义齿加工", "加工色号信息", "加工色号信息", "加工色号", Link, "色"),
        entry("义齿加工", "医生信息", "", "医生信息", Link, "医"),

        entry("收费管理", "收费管理", "", "", Popup, "费"),
        entry("收费管理", "明细收费查询", "收费信息查询", "收费信息查询", Button, "明"),
        entry("收费管理", "主表/明细表查询", "主明细方式收费查询", "主表/明细表查询", Button, "表"),
        entry("收费管理", "单个患者收费查询", "", "单个患者收费查询", Button, "单"),
        entry("收费管理", "医生信息维护", "医生信息", "医生信息", Link, "医"),
        entry("收费管理", "收费项目信息", "收费项目", "收费项目", Link, "项"),
        entry("收费管理", "患者信息", "患者信息", "全部患者信息", Link, "患"),

        entry("系统管理", "用户管理", "用户管理", "用户管理", IconButton, "用"),
        entry("系统管理", "企业信息设置", "企业单位信息设置", "企业单位信息设置", IconButton, "企"),
        entry("系统管理", "用户组信息维护", "用户组信息", "用户组信息维护", IconButton, "组"),
        entry("系统管理", "用户归组管理", "用户归群操作", "用户归组管理", IconButton, "归"),
        entry("系统管理", "程序模块管理", "程序数据", "程序数据", IconButton, "程", true),
        entry("系统管理", "程序模块归组管理", "程序归组信息", "程序模块归组管理", IconButton, "模", true),
        entry("系统管理", "用户权限管理", "权限管理", "用户权限管理", IconButton, "权", false, true),
        entry("系统管理", "基本分类管理", "选择性信息维护", "选择性信息维护", IconButton, "类"),
        entry("系统管理", "数据库备份还原", "数据备份", "数据备份", IconButton, "备"),
        entry("系统管理", "用户修改密码", "", "密码修改", IconButton, "密"),
        entry("系统管理", "关于我们/联系我们", "", "关于我们", IconButton, "关"),
    };
    return list;
}

const QList<Entry> &chargeMenu()
{
    using enum Look;
    static const QList<Entry> list{
        entry("收费管理", "添加预付款", "预付款处理", "添加预付款", Button, "预"),
        entry("收费管理", "简明收费", "简明收费", "简明收费", Button, "简"),
        entry("收费管理", "明细项目收费", "价目表明细收费", "明细项目收费", Button, "明"),
        entry("收费管理", "收缴欠费", "收缴欠费", "收缴欠费", Button, "欠"),
    };
    return list;
}

// The order of the tests matters: a row without a check passes before NamedCheck could be asked
// about an empty name.
bool allowed(AppContext &ctx, const Entry &entry)
{
    if (entry.check.isEmpty())
        return true;
    // Being administrator is not enough by itself; the row must also carry the flag. "用户权限管理"
    // does, so an administrator skips the check "权限管理" there but still goes through the one for
    // "用户管理".
    if (entry.adminExempt && ctx.login.isAdministrator())
        return true;
    return NamedCheck(ctx, entry.check);
}

} // namespace NavigationMap
