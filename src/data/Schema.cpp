/*
 * Holds the database layout as data and turns it into DDL for either engine. buildTables() and
 * buildIndexes() describe tables, columns and indexes, and small helpers render them, while the
 * triggers for the change log and the recall dates are written out by hand per engine. Control
 * enters at ensure(), which reads the stored version and then creates the store, upgrades it in
 * ascending steps or refuses a newer one. The since numbers tie the description to the upgrade:
 * creation ignores them, and the version 4 step picks what is marked 4.
 */
#include "data/Schema.h"
#include "data/Database.h"
#include "data/InstallRows.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using T = ColumnType;

// Appends the audit columns behind the table's own. The names must stay the same as in
// Schema::auditColumns(), which lists them separately.
std::vector<ColumnDef> withAudit(std::vector<ColumnDef> cols)
{
    cols.push_back({QStringLiteral("COMPANYID"), T::Integer, 0, {}});
    cols.push_back({QStringLiteral("CREATEMAN"), T::Text, 20, QStringLiteral("建立人")});
    cols.push_back({QStringLiteral("CREATEDATE"), T::DateTime, 0, QStringLiteral("建立日期")});
    cols.push_back({QStringLiteral("CREATETIME"), T::DateTime, 0, QStringLiteral("建立时间")});
    cols.push_back({QStringLiteral("MODIFYMAN"), T::Text, 20, QStringLiteral("修改人")});
    cols.push_back({QStringLiteral("MODIFYDATE"), T::DateTime, 0, QStringLiteral("修改日期")});
    cols.push_back({QStringLiteral("MODIFYTIME"), T::DateTime, 0, QStringLiteral("修改时间")});
    return cols;
}

// Sets the audit columns and the flag together, so the two cannot disagree; plain() leaves out
// both.
TableDef audited(const char *name, std::vector<ColumnDef> cols)
{
    return TableDef{QString::fromUtf8(name), withAudit(std::move(cols)), true};
}

TableDef plain(const char *name, std::vector<ColumnDef> cols)
{
    return TableDef{QString::fromUtf8(name), std::move(cols), false};
}

// The size matters for Text alone, where columnSql() makes it the VARCHAR length. A Text column
// therefore needs a size above 0; for the other types 0 is just a filler.
ColumnDef c(const char *name, T type, int size = 0, const char *caption = "")
{
    return ColumnDef{QString::fromUtf8(name), type, size, QString::fromUtf8(caption)};
}

// AutoId brings the PRIMARY KEY clause with it, so a table can have one such column.
ColumnDef id(const char *caption = "") { return c("ID", T::AutoId, 0, caption); }

// A column a later version added to a table of an earlier one.
ColumnDef since(int version, ColumnDef col)
{
    // The mark has no effect on a new store. It makes upgradeToVersion4() add the column to an
    // existing table and missingFromVersion4() report it when absent.
    col.since = version;
    return col;
}

// A column or table added here without a since mark appears in new stores but is not brought to
// existing ones by the version 4 step. columnSql() writes no foreign keys, so the order of the
// tables is free; links such as Patient_id are plain integers that the database does not check.
std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;
    t.push_back(audited("COMPANY", {
        id("编号"), c("COMPANY_NAME", T::Text, 20, "企业名称"), c("COMPANY_MAN", T::Text, 20, "公司负责人"),
        c("COMPANY_PHONE", T::Text, 50, "公司电话"), c("COMPANY_WEB", T::Text, 50, "公司网址"),
        c("COMPANY_FAX", T::Text, 20, "公司传真"), c("COMPANY_EMAIL", T::Text, 50, "公司邮件"),
        c("COMPANY_ADDRESS", T::Text, 50, "公司地址"), c("COMPANY_QQ", T::Text, 50, "公司QQ")}));
    // SPASSWORD holds an argon2id hash string, hence 128 rather than 20.
    t.push_back(audited("USER_INFO", {
        id("编号"), c("USERNAME", T::Text, 20, "用户名"), c("SPASSWORD", T::Text, 128),
        c("SEX", T::Text, 2, "性别"), c("BIRTHDAY", T::DateTime, 0, "生日"), c("SCHOOL", T::Text, 20, "毕业学校"),
        c("EMAIL", T::Text, 50), c("QQ", T::Text, 15), c("MSN", T::Text, 50), c("ADDRESS", T::Text, 50, "详细地址"),
        c("PHONE", T::Text, 30, "联系电话"), c("SMEMO", T::Memo, 0, "备注"), c("sp", T::Text, 20),
        c("PHOTO", T::Blob), c("GroupID", T::Integer)}));
    t.push_back(audited("user_group", {id("编号"), c("user_groupName", T::Text, 50, "用户组名")}));
    t.push_back(audited("PROGRAM", {
        id("编号"), c("PROGRAM_NAME", T::Text, 30, "程序名称"), c("PROGRAM_FORMNAME", T::Text, 20, "窗口名"),
        c("pro_uid", T::Integer)}));
    t.push_back(audited("pro_group", {id("编号"), c("prp_groupName", T::Text, 50, "程序组名")}));
    t.push_back(audited("USERAUTHORITY", {
        id("编号"), c("USERID", T::Integer), c("PROGRAMID", T::Integer), c("RUN", T::Bool, 0, "运行"),
        c("APPEND", T::Bool, 0, "添加"), c("EDITQX", T::Bool, 0, "修改"), c("DEL", T::Bool, 0, "删除"),
        c("REPORT", T::Bool, 0, "打印"), c("BROWSEALL", T::Bool, 0, "浏览所有"), c("EDITALL", T::Bool, 0, "编辑所有")}));
    t.push_back(audited("Oral_Patient", {
        id("编号"), c("hz_blh", T::Text, 20, "病历号"), c("hz_Name", T::Text, 20, "患者姓名"),
        c("hz_sex", T::Text, 2, "性别"), c("hz_SP", T::Text, 20, "首拼"), c("hz_age", T::Text, 10, "年龄"),
        c("hz_birthday", T::DateTime, 0, "生日"), c("hz_Tel", T::Text, 50, "电话"), c("hz_Moblie", T::Text, 40, "手机"),
        c("hz_type", T::Text, 10, "患者分类"), c("hz_Medical", T::Integer, 0, "医生"),
        c("hz_Address", T::Text, 50, "地址"), c("hz_Source", T::Text, 20, "患者来源"),
        c("hz_Return_visit", T::DateTime, 0, "下次回访时间"), c("hz_Member", T::Text, 20, "会员等级"),
        c("hz_Member_Number", T::Text, 20, "会员卡号"), c("hz_Memo", T::Memo, 0, "备注"),
        c("hz_firstDate", T::DateTime, 0, "初诊时间"), c("hz_Culture", T::Text, 50, "学历"),
        c("hz_Professional", T::Text, 20, "职业"), c("hz_Email", T::Text, 50, "邮件"), c("hz_ID", T::Text, 30, "身份证"),
        c("hz_ZipCode", T::Text, 6, "邮编"), c("hz_Nation", T::Text, 50, "民族"), c("hz_country", T::Text, 20, "国籍"),
        c("hz_Oral_Inspection", T::Blob, 0, "口腔检查"), c("hz_Oral_Treatment", T::Blob, 0, "简要治疗过程"),
        c("hz_Photo", T::Blob), since(4, c("hz_RecallMonths", T::Integer, 0, "复诊间隔(月)")),
        // Kept by the store itself (recallUpkeepStatements), never written by the program.
        since(4, c("hz_LastSeen", T::DateTime, 0, "上次就诊")), since(4, c("hz_RecallDue", T::DateTime, 0, "应复诊日期"))}));
    // Pictures get a key like every other table so one can be replaced or deleted alone.
    t.push_back(audited("Oral_pic", {
        id(), c("Patient_id", T::Integer), c("Oral_pic", T::Blob), c("Oral_text", T::Text, 50), c("Oral_fx", T::Blob)}));
    // hz_id and fz_date are also named as text in lastSeenSql() and in the recall triggers, so
    // renaming either means changing those too.
    t.push_back(audited("fuZheng", {
        id(), c("hz_id", T::Integer, 0, "患者编号"), c("CS", T::Integer, 0, "次数"), c("fz_date", T::DateTime, 0, "日期"),
        c("zhushu", T::Memo, 0, "主诉"), c("xianbingshi", T::Memo, 0, "现病史"), c("jiwangshi", T::Memo, 0, "既往史"),
        c("jieCha", T::Blob, 0, "检查"), c("ZhenDuan", T::Blob, 0, "诊断"), c("ZhiLiao", T::Blob, 0, "治疗"),
        c("Yizhu", T::Blob, 0, "医嘱"), c("ZhiLiaoJihua", T::Blob, 0, "治疗方案"), c("Xguange", T::Blob, 0, "X光"),
        c("isLock", T::Integer)}));
    t.push_back(plain("fuZheng_pic", {c("id", T::AutoId), c("fuZheng_id", T::Integer), c("fuZheng_pic", T::Blob)}));
    t.push_back(audited("Oral_Medical", {
        id(), c("Medical_Name", T::Text, 20, "医生姓名"), c("Medical_sex", T::Text, 2, "性别"),
        c("Medical_sp", T::Text, 20, "首拼"), c("Medical_Age", T::Integer, 0, "年龄"),
        c("Medical_Birthday", T::DateTime, 0, "生日"), c("Medical_Title", T::Text, 20, "职称"),
        c("Medical_Tel", T::Text, 50, "联系电话"), c("Medical_Address", T::Text, 50, "联系地址"),
        c("Medical_ZipCode", T::Text, 6, "邮编"), c("Medical_School", T::Text, 50, "毕业学校"),
        c("Medical_Qualifications", T::Text, 50, "学历"), c("Medical_Memo", T::Memo),
        c("Medical_Photo", T::Blob, 0, "相片")}));
    t.push_back(audited("Oral_Reservation", {
        id("编号"), c("Patient_ID", T::Integer, 0, "患者编号"), c("Reservation_Date", T::DateTime, 0, "预约日期"),
        c("Reservation_Medical", T::Integer, 0, "医生"), c("Reservation_Content", T::Memo, 0, "内容"),
        c("Reservation_Interval", T::Text, 10, "需要时间"),
        // Beside the free text: the length in minutes the day view draws and checks overlaps with.
        since(4, c("Reservation_Minutes", T::Integer, 0, "时长(分钟)")),
        // Empty on rows booked before: booked (AppointmentStatus).
        since(4, c("Reservation_Status", T::Integer, 0, "状态"))}));
    t.push_back(audited("Oral_ChargeItem", {
        id(), c("Charge_Name", T::Text, 50, "收费项目名称"), c("Charge_Price", T::Double, 0, "单价"),
        c("Charge_Unit", T::Text, 10, "单位"), c("Charge_sp", T::Text, 10, "首拼")}));
    // Charge_dh ties a bill to its lines in Oral_Charge and is kept unique by an index. Patient_id
    // and CREATEDATE feed the patient's last-seen day through triggers, so changing the date of a
    // bill can move a recall date.
    t.push_back(audited("Oral_ChargeMain", {
        id(), c("Charge_dh", T::Text, 20, "单号"), c("Patient_id", T::Integer, 0, "患者编号"),
        c("Patient_Order", T::Integer), c("Patient_Handing", T::Integer, 0, "经手医生"),
        c("Charge_Yskx", T::Double, 0, "应收款"), c("Charge_zk", T::Double, 0, "折扣"),
        c("Charge_YH", T::Double, 0, "优惠后金额"), c("Charge_Sskx", T::Double, 0, "实收金额"),
        c("Charge_Fkfs", T::Text, 20, "付款方式"), c("Charge_Memo", T::Memo, 0, "备注"), c("Memo_bz", T::Memo, 0, "备注")}));
    // CREATEDATE on a line matters for searches by day; the step to version 3 fills it from the
    // bill with the same Charge_dh.
    t.push_back(audited("Oral_Charge", {
        id(), c("Charge_dh", T::Text, 20, "单号"), c("Charge_ID", T::Integer, 0, "收费项目"),
        c("Charge_Price", T::Double, 0, "单价"), c("Charge_Count", T::Integer, 0, "数量"),
        c("Charge_Memo", T::Memo, 0, "备注"), c("Patient_id", T::Integer, 0, "患者编号"),
        c("Patient_Order", T::Integer, 0, "第几次就诊"), c("Patient_Handing", T::Integer, 0, "经手人")}));
    // Has no audit columns, and so no CREATEDATE stamped by the store; the day is in Yfk_date,
    // which has an index of its own.
    t.push_back(plain("Oral_Ysk", {
        id(), c("Hz_ID", T::Integer), c("Yfk_je", T::Double, 0, "患者预付"), c("Yfk_zc", T::Double, 0, "支出"),
        c("Yfk_fs", T::Text, 20, "预付方式"), c("Yfk_date", T::DateTime, 0, "预付日期"),
        c("Yfk_ysdj", T::Text, 20, "单据号"), c("Yfk_Memo", T::Memo, 0, "备注说明")}));
    t.push_back(audited("Oral_Process", {
        id(), c("Process_Patient", T::Integer, 0, "患者编号"), c("Process_ToothPosition", T::Blob, 0, "牙位图"),
        c("Process_Unit", T::Integer, 0, "加工单位"), c("Process_TakeMan", T::Integer, 0, "取件人"),
        c("Process_Days", T::Integer, 0, "需要天数"), c("Process_Medical", T::Integer, 0, "医生"),
        c("Process_Count", T::Integer, 0, "加工件数"), c("Process_Date", T::DateTime, 0, "发生日期"),
        c("Process_Price", T::Double, 0, "成本价"), c("Process_FinishDate", T::DateTime, 0, "完工时间"),
        c("Process_PatientPrice", T::Double, 0, "价格"), c("Process_Memo", T::Memo, 0, "备注"),
        c("Process_object", T::Integer, 0, "加工内容"), c("Process_Color", T::Integer, 0, "色号"),
        // Where the order stands: sent to the laboratory, back from it, fitted,
        // or returned for rework (sent again); and the bill line that charged for it.
        since(4, c("Process_SentDate", T::DateTime, 0, "送出日期")),
        since(4, c("Process_ReceivedDate", T::DateTime, 0, "收件日期")),
        since(4, c("Process_FittedDate", T::DateTime, 0, "试戴日期")),
        since(4, c("Process_ReworkCount", T::Integer, 0, "返工次数")),
        since(4, c("Process_ChargeLine", T::Integer, 0, "收费明细"))}));
    t.push_back(audited("Oral_ProcessUnit", {
        id("编号"), c("Unit_Name", T::Text, 50, "加工厂名称"), c("Unit_LxAddress", T::Text, 200, "地址"),
        c("Unit_ZipCode", T::Text, 6, "邮编"), c("Unit_Tel", T::Text, 50, "电话"), c("Unit_Moblie", T::Text, 50, "手机"),
        c("Unit_WebAddress", T::Text, 200, "网址"), c("Unit_Email", T::Text, 100, "邮件"),
        c("Unit_Lxr", T::Text, 30, "联系人"), c("Uint_sp", T::Text, 20)}));
    t.push_back(audited("Oral_ProcessObject", {
        id("编号"), c("Process_ObjectName", T::Text, 50, "加工对象"), c("obj_sp", T::Text, 10, "首拼")}));
    t.push_back(audited("Oral_Color", {id("编号"), c("Color_Name", T::Text, 50, "色号名称"), c("Color_Sp", T::Text, 10, "首拼")}));
    t.push_back(plain("JB_Type", {id(), c("TypeName", T::Text, 20), c("TypeParentID", T::Integer)}));
    t.push_back(plain("Oral_Description_Type", {id(), c("Shop_TypeName", T::Text, 50), c("Shop_TypeParentID", T::Integer)}));
    t.push_back(plain("zy_Description", {
        id("编号"), c("type_id", T::Integer, 0, "类别"), c("type_Description", T::Text, 200, "描述")}));
    // One row per recall call: who was called when, and what came of it.
    TableDef calls = audited("Oral_RecallCall", {
        id(), c("Patient_ID", T::Integer, 0, "患者编号"), c("Call_Date", T::DateTime, 0, "回访时间"),
        c("Call_Result", T::Text, 10, "回访结果"), c("Call_Memo", T::Text, 200, "回访备注")});
    // Marks the table as a whole, so its columns carry no marks of their own. The upgrade and the
    // check for missing parts both stop at the table's existence and do not compare its columns.
    calls.since = 4;
    t.push_back(std::move(calls));
    // The names in this list become column names as they stand. They hold letters, digits and
    // underscores and do not start with a digit, so PostgreSQL takes them unquoted; a name with a
    // space or a hyphen would break the CREATE TABLE there.
    std::vector<ColumnDef> copy{id(), c("tid", T::Integer)};
    for (const char *n : {"患者主述_部位", "患者主述_性质", "患者主述_时间", "患者主述_其它", "检查_部位", "检查_症状",
                          "检查_诊法", "检查_程度", "诊断_内容", "诊断_内容2", "治疗_备牙", "治疗_药物", "治疗_充填",
                          "治疗_其它", "医嘱内容", "治疗计划_1", "治疗计划_2", "治疗计划_3", "治疗计划_4", "X光_1",
                          "X光_2", "X光_3", "X光_4"})
        copy.push_back(c(n, T::Memo));
    // Must stay above the loop that follows: a table pushed after it would have no row version
    // column.
    t.push_back(plain("copy_info", std::move(copy)));
    // Every row carries a version that each update through the program raises,
    // so a save can tell that another workstation changed the row since it was read.
    for (TableDef &table : t)
        table.columns.push_back(c(Schema::kRowVersion, T::Integer));
    return t;
}

// Index names are matched against the database by name alone. Changing the columns of an index
// that keeps its name therefore leaves existing stores with the old definition.
std::vector<IndexDef> buildIndexes()
{
    // since defaults to 1, and an index left at 1 is made with a new store only; the upgrade code
    // here looks for 4. As since comes last, giving it means spelling out unique as well.
    auto ix = [](const char *name, const char *table, QStringList cols, bool unique = false, int since = 1) {
        return IndexDef{QString::fromUtf8(name), QString::fromUtf8(table), std::move(cols), unique, since};
    };
    // Two of these are unique: the bill number in Oral_ChargeMain, and the pair of user and
    // program in USERAUTHORITY. A second row with the same values is refused, though both engines
    // let NULL repeat.
    return {
        ix("ix_charge_main_dh", "Oral_ChargeMain", {"Charge_dh"}, true),
        ix("ix_charge_main_patient", "Oral_ChargeMain", {"Patient_id"}),
        ix("ix_charge_main_created", "Oral_ChargeMain", {"CREATEDATE"}),
        ix("ix_charge_dh", "Oral_Charge", {"Charge_dh"}),
        ix("ix_charge_patient", "Oral_Charge", {"Patient_id"}),
        ix("ix_charge_created", "Oral_Charge", {"CREATEDATE"}),
        ix("ix_ysk_patient", "Oral_Ysk", {"Hz_ID"}),
        ix("ix_ysk_date", "Oral_Ysk", {"Yfk_date"}),
        ix("ix_reservation_patient", "Oral_Reservation", {"Patient_ID"}),
        ix("ix_reservation_date", "Oral_Reservation", {"Reservation_Date"}),
        ix("ix_reservation_created", "Oral_Reservation", {"CREATEDATE"}),
        ix("ix_pic_patient", "Oral_pic", {"Patient_id"}),
        ix("ix_fuzheng_patient", "fuZheng", {"hz_id"}),
        ix("ix_fuzheng_pic_record", "fuZheng_pic", {"fuZheng_id"}),
        ix("ix_process_patient", "Oral_Process", {"Process_Patient"}),
        ix("ix_process_date", "Oral_Process", {"Process_Date"}),
        ix("ix_patient_blh", "Oral_Patient", {"hz_blh"}),
        ix("ix_patient_name", "Oral_Patient", {"hz_Name"}),
        ix("ix_patient_first", "Oral_Patient", {"hz_firstDate"}),
        ix("ix_patient_doctor", "Oral_Patient", {"hz_Medical"}),
        ix("ix_user_name", "USER_INFO", {"USERNAME"}),
        ix("ix_program_name", "PROGRAM", {"PROGRAM_NAME"}),
        ix("ix_authority_user_program", "USERAUTHORITY", {"USERID", "PROGRAMID"}, true),
        ix("ix_description_type", "zy_Description", {"type_id"}),
        ix("ix_copy_info_type", "copy_info", {"tid"}),
        // The recall list finds each patient's last visit and bill by these.
        ix("ix_fuzheng_patient_date", "fuZheng", {"hz_id", "fz_date"}, false, 4),
        ix("ix_charge_main_patient_date", "Oral_ChargeMain", {"Patient_id", "CREATEDATE"}, false, 4),
        ix("ix_patient_recall", "Oral_Patient", {"hz_RecallMonths"}, false, 4),
        ix("ix_patient_recall_due", "Oral_Patient", {"hz_RecallDue", "ID"}, false, 4),
        ix("ix_recall_call_patient", "Oral_RecallCall", {"Patient_ID"}, false, 4),
        ix("ix_process_fitted", "Oral_Process", {"Process_FittedDate"}, false, 4),
        ix("ix_reservation_doctor_date", "Oral_Reservation", {"Reservation_Medical", "Reservation_Date"}, false, 4),
        // A long range of bill lines is read in the list's order (bill number, line)
        // with each line's date checked in the index, not in its row.
        ix("ix_charge_dh_created", "Oral_Charge", {"Charge_dh", "ID", "CREATEDATE"}, false, 4),
    };
}

// Does not double quotes inside the name, so the name itself must not contain one.
QString quoteName(const QString &name) { return u'"' + name + u'"'; }

// Creation passes false, as nothing can exist yet. The upgrade passes true because it may run on a
// store that already has some of the indexes, and CREATE INDEX would fail on the first of those.
QString indexSql(const IndexDef &i, bool ifMissing)
{
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
        .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(),
             i.name, i.table, i.columns.join(u','));
}

// Serves both CREATE TABLE and ALTER TABLE ADD COLUMN, so a column gets the same type and checks
// either way. SQLite cannot add a primary key, or a column with a computed default to a table with
// rows; a column marked with since must therefore not be an AutoId, nor be named CREATEDATE or
// CREATETIME.
QString columnSql(const TableDef &t, const ColumnDef &col, const Dialect &d)
{
    const bool pg = d.isPostgres();
    // PostgreSQL folds unquoted names to lower case; we create them unquoted so
    // statements may spell them in any case, as they always have.
    QString s = pg ? col.name : quoteName(col.name);
    switch (col.type) {
    case ColumnType::AutoId:
        // BY DEFAULT lets an insert give its own ID, as SQLite does too. AUTOINCREMENT keeps
        // SQLite from handing out the ID of a deleted row again.
        s += pg ? QStringLiteral(" INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        break;
    case ColumnType::Integer: s += QStringLiteral(" INTEGER"); break;
    case ColumnType::Text:
        // SQLite accepts VARCHAR(n) but does not enforce the length, hence the CHECK added for it.
        // Its error message quotes the constraint name, so the name is written as readable text:
        // for SEX in USER_INFO it is "USER_INFO.SEX 超过2个字符". NULL passes the check.
        s += QStringLiteral(" VARCHAR(%1)").arg(col.size);
        if (!pg)
            s += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                     .arg(quoteName(t.name + u'.' + col.name + QStringLiteral(" 超过%1个字符").arg(col.size)),
                          quoteName(col.name))
                     .arg(col.size);
        break;
    case ColumnType::Memo: s += QStringLiteral(" TEXT"); break;
    // Three decimals keep milliseconds, matching the .000 form of the SQLite date texts.
    case ColumnType::DateTime: s += pg ? QStringLiteral(" TIMESTAMP(3)") : QStringLiteral(" DATETIME"); break;
    case ColumnType::Double: s += pg ? QStringLiteral(" DOUBLE PRECISION") : QStringLiteral(" DOUBLE"); break;
    // An insert that leaves the column out stores false and not NULL.
    case ColumnType::Bool: s += QStringLiteral(" BOOLEAN DEFAULT ") + d.boolLiteral(false); break;
    case ColumnType::Blob: s += pg ? QStringLiteral(" BYTEA") : QStringLiteral(" BLOB"); break;
    }
    // The default lets an insert omit the column, so a new row starts at 0. The step to version 2
    // in ensure() writes the same clause itself.
    if (col.name == QLatin1StringView(Schema::kRowVersion))
        s += QStringLiteral(" NOT NULL DEFAULT 0");
    // The store stamps creation date and time for every insert that does not give them.
    if (col.name == u"CREATEDATE")
        s += pg ? QStringLiteral(" DEFAULT date_trunc('day', localtimestamp)")
                : QStringLiteral(" DEFAULT (strftime('%Y-%m-%dT00:00:00.000', 'now', 'localtime'))");
    else if (col.name == u"CREATETIME")
        s += pg ? QStringLiteral(" DEFAULT localtimestamp(3)")
                : QStringLiteral(" DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))");
    return s;
}

} // namespace

// Ignores letter case, since statements may spell names in any case: hz_id finds hz_ID. Returns
// null for an unknown name; otherwise the pointer lives as long as this table's column list.
const ColumnDef *TableDef::column(const QString &n) const
{
    for (const auto &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Built on the first call and constant afterwards, so pointers returned by table() and column()
// stay valid for the whole run.
const std::vector<TableDef> &Schema::tables()
{
    static const std::vector<TableDef> t = buildTables();
    return t;
}

const std::vector<IndexDef> &Schema::indexes()
{
    static const std::vector<IndexDef> i = buildIndexes();
    return i;
}

// Finds just the tables from buildTables(). For clinic_schema, patient_change and
// patient_change_mark, which are created by literal SQL, it returns null.
const TableDef *Schema::table(const QString &name)
{
    for (const auto &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// An unknown table or column counts as Text and raises no error, so a misspelt name shows up
// merely as a wrong type.
ColumnType Schema::typeOf(const QString &table, const QString &column)
{
    if (const TableDef *t = Schema::table(table))
        if (const ColumnDef *c = t->column(column))
            return c->type;
    return ColumnType::Text;
}

// Kept in the same order as the columns appended by withAudit().
const QStringList &Schema::auditColumns()
{
    static const QStringList cols{QStringLiteral("COMPANYID"), QStringLiteral("CREATEMAN"), QStringLiteral("CREATEDATE"),
                                  QStringLiteral("CREATETIME"), QStringLiteral("MODIFYMAN"), QStringLiteral("MODIFYDATE"),
                                  QStringLiteral("MODIFYTIME")};
    return cols;
}

QString Schema::createTableSql(const TableDef &t, const Dialect &d)
{
    QStringList cols;
    for (const auto &c : t.columns)
        cols << columnSql(t, c, d);
    // The table name follows the same rule as the columns in columnSql(): quoted on SQLite, left
    // to fold to lower case on PostgreSQL. Code that asks PostgreSQL for the table by name must
    // pass it in lower case.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(d.isPostgres() ? t.name : quoteName(t.name),
                                                           cols.join(QStringLiteral(",\n  ")));
}

// Kept apart from the rest of the log because the step to version 2 needs this table alone. There
// is no IF NOT EXISTS, so it may run once per store; a new store gets it through
// changeLogStatements().
QStringList Schema::changeLogMarkStatements(const Dialect &d)
{
    // Checkpoints of the change log: where it stood when, and up to where it was
    // pruned (PatientChangeLog).
    return {QStringLiteral("CREATE TABLE patient_change_mark (seq BIGINT NOT NULL, at %1 NOT NULL, "
                           "pruned INTEGER NOT NULL DEFAULT 0)")
                .arg(d.isPostgres() ? QStringLiteral("TIMESTAMP(3)") : QStringLiteral("DATETIME"))};
}

// The log rows come from triggers, so updates made by other triggers count as well: a stored visit
// changes hz_LastSeen and thereby logs its patient. One patient can appear in many rows, ordered
// by seq. When an ID changes, both are logged: turning 5 into 9 writes 9 and then 5, so a reader
// learns that 5 is gone.
QStringList Schema::changeLogStatements(const Dialect &d)
{
    // Every change of a patient is logged, so that each workstation's in-memory
    // search index can catch up with the others' edits in one cheap query.
    if (d.isPostgres())
        return changeLogMarkStatements(d) + QStringList{
            QStringLiteral("CREATE TABLE patient_change (seq BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                           "pid INTEGER NOT NULL)"),
            QStringLiteral("CREATE FUNCTION patient_change_log() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                           "BEGIN\n"
                           "  IF TG_OP = 'DELETE' THEN\n"
                           "    INSERT INTO patient_change (pid) VALUES (OLD.id);\n"
                           "    RETURN OLD;\n"
                           "  END IF;\n"
                           "  INSERT INTO patient_change (pid) VALUES (NEW.id);\n"
                           "  IF TG_OP = 'UPDATE' AND OLD.id <> NEW.id THEN\n"
                           "    INSERT INTO patient_change (pid) VALUES (OLD.id);\n"
                           "  END IF;\n"
                           "  RETURN NEW;\n"
                           "END $$"),
            QStringLiteral("CREATE TRIGGER patient_change_trg AFTER INSERT OR UPDATE OR DELETE ON Oral_Patient "
                           "FOR EACH ROW EXECUTE FUNCTION patient_change_log()"),
        };
    // SQLite needs one trigger per event and has no IF in a trigger body. The INSERT with SELECT
    // and WHERE takes its place and adds the old ID just when it differs from the new one.
    return changeLogMarkStatements(d) + QStringList{
        QStringLiteral("CREATE TABLE patient_change (seq INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL)"),
        QStringLiteral("CREATE TRIGGER patient_change_ins AFTER INSERT ON Oral_Patient BEGIN "
                       "INSERT INTO patient_change (pid) VALUES (NEW.ID); END"),
        QStringLiteral("CREATE TRIGGER patient_change_upd AFTER UPDATE ON Oral_Patient BEGIN "
                       "INSERT INTO patient_change (pid) VALUES (NEW.ID); "
                       "INSERT INTO patient_change (pid) SELECT OLD.ID WHERE OLD.ID <> NEW.ID; END"),
        QStringLiteral("CREATE TRIGGER patient_change_del AFTER DELETE ON Oral_Patient BEGIN "
                       "INSERT INTO patient_change (pid) VALUES (OLD.ID); END"),
    };
}

// The order matters: indexes and triggers name tables that must already exist. The table
// statements have no IF NOT EXISTS, so the list is for a store that has none of these tables.
QStringList Schema::createStatements(const Dialect &d)
{
    QStringList out;
    for (const auto &t : tables())
        out << createTableSql(t, d);
    for (const auto &i : indexes())
        out << indexSql(i, false);
    out << changeLogStatements(d);
    out << recallUpkeepStatements(d);
    return out;
}

namespace {

// The later of a patient's last visit and last bill; `id` names his ID.
QString lastSeenSql(const Dialect &d, const QString &id)
{
    // The id is spliced in as SQL, such as NEW.hz_id or Oral_Patient.ID, and not as a value. MAX
    // over no rows gives NULL, so a patient without visits gets NULL from this half.
    const QString visit = QStringLiteral("(SELECT MAX(fz_date) FROM fuZheng WHERE hz_id = %1)").arg(id);
    const QString bill = QStringLiteral("(SELECT MAX(CREATEDATE) FROM Oral_ChargeMain WHERE Patient_id = %1)").arg(id);
    if (d.isPostgres())
        return QStringLiteral("GREATEST(%1, %2)").arg(visit, bill); // GREATEST passes NULLs over
    // With two arguments, max() in SQLite returns NULL as soon as one is NULL, so each side falls
    // back to the other. With no visit and a bill on 2024-05-02 it compares that day with itself
    // and returns it; with neither, the result stays NULL. Comparing works on text because the
    // dates are stored year first.
    return QStringLiteral("max(COALESCE(%1, %2), COALESCE(%2, %1))").arg(visit, bill);
}

} // namespace

// The statements can be run again on a store that has them: PostgreSQL replaces its functions and
// triggers, SQLite skips triggers that exist. A changed SQLite trigger body therefore does not
// reach an existing store unless the old trigger is dropped or the new one gets another name.
QStringList Schema::recallUpkeepStatements(const Dialect &d)
{
    // hz_LastSeen follows every visit and bill stored, corrected, moved to
    // another patient or deleted; hz_RecallDue follows it, the interval and the
    // first visit (the day the month lacks becomes its last), so the recall
    // list reads a due range by index instead of working out every patient.
    struct Source {
        // patient and day are columns of table, while name is the prefix for triggers and
        // functions: fuzheng gives fuzheng_last_seen_ins on SQLite.
        const char *table, *patient, *day, *name;
    };
    const Source sources[] = {{"fuZheng", "hz_id", "fz_date", "fuzheng"}, {"Oral_ChargeMain", "Patient_id", "CREATEDATE", "charge_main"}};
    QStringList out;
    if (d.isPostgres()) {
        for (const Source &s : sources) {
            // A template filled twice below, once for the patient the row belonged to and once for
            // the one it belongs to now.
            const QString set = QStringLiteral("UPDATE Oral_Patient SET hz_LastSeen = %1 WHERE ID = %2;\n");
            const QString oldId = QStringLiteral("OLD.") + QLatin1StringView(s.patient);
            const QString newId = QStringLiteral("NEW.") + QLatin1StringView(s.patient);
            // A visit moved from patient 5 to patient 9 has to recompute both, as 5 may have lost
            // his latest day. IS DISTINCT FROM also sees a change from or to NULL, which <> would
            // miss. The day is read afresh with MAX instead of compared with the stored one, so a
            // deletion or an earlier date can also move it back. The return value of an AFTER row
            // trigger is ignored, hence NULL.
            out << QStringLiteral("CREATE OR REPLACE FUNCTION %1_last_seen() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                                  "BEGIN\n"
                                  "  IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.%2 IS DISTINCT FROM NEW.%2) THEN\n    %3"
                                  "  END IF;\n"
                                  "  IF TG_OP <> 'DELETE' THEN\n    %4"
                                  "  END IF;\n"
                                  "  RETURN NULL;\n"
                                  "END $$")
                       .arg(QLatin1StringView(s.name), QLatin1StringView(s.patient),
                            set.arg(lastSeenSql(d, oldId), oldId), set.arg(lastSeenSql(d, newId), newId));
            // AFTER is needed so that MAX reads the table with the change in it. Updates that set
            // neither the patient nor the day column do not fire the trigger.
            out << QStringLiteral("CREATE OR REPLACE TRIGGER %1_last_seen_trg AFTER INSERT OR DELETE OR UPDATE OF %2, %3 ON %4 "
                                  "FOR EACH ROW EXECUTE FUNCTION %1_last_seen()")
                       .arg(QLatin1StringView(s.name), QLatin1StringView(s.patient), QLatin1StringView(s.day),
                            QLatin1StringView(s.table));
        }
        // An insert computes the last-seen day itself and overrides a value passed in, since
        // visits or bills may already carry this ID. The CASE has no ELSE, so an empty or zero
        // interval clears the due day, as does a patient with neither date. Adding an interval
        // stops at the month's end: last seen 2024-01-31 at 14:00 with 1 month gives 2024-02-29 at
        // midnight.
        out << QStringLiteral("CREATE OR REPLACE FUNCTION patient_recall_due() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                              "BEGIN\n"
                              "  IF TG_OP = 'INSERT' THEN\n"
                              "    NEW.hz_LastSeen := %1;\n"
                              "  END IF;\n"
                              "  NEW.hz_RecallDue := CASE WHEN NEW.hz_RecallMonths > 0 THEN\n"
                              "    date_trunc('day', COALESCE(NEW.hz_LastSeen, NEW.hz_firstDate)) + make_interval(months => NEW.hz_RecallMonths) END;\n"
                              "  RETURN NEW;\n"
                              "END $$")
                   .arg(lastSeenSql(d, QStringLiteral("NEW.ID")));
        // Has to run BEFORE the write: the function assigns to NEW, which an AFTER trigger could
        // no longer store. This also saves a second UPDATE of the same row.
        out << QStringLiteral("CREATE OR REPLACE TRIGGER patient_recall_due_trg BEFORE INSERT OR UPDATE ON Oral_Patient "
                              "FOR EACH ROW EXECUTE FUNCTION patient_recall_due()");
        return out;
    }
    // arg() with one value fills the lowest marker, so %2 stays open here and takes the condition
    // of each trigger below. The subqueries refer to Oral_Patient.ID and not to NEW or OLD, which
    // lets one UPDATE serve several patients, each with his own result.
    const QString seen = QStringLiteral("UPDATE Oral_Patient SET hz_LastSeen = %1 WHERE ID %2; END")
                             .arg(lastSeenSql(d, QStringLiteral("Oral_Patient.ID")));
    for (const Source &s : sources) {
        const QString name = QLatin1StringView(s.name), patient = QLatin1StringView(s.patient), table = QLatin1StringView(s.table);
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_last_seen_ins AFTER INSERT ON %2 BEGIN ").arg(name, table)
                   + seen.arg(QStringLiteral("= NEW.") + patient);
        // Covers a visit or bill moved to another patient: from 5 to 9 the condition is IN (5, 9)
        // and both are recomputed. If the patient stays the same, the two values are equal and one
        // row is updated; a NULL in the list matches nobody.
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_last_seen_upd AFTER UPDATE OF %3, %4 ON %2 BEGIN ")
                       .arg(name, table, patient, QLatin1StringView(s.day))
                   + seen.arg(QStringLiteral("IN (OLD.%1, NEW.%1)").arg(patient));
        // After the deletion MAX falls back to the latest visit or bill left, or to NULL if there
        // is none.
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_last_seen_del AFTER DELETE ON %2 BEGIN ").arg(name, table)
                   + seen.arg(QStringLiteral("= OLD.") + patient);
    }
    // date() with '+N months' runs past a month's end (31 Jan + 1 month is 3 March);
    // the last day of the month reached caps it.
    const QString from = QStringLiteral("COALESCE(hz_LastSeen, hz_firstDate)");
    // An empty interval casts to NULL and fails the > 0 test below, leaving the due day NULL. The
    // cast also makes the modifier text a whole number, such as +6 months.
    const QString months = QStringLiteral("CAST(hz_RecallMonths AS INTEGER)");
    // The smaller of two dates wins. From 2024-01-31 with 1 month the first date() overflows to
    // 2024-03-02; the second goes to 2024-01-01, adds 2 months and steps back a day to 2024-02-29,
    // which is taken. From 2024-01-15 the first gives 2024-02-15, before the month's end, and is
    // kept. The time is appended so that the text has the same form as other stored dates.
    const QString due = QStringLiteral("CASE WHEN %2 > 0 AND %1 IS NOT NULL THEN "
                                       "min(date(%1, '+' || %2 || ' months'), "
                                       "date(%1, 'start of month', '+' || (%2 + 1) || ' months', '-1 day')) || 'T00:00:00.000' END")
                            .arg(from, months);
    // Setting hz_LastSeen fires patient_recall_upd even when the value stays NULL, because SQLite
    // goes by the columns named in SET. A new patient thus gets his due day through that trigger,
    // counted from hz_firstDate if he has no visit or bill.
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS patient_recall_ins AFTER INSERT ON Oral_Patient BEGIN ")
               + seen.arg(QStringLiteral("= NEW.ID"));
    // SQLite triggers cannot assign to NEW, so the due day is written by a second UPDATE.
    // hz_RecallDue must stay out of the column list, so that this UPDATE does not match the
    // trigger again.
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS patient_recall_upd AFTER UPDATE OF hz_LastSeen, hz_firstDate, hz_RecallMonths "
                          "ON Oral_Patient BEGIN UPDATE Oral_Patient SET hz_RecallDue = %1 WHERE ID = NEW.ID; END")
               .arg(due);
    return out;
}

// Runs both for stores below version 4 and for stores at the current version that lack a part, so
// each step first checks what is there or tolerates it. The order is fixed: columns come before
// the indexes and triggers that name them, and triggers before the UPDATE that depends on them.
// Both callers in ensure() hold a transaction open around it.
void Schema::upgradeToVersion4(Database &db)
{
    const Dialect &d = db.dialect();
    const bool pg = d.isPostgres();
    bool seenAdded = false;
    for (const TableDef &t : tables()) {
        if (t.since == 4) {
            if (!db.tableExists(t.name))
                db.exec(createTableSql(t, d));
            continue;
        }
        // Asks the database what the table really has. PostgreSQL stored the unquoted name in
        // lower case and is asked for it that way; the column lookup in the record ignores case by
        // itself.
        const QSqlRecord have = db.connection().record(pg ? t.name.toLower() : t.name);
        for (const ColumnDef &col : t.columns)
            if (col.since == 4 && have.indexOf(col.name) < 0) {
                // Existing rows get NULL in the new column, unless columnSql() writes a default
                // for it.
                db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(pg ? t.name : quoteName(t.name), columnSql(t, col, d)));
                // Remembers whether the column is new, so that a repeated upgrade does not
                // recompute all patients.
                seenAdded = seenAdded || col.name == u"hz_LastSeen";
            }
    }
    for (const IndexDef &i : indexes())
        if (i.since == 4)
            db.exec(indexSql(i, true));
    // Must come before the UPDATE below, which writes hz_LastSeen alone and leaves hz_RecallDue to
    // the triggers created here.
    for (const QString &sql : recallUpkeepStatements(d))
        db.exec(sql);
    // Patients stored before get their last-seen day (and with it their due day) once.
    if (seenAdded)
        db.exec(QStringLiteral("UPDATE Oral_Patient SET hz_LastSeen = %1").arg(lastSeenSql(d, QStringLiteral("Oral_Patient.ID"))));
    // The windows added with this version get their program rows, so rights can be given on them.
    InstallRows::addMissingPrograms(db);
}

// Changes nothing and stops at the first gap. It compares indexes, tables and columns marked 4; a
// changed trigger or program list does not by itself make it return true.
bool Schema::missingFromVersion4(Database &db)
{
    const bool pg = db.dialect().isPostgres();
    // An index added to this version later (the bill lines' order) counts too.
    // One statement for all of them: this runs at every opening.
    const QString indexSql = pg ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                                : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
    QSqlQuery stored = db.query(indexSql);
    QSet<QString> haveIndexes;
    // Names are lowered here and in the comparison, because PostgreSQL reports them folded and
    // SQLite as they were written.
    while (stored.next())
        haveIndexes.insert(stored.value(0).toString().toLower());
    // next() returns false on an error just as at the end of the rows. A set cut short would look
    // like missing indexes, so the end has to be checked before the set is used.
    db.checkEndOfRows(stored, indexSql);
    for (const IndexDef &i : indexes())
        if (i.since == 4 && !haveIndexes.contains(i.name.toLower()))
            return true;
    for (const TableDef &t : tables()) {
        if (t.since == 4) {
            if (!db.tableExists(t.name))
                return true;
            continue;
        }
        // Filled at the first column marked 4, so tables without one cost no query and the others
        // are read once for all their columns. A table that yields no columns leaves the record
        // empty, and its marked column then counts as missing.
        QSqlRecord have;
        for (const ColumnDef &col : t.columns) {
            if (col.since != 4)
                continue;
            if (have.isEmpty())
                have = db.connection().record(pg ? t.name.toLower() : t.name);
            if (have.indexOf(col.name) < 0)
                return true;
        }
    }
    return false;
}

// 0 means that no store has been made yet. ensure() creates clinic_schema in the same transaction
// as the tables, so its presence tells that creation was completed.
int Schema::storedVersion(Database &db)
{
    if (!db.tableExists(QStringLiteral("clinic_schema")))
        return 0;
    return db.scalar(QStringLiteral("SELECT version FROM clinic_schema")).toInt();
}

// Returns true once the store matches this program. On false it puts the reason in error, which
// may be null. onCreate may be empty; it is called for a new store alone, inside the open
// transaction, so an exception from it prevents the commit as well.
bool Schema::ensure(Database &db, QString *error, const std::function<void()> &onCreate)
{
    try {
        const int have = storedVersion(db);
        if (have == kVersion) {
            // A store made at this version by an earlier build may lack what was added to it since.
            if (!missingFromVersion4(db))
                return true;
            Database::Transaction tx(db);
            upgradeToVersion4(db);
            tx.commit();
            return true;
        }
        // Leaves before a transaction is opened, so a store from a newer program is not changed.
        if (have > kVersion) {
            if (error)
                *error = QStringLiteral("数据库版本(%1)比本程序新(%2),请升级程序。").arg(have).arg(kVersion);
            return false;
        }
        // One transaction spans creation, or all upgrade steps together, and the version number.
        // Both engines can undo DDL, so a store is not committed with half of its steps. A store
        // at version 1 passes through steps 2, 3 and 4 in one go.
        Database::Transaction tx(db);
        // have stays 0 through this branch, so the steps below, which ask for have > 0, are
        // skipped: a new store is created with their results already in it.
        if (have == 0) {
            for (const QString &sql : createStatements(db.dialect()))
                db.exec(sql);
            db.exec(QStringLiteral("CREATE TABLE clinic_schema (version INTEGER NOT NULL)"));
            // The single row of this table; later runs update it and do not add to it.
            db.exec(QStringLiteral("INSERT INTO clinic_schema (version) VALUES (?)"), {kVersion});
            if (onCreate)
                onCreate();
        }
        // Later versions add their steps here, each guarded by `have < N`.
        if (have > 0 && have < 2) {
            // tables() describes the current layout, not the one of version 1, so tables marked
            // with a later since do not exist yet and an ALTER on them would fail. The default is
            // required because the rows already stored need a value for a NOT NULL column.
            for (const TableDef &t : tables())
                if (t.since < 2) // later tables are made with it
                    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 0")
                                .arg(db.dialect().isPostgres() ? t.name : quoteName(t.name), QLatin1StringView(kRowVersion)));
            // The other part of the change log is not created here; a store at version 1 is taken
            // to have it.
            for (const QString &sql : changeLogMarkStatements(db.dialect()))
                db.exec(sql);
        }
        if (have > 0 && have < 3) {
            // Itemised bills stored their lines without a date, so no query by
            // day found them; each takes its bill's date (a line without a bill keeps none).
            db.exec(QStringLiteral("UPDATE Oral_Charge SET CREATEDATE = (SELECT m.CREATEDATE FROM Oral_ChargeMain m "
                                   "WHERE m.Charge_dh = Oral_Charge.Charge_dh) WHERE CREATEDATE IS NULL"));
        }
        // Comes last, as the steps must run in ascending order.
        if (have > 0 && have < 4)
            upgradeToVersion4(db);
        // Needs no WHERE because the table holds one row. On a new store it writes the same number
        // again.
        db.exec(QStringLiteral("UPDATE clinic_schema SET version = ?"), {kVersion});
        tx.commit();
        return true;
    } catch (const DbError &e) {
        // The transaction was declared inside the try block, so it has been destroyed by the time
        // this runs. Exceptions of other types are not caught here and reach the caller.
        if (error)
            *error = e.message();
        return false;
    }
}
