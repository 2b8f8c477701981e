/*
 * Fills a database with a sample clinic: doctors, charge items, laboratories, phrases and
 * patients, then optionally their bills, appointments and denture orders. Master rows come first
 * because the later rows store their IDs, and everything is committed together at the end. One
 * generator state runs through all random choices, so the same seed, date and options repeat the
 * same choices; adding, dropping or moving a draw changes all that follow it. Money movements go
 * through BillStore and AdvanceAccount under a clock set before each posting, while the other rows
 * are inserted directly.
 */
#include "app/DemoClinic.h"
#include "appointments/AppointmentBook.h"
#include "charging/Bills.h"
#include "common/Clock.h"
#include "common/DateFormats.h"
#include "common/TextRoutines.h"
#include "data/Database.h"
#include "notation/PhraseSets.h"

#include <QHash>

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>

namespace DemoClinic {

namespace {

// Advances the caller's state and returns it. The state must not be zero, since shifts and XORs of
// zero give zero for ever. From 1 the steps give 8193, 8193 again (the right shift adds nothing
// yet) and then 270369.
unsigned next(unsigned &s)
{
    // xorshift: fast, repeatable for a seed, good enough for sample data
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Draws a number from 0 to n - 1 by remainder. n must be positive, so a list whose size is passed
// here may not be empty. Each call moves the shared state on by one step.
int pick(unsigned &s, int n) { return int(next(s) % unsigned(n)); }

const QString kSurnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
const QString kGiven = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬建国志强文博浩宇子涵欣怡梓轩雨涵俊杰嘉怡思远晓明海燕春梅秋菊冬梅晨阳佳琪");

// Joins a three-digit prefix with eight digits, padded with zeros so the result has eleven: a
// remainder of 4321 becomes 00004321. The 24 in the draw is the length of the prefix array and
// must change with it.
QString phone(unsigned &s)
{
    static const char *prefixes[] = {"138", "139", "137", "136", "135", "150", "151", "152", "158", "159",
                                     "186", "187", "188", "130", "131", "132", "155", "156", "133", "153",
                                     "180", "189", "177", "199"};
    return QString::fromLatin1(prefixes[pick(s, 24)]) + QStringLiteral("%1").arg(next(s) % 100000000u, 8, 10, QChar(u'0'));
}

// The area part runs from 020 to 099 and the number from 60000000 to 89999999, so both keep a
// fixed width without padding.
QString landline(unsigned &s)
{
    return QStringLiteral("0%1-%2").arg(20 + pick(s, 80)).arg(60000000 + next(s) % 30000000u);
}

// Runs one prepared insert many times; cheaper than preparing per row.
class Inserter {
public:
    // Prepares the statement at once, so a mistake in the SQL throws here and not at the first
    // row.
    Inserter(Database &db, const QString &sql) : m_q(db.connection()), m_sql(sql)
    {
        if (!m_q.prepare(sql))
            throw DbError(m_q.lastError().text(), sql);
    }
    // Binds by position, so the values must come in the order of the question marks. The same
    // prepared query is run again for each row, with every mark bound anew; a failed insert throws
    // DbError and ends the generation.
    void operator()(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, Database::bindValue(values.at(i)));
        if (!m_q.exec())
            throw DbError(m_q.lastError().text(), m_sql);
    }

private:
    QSqlQuery m_q;
    // Kept only to name the statement in the error of a failed row.
    QString m_sql;
};

// These three functions belong together: five columns, five marks and five values in the same
// order. Adding a column to one means adding it to all, or the values bind to the wrong marks.
QString audit() { return QStringLiteral(",COMPANYID,CREATEMAN,CREATEDATE,CREATETIME,MODIFYMAN"); }
QString auditMarks() { return QStringLiteral(",?,?,?,?,?"); }
// One moment fills two columns: its date part goes to CREATEDATE and the full date and time to
// CREATETIME. MODIFYMAN gets ten spaces, as in the rows inserted directly below.
QVariantList auditValues(const QDateTime &at)
{
    return {1, QStringLiteral("管理员"), at.date(), at, QString(10, u' ')};
}

} // namespace

// Takes one surname character and one given-name character, then a second given-name character in
// two cases of three. A character that stands twice in a list is drawn twice as often.
QString randomName(unsigned &s)
{
    QString n = kSurnames.at(pick(s, kSurnames.size()));
    n += kGiven.at(pick(s, kGiven.size()));
    if (pick(s, 3) != 0)
        n += kGiven.at(pick(s, kGiven.size()));
    return n;
}

namespace {

// The stock phrases of 插入专业术语: disease groups, each disease with a few
// phrases in every list, so the panel inserts something from the first click.
void addPhraseSets(Database &db)
{
    using Lists = std::initializer_list<std::pair<const char *, const char *>>;
    // What every disease offers; each disease adds its own below.
    const Lists common = {
        {"患者主述_部位", "左上后牙\n右下后牙\n上前牙\n下前牙"},
        {"患者主述_性质", "自发痛\n冷热刺激痛\n咬合痛\n夜间痛"},
        {"患者主述_时间", "一天\n三天\n一周\n一月余"},
        {"患者主述_其它", "曾自行服用止痛药\n无全身疾病史\n无药物过敏史"},
        {"检查_部位", "近中\n远中\n颊侧\n舌侧\n合面"},
        {"检查_症状", "叩痛(+)\n叩痛(-)\n松动I度\n牙龈红肿"},
        {"检查_诊法", "探诊\n叩诊\n冷测\n热测\n电活力测试"},
        {"检查_程度", "轻度\n中度\n重度"},
        {"诊断_内容2", "伴牙龈炎\n伴食物嵌塞"},
        {"治疗_备牙", "去净腐质\n制备洞形\n牙体预备"},
        {"治疗_药物", "氢氧化钙\n碘仿糊剂\n氯己定含漱液"},
        {"治疗_充填", "玻璃离子垫底\n复合树脂充填\n银汞合金充填"},
        {"治疗_其它", "调合\n抛光\n口腔卫生宣教"},
        {"医嘱内容", "两小时后进食\n勿用患侧咀嚼\n按时复诊\n如有不适随诊"},
        {"治疗计划_1", "拍片检查"},
        {"治疗计划_2", "完善牙周基础治疗"},
        {"治疗计划_3", "定期复查"},
        {"治疗计划_4", "必要时转诊"},
        {"X光_1", "根尖片示"},
        {"X光_2", "根尖周未见明显异常\n根尖周低密度影"},
        {"X光_3", "牙槽骨吸收至根长1/3\n牙槽骨吸收至根长1/2"},
        {"X光_4", "根管充填恰填\n根管充填欠填"},
    };
    // Lists is an initializer_list, which refers to its elements without owning them, so these
    // tables are meant to be read inside this function and not handed out.
    struct Disease {
        const char *group;
        const char *name;
        Lists own;
    };
    const Disease diseases[] = {
        {"牙体牙髓病", "龋病", {{"诊断_内容", "浅龋\n中龋\n深龋"}, {"治疗计划_1", "去腐充填"}}},
        {"牙体牙髓病", "牙髓炎", {{"诊断_内容", "急性牙髓炎\n慢性牙髓炎\n可复性牙髓炎"}, {"治疗计划_1", "根管治疗\n开髓引流"}}},
        {"牙体牙髓病", "根尖周炎", {{"诊断_内容", "急性根尖周炎\n慢性根尖周炎"}, {"治疗计划_1", "根管治疗后冠修复"}}},
        {"牙周病", "牙龈炎", {{"诊断_内容", "慢性龈缘炎\n青春期龈炎"}, {"治疗计划_1", "龈上洁治"}}},
        {"牙周病", "牙周炎", {{"诊断_内容", "慢性牙周炎\n侵袭性牙周炎"}, {"治疗计划_1", "龈上洁治\n龈下刮治及根面平整"}}},
        {"口腔修复", "牙体缺损", {{"诊断_内容", "牙体缺损\n牙冠折裂"}, {"治疗计划_1", "全瓷冠修复\n烤瓷冠修复\n嵌体修复"}}},
        {"口腔修复", "牙列缺损", {{"诊断_内容", "牙列缺损\n牙列缺失"}, {"治疗计划_1", "固定桥修复\n可摘局部义齿修复\n种植修复"}}},
        {"口腔外科", "阻生齿", {{"诊断_内容", "下颌阻生第三磨牙\n智齿冠周炎"}, {"治疗计划_1", "局麻下拔除"}}},
    };
    PhraseSets sets(db);
    // Remembers the category ID of each group already added, so the three diseases of 牙体牙髓病 share
    // one parent instead of creating it three times.
    QHash<QString, qint64> groups;
    for (const Disease &d : diseases) {
        const QString group = QString::fromUtf8(d.group);
        if (!groups.contains(group))
            groups.insert(group, sets.addCategory(0, group));
        // The disease becomes a child of its group's category. Its row is added before save() is
        // called with the same ID.
        const qint64 id = sets.addCategory(groups.value(group), QString::fromUtf8(d.name));
        sets.addRow(id);
        QVariantMap lists;
        for (const auto &[column, phrases] : common)
            lists.insert(QString::fromUtf8(column), QString::fromUtf8(phrases));
        // Runs after the common lists because inserting an existing key into the map replaces its
        // value. For 龋病, 治疗计划_1 first holds 拍片检查 and ends as 去腐充填, while 诊断_内容 is not among the
        // common keys and is simply added. Swapping the loops would lose each disease's own plan.
        for (const auto &[column, phrases] : d.own)
            lists.insert(QString::fromUtf8(column), QString::fromUtf8(phrases));
        sets.save(id, lists);
    }
}

} // namespace

// Returns how many rows of the main kinds were made. Any DbError leaves the function before the
// commit at its end.
Counts generate(Database &db, const Options &o)
{
    Counts c;
    // A seed of 0 would hold the generator at zero, so it is replaced by 1; seeds 0 and 1
    // therefore give the same data.
    unsigned s = o.seed ? o.seed : 1;
    // Nine o'clock on the date passed in, not the system time. Bill times and the split between
    // past and coming appointments are measured from it, which keeps a run repeatable.
    const QDateTime now(o.today, QTime(9, 0));
    Database::Transaction tx(db);

    // Doctors
    const QStringList doctorNames{QStringLiteral("李明华"), QStringLiteral("王晓燕"), QStringLiteral("张建国"),
                                  QStringLiteral("陈静"), QStringLiteral("刘志强"), QStringLiteral("赵雪梅")};
    const QStringList titles{QStringLiteral("主任医师"), QStringLiteral("副主任医师"), QStringLiteral("主治医师"),
                             QStringLiteral("住院医师")};
    // Collects the new IDs in list order; patients, bills, appointments and orders later draw
    // their doctor from it.
    QList<qint64> doctors;
    // Everything but the telephone number follows from i. Each step adds four years to the age and
    // takes four from the birth year: the last doctor, i = 5, is 52 and born on 1970-06-15. Titles
    // wrap round, so the fifth doctor has the first title again.
    for (int i = 0; i < doctorNames.size(); ++i) {
        const QString &n = doctorNames.at(i);
        doctors << db.insertRow(QStringLiteral("Oral_Medical"),
                                {{QStringLiteral("Medical_Name"), n},
                                 {QStringLiteral("Medical_sex"), i % 2 ? QStringLiteral("女") : QStringLiteral("男")},
                                 {QStringLiteral("Medical_sp"), GetPinyinInitials(n)},
                                 {QStringLiteral("Medical_Age"), 32 + i * 4},
                                 {QStringLiteral("Medical_Birthday"), QDate(1990 - i * 4, 1 + i, 10 + i)},
                                 {QStringLiteral("Medical_Title"), titles.at(i % titles.size())},
                                 {QStringLiteral("Medical_Tel"), phone(s)},
                                 {QStringLiteral("Medical_Address"), QStringLiteral("本市健康路%1号").arg(10 + i)},
                                 {QStringLiteral("Medical_School"), QStringLiteral("四川大学华西口腔医学院")},
                                 {QStringLiteral("Medical_Qualifications"), i < 2 ? QStringLiteral("硕士") : QStringLiteral("本科")},
                                 {QStringLiteral("COMPANYID"), 1},
                                 {QStringLiteral("CREATEMAN"), QStringLiteral("管理员")},
                                 {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
    }
    c.doctors = doctors.size();

    // Charge items
    struct Item { const char *name; double price; const char *unit; };
    const Item items[] = {
        {"挂号费", 10, "次"},      {"初诊检查", 30, "次"},   {"洁牙", 150, "次"},     {"补牙(树脂)", 200, "颗"},
        {"根管治疗", 800, "颗"},   {"拔牙", 100, "颗"},       {"智齿拔除", 400, "颗"}, {"烤瓷冠", 1200, "颗"},
        {"全瓷冠", 2800, "颗"},    {"种植牙", 8000, "颗"},    {"牙齿美白", 1500, "次"}, {"窝沟封闭", 80, "颗"},
        {"X光片", 30, "张"},       {"全景片", 120, "张"},     {"活动义齿", 1800, "副"}, {"正畸", 15000, "例"},
        {"牙周治疗", 300, "次"},   {"药费", 25, "盒"},
    };
    // itemIds and prices run in parallel: one index gives an item's ID and its price when bill
    // lines are made, so both must grow once per item.
    QList<qint64> itemIds;
    QList<double> prices;
    for (const Item &it : items) {
        const QString n = QString::fromUtf8(it.name);
        itemIds << db.insertRow(QStringLiteral("Oral_ChargeItem"),
                                {{QStringLiteral("Charge_Name"), n}, {QStringLiteral("Charge_Price"), it.price},
                                 {QStringLiteral("Charge_Unit"), QString::fromUtf8(it.unit)},
                                 {QStringLiteral("Charge_sp"), GetPinyinInitials(n).left(10)},
                                 {QStringLiteral("COMPANYID"), 1}, {QStringLiteral("CREATEMAN"), QStringLiteral("管理员")},
                                 {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
        prices << it.price;
    }

    // Laboratories, processing objects, shades
    QList<qint64> units, objects, colors;
    // The IDs gathered in units, objects and colors are used by the denture orders at the end,
    // which draw one of each.
    for (const char *n : {"精诚义齿加工中心", "华美齿科技术有限公司", "康泰义齿制作所"}) {
        const QString name = QString::fromUtf8(n);
        units << db.insertRow(QStringLiteral("Oral_ProcessUnit"),
                              {{QStringLiteral("Unit_Name"), name}, {QStringLiteral("Uint_sp"), GetPinyinInitials(name)},
                               {QStringLiteral("Unit_Tel"), landline(s)}, {QStringLiteral("Unit_Moblie"), phone(s)},
                               {QStringLiteral("Unit_Lxr"), randomName(s)},
                               {QStringLiteral("Unit_LxAddress"), QStringLiteral("本市工业园区%1号").arg(pick(s, 200) + 1)},
                               {QStringLiteral("COMPANYID"), 1}, {QStringLiteral("CREATEMAN"), QStringLiteral("管理员")},
                               {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
    }
    for (const char *n : {"烤瓷冠", "全瓷冠", "活动义齿", "全口义齿", "种植上部结构", "嵌体", "贴面"}) {
        const QString name = QString::fromUtf8(n);
        objects << db.insertRow(QStringLiteral("Oral_ProcessObject"),
                                {{QStringLiteral("Process_ObjectName"), name},
                                 {QStringLiteral("obj_sp"), GetPinyinInitials(name).left(10)},
                                 {QStringLiteral("COMPANYID"), 1}, {QStringLiteral("CREATEMAN"), QStringLiteral("管理员")},
                                 {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
    }
    // A shade's code is already short Latin text, so it fills Color_Sp as it stands, without
    // GetPinyinInitials.
    for (const char *n : {"A1", "A2", "A3", "A3.5", "B1", "B2", "C1", "D2"}) {
        colors << db.insertRow(QStringLiteral("Oral_Color"),
                               {{QStringLiteral("Color_Name"), QString::fromUtf8(n)},
                                {QStringLiteral("Color_Sp"), QString::fromUtf8(n)}, {QStringLiteral("COMPANYID"), 1},
                                {QStringLiteral("CREATEMAN"), QStringLiteral("管理员")},
                                {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
    }

    // Terminology: two-level categories with phrases
    struct Cat { const char *name; std::initializer_list<const char *> phrases; };
    const Cat cats[] = {
        {"主诉", {"牙痛三天", "冷热刺激痛", "牙龈出血", "牙齿松动", "咀嚼无力"}},
        {"检查", {"叩痛(+)", "松动I度", "龋坏深达牙本质", "牙龈红肿", "探诊出血"}},
        {"诊断", {"深龋", "急性牙髓炎", "慢性根尖周炎", "牙周炎", "智齿冠周炎"}},
        {"治疗", {"局麻下开髓引流", "根管预备", "树脂充填", "龈上洁治", "拔除患牙"}},
        {"医嘱", {"两小时后进食", "勿用患侧咀嚼", "按时复诊", "保持口腔卫生"}},
    };
    // Each category is inserted first because its phrases store the returned ID in type_id. Parent
    // 0 puts it at the top level.
    for (const Cat &cat : cats) {
        const qint64 top = db.insertRow(QStringLiteral("Oral_Description_Type"),
                                        {{QStringLiteral("Shop_TypeName"), QString::fromUtf8(cat.name)},
                                         {QStringLiteral("Shop_TypeParentID"), 0}});
        for (const char *p : cat.phrases)
            db.insertRow(QStringLiteral("zy_Description"),
                         {{QStringLiteral("type_id"), top}, {QStringLiteral("type_Description"), QString::fromUtf8(p)}});
    }
    // Takes no generator state, so these phrases are the same for every seed and the patients'
    // draws do not depend on them.
    addPhraseSets(db);

    // Patients
    const QStringList sources{QStringLiteral("朋友介绍"), QStringLiteral("老患者"), QStringLiteral("路过"),
                              QStringLiteral("网络"), QStringLiteral("社区活动")};
    const QStringList types{QStringLiteral("普通患者"), QStringLiteral("儿童患者"), QStringLiteral("正畸患者"),
                            QStringLiteral("种植患者"), QStringLiteral("修复患者")};
    const QStringList members{QStringLiteral("普通会员"), QStringLiteral("银卡会员"), QStringLiteral("金卡会员")};
    const QStringList streets{QStringLiteral("人民路"), QStringLiteral("解放路"), QStringLiteral("建设路"),
                              QStringLiteral("中山路"), QStringLiteral("和平街"), QStringLiteral("文化路")};
    // The 18 patient columns and the five audit columns need 23 marks, and the row built in the
    // loop must list its values in exactly this order.
    Inserter patient(db, QStringLiteral("INSERT INTO Oral_Patient (hz_blh,hz_Name,hz_sex,hz_SP,hz_age,hz_birthday,hz_Tel,"
                                        "hz_Moblie,hz_type,hz_Medical,hz_Address,hz_Source,hz_Return_visit,hz_Member,"
                                        "hz_firstDate,hz_country,hz_Nation,hz_RecallMonths") + audit()
                         + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?") + auditMarks() + u')');
    // Limits the request to between 0 and 1,000,000; a negative number counts as 0, and then the
    // activity block is skipped as well.
    const int n = qBound(0, o.patients, 1000000);
    // With 1000 patients the first came 1095 days before today and the last one day before. The
    // record number joins year, month and day without padding and ends in i + 1, so the first
    // patient of 2024-03-05 would get a number like 202435_1, and the suffix keeps numbers within
    // a run apart.
    for (int i = 0; i < n; ++i) {
        const QString name = randomName(s);
        // Gives 3 to 82, the difference in calendar years; the age stored is worked out from the
        // birthday and can be one less.
        const int years = 3 + pick(s, 80);
        // Spread first visits over the last three years, the newest last.
        const QDate first = o.today.addDays(-(qint64(n - i) * 1095 / qMax(n, 1)));
        const QDateTime created(first, QTime(8 + pick(s, 10), pick(s, 60)));
        const QString sex = pick(s, 2) ? QStringLiteral("女") : QStringLiteral("男");
        const int month = 1 + pick(s, 12);
        // Days stop at 28 so that the date is valid in every month, February included.
        const QDate birthday(o.today.year() - years, month, 1 + pick(s, 28));
        // The age on the clinic's date: a birthday later this year is not yet counted.
        patient(QVariantList{QStringLiteral("%1%2%3_%4").arg(first.year()).arg(first.month()).arg(first.day()).arg(i + 1),
                             name, sex, GetPinyinInitials(name),
                             DateFormats::ageText(birthday, o.today), birthday,
                             pick(s, 4) == 0 ? landline(s) : QString(), phone(s), types.at(pick(s, types.size())),
                             doctors.at(pick(s, doctors.size())),
                             QStringLiteral("本市%1%2号").arg(streets.at(pick(s, streets.size()))).arg(1 + pick(s, 300)),
                             sources.at(pick(s, sources.size())), first.addDays(180), members.at(pick(s, members.size())),
                             first, QStringLiteral("中国"), QStringLiteral("汉族"),
                             // Every third patient comes back for a check-up every six months.
                             i % 3 == 0 ? QVariant(6) : QVariant(QMetaType::fromType<int>())}
                + auditValues(created));
    }
    c.patients = n;

    // At least one patient is needed: with an empty table the smallest and largest ID would be
    // null and anyPatient would have no range.
    if (o.activity && n > 0) {
        const qint64 firstPatient = db.scalar(QStringLiteral("SELECT min(ID) FROM Oral_Patient")).toLongLong();
        const qint64 lastPatient = db.scalar(QStringLiteral("SELECT max(ID) FROM Oral_Patient")).toLongLong();
        // Draws an ID between the smallest and the largest, both included, which relies on the IDs
        // in between having no gaps. It captures the state by reference and so takes its draw from
        // the common sequence.
        auto anyPatient = [&] { return firstPatient + qint64(next(s) % quint64(lastPatient - firstPatient + 1)); };
        // Bills, advance movements and arrears payments go through the bill logic
        // the windows use, so every balance a newcomer sees adds up.
        FixedClock at(now);
        // The bill logic expects a login, so one is filled in by hand with the same company and
        // user name as the directly inserted rows.
        LoginContext login;
        login.CurrentCompanyID = QStringLiteral("1");
        login.CurrentUserName = QStringLiteral("管理员");
        BillStore store(db, login, at);
        AdvanceAccount account(db, at);
        const QStringList methods{QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("医保卡"),
                                  QStringLiteral("会员卡"), QStringLiteral("转账")};
        const QStringList advanceMethods{QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("银行卡"),
                                         QStringLiteral("转账")};
        // One recharge per five patients plus one, so even a tiny clinic has some: 1000 patients
        // give 201. The total stops at 50000.
        const int advances = qMin(n / 5 + 1, 50000);
        QList<qint64> prepaid;
        for (int a = 0; a < advances; ++a) {
            const qint64 p = anyPatient();
            // Recharges lie 300 to 329 days back. Bills reach back at most 6959 hours and 299,999
            // seconds, about 293 days, so every recharge is dated before every bill that might use
            // it. Widening the span of the bills means moving this one too.
            at.set(now.addDays(-300 - pick(s, 30)).addSecs(a));
            // One to six times 50000 fen, that is 500 to 3000 yuan, with receipt numbers from
            // YF000001 upwards.
            account.recharge(p, Money::Fen(50000) * (1 + pick(s, 6)), advanceMethods.at(pick(s, advanceMethods.size())),
                             QStringLiteral("YF%1").arg(a + 1, 6, 10, QChar(u'0')), QStringLiteral("预付款"));
            prepaid << p;
            ++c.advances;
        }
        // Three bills for every two patients, up to 300000: 1000 patients give 1500.
        const int bills = qMin(n + n / 2, 300000);
        // One entry per underpaid bill, so a patient can appear more than once.
        QList<qint64> owing;
        for (int b = 0; b < bills; ++b) {
            // Some bills of patients who paid in advance are paid from that balance.
            const bool fromAdvance = !prepaid.isEmpty() && pick(s, 6) == 0;
            const qint64 p = fromAdvance ? prepaid.at(pick(s, prepaid.size())) : anyPatient();
            // Goes back a random number of hours and one more second per bill, so bills that draw
            // the same hour still differ in time.
            at.set(now.addSecs(-qint64(pick(s, 290 * 24)) * 3600 - b).addMSecs(pick(s, 1000)));
            Bill bill = store.start(p);
            bill.doctorId = doctors.at(pick(s, doctors.size()));
            bill.lineAudit = pick(s, 2) == 0; // simple bills carry the audit columns on their lines, itemised ones not
            const int nLines = 1 + pick(s, 3);
            for (int l = 0; l < nLines; ++l) {
                // The same k must serve both lists, or a line would carry the price of another
                // item. Lines are drawn independently, so an item may occur twice in one bill.
                const int k = pick(s, itemIds.size());
                bill.lines << BillLine{itemIds.at(k), Money::fromDouble(prices.at(k)), 1 + pick(s, 2), {}};
                ++c.lines;
            }
            // Read only after all lines are in. Four bills in five keep this sum as receivable;
            // the fifth gets rate 90 and the amount at that rate.
            const Money::Fen due = bill.linesTotal();
            bill.receivable = due;
            if (pick(s, 5) == 0) {
                bill.rate = 90;
                bill.receivable = Money::applyRate(due, 90);
            }
            // Nothing more is taken off, so reduced equals receivable. It must be set before paid,
            // which is derived from it.
            bill.reduced = bill.receivable;
            // About one bill in eight leaves something owing.
            const bool short_ = !fromAdvance && pick(s, 8) == 0;
            bill.paid = short_ ? Money::applyRate(*bill.reduced, 50) : *bill.reduced;
            bill.method = fromAdvance ? Bill::kDeductAdvance : methods.at(pick(s, methods.size()));
            store.save(bill);
            if (short_)
                owing << p;
        }
        // Assigned here, before the arrears payments below add themselves one at a time.
        c.bills = bills;
        // Half of those who owe came back and paid part or all of it.
        for (int i = 0; i < owing.size(); i += 2) {
            const qint64 p = owing.at(i);
            // Asks the database for the present balance instead of remembering the unpaid part,
            // because an earlier turn of this loop may have settled it. A patient listed twice who
            // has paid in full then shows nothing owing and is passed over.
            const Money::Fen arrears = BillStore::arrears(db, p);
            if (arrears <= 0)
                continue;
            at.set(now.addSecs(-3600 * qint64(i % 48)));
            // A payment of arrears is a bill without lines, sent through the same start() and
            // save(). About half pay everything, the others apply rate 50 to what they owe.
            Bill payment = store.start(p);
            payment.paid = pick(s, 2) ? arrears : Money::applyRate(arrears, 50);
            payment.method = methods.at(pick(s, methods.size()));
            payment.doctorId = doctors.at(pick(s, doctors.size()));
            payment.lineAudit = false;
            store.save(payment);
            ++c.bills;
        }
        const QStringList contents{QStringLiteral("复诊"), QStringLiteral("根管治疗第二次"), QStringLiteral("洁牙"),
                                   QStringLiteral("拆线"), QStringLiteral("试戴义齿"), QStringLiteral("正畸复查")};
        // A third of the patient count plus eight, up to 20000, so there are more than the six
        // reserved for today.
        const int appointments = qMin(n / 3 + 8, 20000);
        for (int a = 0; a < appointments; ++a) {
            // A few today so the side panel has something to show; the rest over the coming month.
            const int day = a < 6 ? 0 : pick(s, 40) - 10;
            // Inside this loop the name at means the appointment's time and hides the clock. Slots
            // start on the hour or half hour from 9:00 to 16:30, so none of today's lies before
            // now and all of them stay booked. The other days run from 10 back to 29 ahead.
            const QDateTime at(o.today.addDays(day), QTime(9 + pick(s, 8), pick(s, 2) * 30));
            const qint64 who = anyPatient();
            const qint64 doctor = doctors.at(pick(s, doctors.size()));
            const QString content = contents.at(pick(s, contents.size()));
            const int minutes = 30 * (1 + pick(s, 3));
            // Past ones were mostly kept, one in eight missed.
            const int status = at < now ? (a % 8 == 7 ? AppointmentStatus::NoShow : AppointmentStatus::Done) : AppointmentStatus::Booked;
            // The length is stored twice, as text and as a number, from the same variable.
            // CREATEDATE is three days before the appointment but never after today: one 20 days
            // ahead counts as created today, one five days past as created eight days ago.
            db.insertRow(QStringLiteral("Oral_Reservation"),
                         {{QStringLiteral("Patient_ID"), who}, {QStringLiteral("Reservation_Date"), at},
                          {QStringLiteral("Reservation_Medical"), doctor},
                          {QStringLiteral("Reservation_Content"), content},
                          {QStringLiteral("Reservation_Interval"), QStringLiteral("%1分钟").arg(minutes)},
                          {QStringLiteral("Reservation_Minutes"), minutes}, {QStringLiteral("Reservation_Status"), status},
                          {QStringLiteral("COMPANYID"), 1}, {QStringLiteral("CREATEMAN"), QStringLiteral("管理员")},
                          {QStringLiteral("CREATEDATE"), qMin(at.date().addDays(-3), o.today)}, {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
            ++c.appointments;
        }
        const int orders = qMin(n / 10 + 3, 10000);
        for (int a = 0; a < orders; ++a) {
            const QDate d = o.today.addDays(-pick(s, 200));
            // Ties the object to its prices: k = 2 gives 400 and 1600, and the patient's price is
            // four times the laboratory's for every k.
            const int k = pick(s, objects.size());
            // The remainder a % 5 sets the stage: 0 has no dates, 1 and 2 are sent, 3 is also
            // received and 4 also fitted. Offsets of 1, 8 and 10 days, each capped at today, keep
            // the dates in order and out of the future; an order from today that reached fitting
            // has today in all three. Missing dates are typed nulls.
            db.insertRow(QStringLiteral("Oral_Process"),
                         {{QStringLiteral("Process_Patient"), anyPatient()},
                          {QStringLiteral("Process_Unit"), units.at(pick(s, units.size()))},
                          {QStringLiteral("Process_TakeMan"), doctors.at(pick(s, doctors.size()))},
                          {QStringLiteral("Process_Days"), 5 + pick(s, 10)},
                          {QStringLiteral("Process_Medical"), doctors.at(pick(s, doctors.size()))},
                          {QStringLiteral("Process_Count"), 1 + pick(s, 3)}, {QStringLiteral("Process_Date"), d},
                          {QStringLiteral("Process_Price"), 200.0 + 100 * k},
                          {QStringLiteral("Process_FinishDate"), d.addDays(7)},
                          {QStringLiteral("Process_PatientPrice"), 800.0 + 400 * k},
                          {QStringLiteral("Process_object"), objects.at(k)},
                          {QStringLiteral("Process_Color"), colors.at(pick(s, colors.size()))},
                          // Most orders have gone out, some are back, a few fitted (no draw: the
                          // demo's other rows stay as they were).
                          {QStringLiteral("Process_SentDate"), a % 5 ? QVariant(qMin(d.addDays(1), o.today)) : QVariant(QMetaType::fromType<QDate>())},
                          {QStringLiteral("Process_ReceivedDate"), a % 5 >= 3 ? QVariant(qMin(d.addDays(8), o.today)) : QVariant(QMetaType::fromType<QDate>())},
                          {QStringLiteral("Process_FittedDate"), a % 5 == 4 ? QVariant(qMin(d.addDays(10), o.today)) : QVariant(QMetaType::fromType<QDate>())},
                          {QStringLiteral("COMPANYID"), 1}, {QStringLiteral("CREATEMAN"), QStringLiteral("管理员")},
                          {QStringLiteral("MODIFYMAN"), QString(10, u' ')}});
            ++c.orders;
        }
    }
    // The demo clinic has a real name, so no placeholder warning at login.
    db.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME=?, COMPANY_PHONE=?, COMPANY_ADDRESS=? WHERE ID=(SELECT min(ID) FROM COMPANY)"),
            {QStringLiteral("康美口腔诊所"), QStringLiteral("028-85501234"), QStringLiteral("本市人民路88号")});
    // Stays the last database step, after the company update, so the sample clinic and its name
    // are committed together.
    tx.commit();
    return c;
}

} // namespace DemoClinic
