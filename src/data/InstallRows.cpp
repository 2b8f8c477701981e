/*
 * Supplies the program list and writes the first rows of a database. fill() serves a new database
 * and opens its own transaction, while addMissingPrograms() tops up an existing one; both take
 * their entries from programs() and store them through insertProgram(), so the two paths write the
 * same kind of row.
 */
#include "data/InstallRows.h"
#include "data/Database.h"

namespace InstallRows {

// The name is the key here, since window classes repeat: TfmHz_info stands under both 患者信息 and
// 全部患者信息. Renaming an entry makes addMissingPrograms() insert a second row beside the stored one.
const QList<QPair<QString, QString>> &programs()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the run.
    static const QList<QPair<QString, QString>> list = [] {
        const char *rows[][2] = {
            {"患者收费", "TfmHzSf"},           {"患者信息查询", "TfmHz_Find"},
            {"患者信息", "TfmHz_info"},         {"患者复诊病历", "TfmFuZheng"},
            {"加工对象", "TfmJGDX"},            {"加工色号信息", "TfmSehao"},
            {"程序数据", "TfmProgram"},         {"收费信息查询", "TfmSF_Find"},
            {"收费项目", "TfmSfXmInfo"},        {"企业单位信息设置", "TfmUnitInfo"},
            {"用户管理", "TfmUserMange"},       {"义齿加工管理", "TfmYCJGGL"},
            {"义齿加工厂信息", "TfmYCJGInfo"},  {"义齿加工查询", "TfmYCJG_FIND"},
            {"医生信息", "TfmYSinfo"},          {"预约统计", "TfmYYTotal"},
            {"预约中心", "TfmYYinfo"},          {"主明细方式收费查询", "TfmZCFind"},
            {"预付款处理", "Tfm_YFK"},          {"简明收费", "Tfm_JmsfNew"},
            {"价目表明细收费", "TfmJMB_Mx"},    {"收缴欠费", "TfmQFSK"},
            {"用户组信息", "TfmUserGroup"},     {"程序组信息", "TfmProGroup"},
            {"用户归群操作", "TfmUserToGroup"}, {"程序归组信息", "TfmProToProGroup"},
            {"权限管理", "TfmPermissions"},     {"全部患者信息", "TfmHz_info"},
            {"专业术语管理", "TfmZySy"},        {"收费管理", "TfmHzSf"},
            {"登记预约", "TfmYYinfo"},          {"加工色号", "TfmSehao"},
            {"权限设置", "TfmAuthorUser"},      {"数据备份", "TfmDataBak"},
            {"选择性信息维护", "TrmJB_typeNew"}, {"复诊提醒", "TfmRecallList"},
            {"医生日程", "TfmDoctorDay"},
            {"加工进度", "TfmProcessSteps"},
        };
        QList<QPair<QString, QString>> out;
        for (const auto &r : rows)
            out.append({QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
        return out;
    }();
    return list;
}

namespace {

void insertProgram(Database &db, const QPair<QString, QString> &p)
{
    // CREATEDATE and CREATETIME are not passed here; the schema gives both columns a default.
    db.insertRow(QStringLiteral("PROGRAM"), {{QStringLiteral("PROGRAM_NAME"), p.first},
                                             {QStringLiteral("PROGRAM_FORMNAME"), p.second},
                                             {QStringLiteral("pro_uid"), 0},
                                             {QStringLiteral("COMPANYID"), 1},
                                             {QStringLiteral("CREATEMAN"), kAdministrator},
                                             {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
}

} // namespace

void addMissingPrograms(Database &db)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM")).toInt() == 0)
        return;
    // Each name is looked up just before its insert, so running this again adds nothing.
    for (const auto &p : programs())
        if (db.scalar(QStringLiteral("SELECT count(*) FROM PROGRAM WHERE PROGRAM_NAME = ?"), {p.first}).toInt() == 0)
            insertProgram(db, p);
}

// Inserts without looking for existing rows. The indexes on user and program names are not unique,
// so a second call would not be stopped by them and would duplicate the administrator and the
// programs.
void fill(Database &db, const QString &adminPasswordHash)
{
    Database::Transaction tx(db);
    const QString ten(10, u' ');
    db.insertRow(QStringLiteral("COMPANY"), {{QStringLiteral("COMPANY_NAME"), kPlaceholderCompany},
                                             {QStringLiteral("COMPANYID"), 0},
                                             {QStringLiteral("CREATEMAN"), kAdministrator},
                                             {QStringLiteral("MODIFYMAN"), ten}});
    // The hash is stored exactly as passed. Nothing here hashes it, so the caller must do that
    // first, and the result has to fit the 128 characters of SPASSWORD.
    db.insertRow(QStringLiteral("USER_INFO"), {{QStringLiteral("USERNAME"), kAdministrator},
                                               {QStringLiteral("SPASSWORD"), adminPasswordHash},
                                               {QStringLiteral("sp"), QStringLiteral("GLY")},
                                               {QStringLiteral("COMPANYID"), 1},
                                               {QStringLiteral("CREATEMAN"), kAdministrator},
                                               {QStringLiteral("MODIFYMAN"), ten}});
    for (const auto &p : programs())
        insertProgram(db, p);
    // Reached after the last program row, so the company, the user and the programs are committed
    // together.
    tx.commit();
}

} // namespace InstallRows
