/*
 * Prepares the process and its data before windows appear: time zone, heap settings, application
 * names, the program folder and the database. prepareFolder() comes before the database steps,
 * since it makes the basedata/ folder that the SQLite path lies in and writes the settings that
 * databaseOptions() reads. openDatabase() then takes those options and brings the schema up to
 * date.
 */
#include "common/Startup.h"
#include "common/IniFile.h"
#include "common/PasswordHash.h"
#include "data/InstallRows.h"
#include "data/Schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Startup {

void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    // An empty TZ is replaced as well as an unset one. The leading colon in the new value tells
    // glibc that a file name follows.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

void keepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // Setting this threshold by hand also stops glibc from adjusting its mmap threshold on its own
    // while the program runs.
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void nameApplication()
{
    QCoreApplication::setApplicationName(kProgramName);
    QGuiApplication::setDesktopFileName(kProgramName);
}

// Each phrase is stored as a key with an empty value, so the keys of a section are the list
// itself: [Age] gets the key 1岁, then 2岁 and so on. Nothing here checks for an existing file;
// prepareFolder() does that before calling.
void writeDefaultPickLists(const QString &configFile)
{
    IniFile ini(configFile);
    auto list = [&ini](const char *section, std::initializer_list<const char *> phrases) {
        for (const char *p : phrases)
            ini.setValue(QString::fromUtf8(section), QString::fromUtf8(p), QString());
    };
    list("Age", {"1岁", "2岁", "3岁", "5岁", "8岁", "10岁", "12岁", "15岁", "18岁", "20岁", "25岁", "30岁", "35岁",
                 "40岁", "45岁", "50岁", "55岁", "60岁", "65岁", "70岁", "75岁", "80岁"});
    list("Address", {"本市", "本区", "市区", "郊区", "外地", "省内", "省外"});
    list("Hz_source", {"朋友介绍", "老患者", "路过", "网络", "报纸广告", "电视广告", "传单", "社区活动", "医保定点",
                       "其他"});
    list("Hy_dj", {"普通会员", "银卡会员", "金卡会员", "钻石会员", "VIP"});
    list("Hz_type", {"普通患者", "儿童患者", "正畸患者", "种植患者", "修复患者", "牙周患者", "医保患者"});
    list("Zy", {"学生", "教师", "医生", "护士", "工人", "农民", "公务员", "企业职员", "个体经营", "自由职业", "军人",
                "退休", "无业", "其他"});
    list("GJ", {"中国", "中国香港", "中国澳门", "中国台湾", "美国", "日本", "韩国", "英国", "法国", "德国", "加拿大",
                "澳大利亚", "新加坡", "其他"});
    list("Mz", {"汉族", "壮族", "回族", "满族", "维吾尔族", "苗族", "彝族", "土家族", "藏族", "蒙古族", "侗族",
                "布依族", "瑶族", "白族", "朝鲜族", "哈尼族", "黎族", "哈萨克族", "傣族", "畲族", "其他"});
    list("whcd", {"小学", "初中", "高中", "中专", "大专", "本科", "硕士", "博士", "其他"});
    ini.save();
}

void prepareFolder(const ProgramFolder &folder, const QString &shippedReportDir)
{
    // mkpath() makes missing parents too, so the program folder itself is there before the files
    // below are written into it.
    QDir().mkpath(folder.file(QStringLiteral("basedata")));
    QDir().mkpath(folder.reportDir());
    // Each default file is tested for on its own, so deleting one brings back its defaults at the
    // next start and leaves the others alone.
    if (!QFileInfo::exists(folder.dentraFile())) {
        IniFile ini(folder.dentraFile());
        ini.setValue(QStringLiteral("database"), QStringLiteral("driver"), QStringLiteral("sqlite"));
        ini.setValue(QStringLiteral("login"), QStringLiteral("initpass"), QStringLiteral("580917"));
        ini.setValue(QStringLiteral("login"), QStringLiteral("minpasslen"), QStringLiteral("6"));
        ini.setValue(QStringLiteral("ico"), QStringLiteral("icopath"), QString());
        ini.setValue(QStringLiteral("bg"), QStringLiteral("bgimg"), QString());
        ini.setValue(QStringLiteral("nav"), QStringLiteral("nav_show"), QStringLiteral("false"));
        ini.setValue(QStringLiteral("Link_info"), QStringLiteral("title"), QString());
        ini.setValue(QStringLiteral("Imes"), QStringLiteral("Imes"), QString());
        for (const char *k : {"年", "月", "日"})
            ini.setValue(QStringLiteral("blhqz"), QString::fromUtf8(k), QStringLiteral("-1"));
        ini.setValue(QStringLiteral("sjqf_title_wz"), QStringLiteral("wz"), QString());
        ini.save();
    }
    if (!QFileInfo::exists(folder.configFile()))
        writeDefaultPickLists(folder.configFile());
    if (!QFileInfo::exists(folder.versionFile())) {
        IniFile ini(folder.versionFile());
        ini.setValue(QStringLiteral("SoftAtt"), QStringLiteral("Ver"), QStringLiteral(CLINIC_VERSION));
        ini.save();
    }
    // Report templates ship beside the executable; a new folder gets its own copies
    // so a clinic's edits stay with its data.
    if (!shippedReportDir.isEmpty() && QDir(shippedReportDir) != QDir(folder.reportDir())) {
        // Visits only the files directly in the shipped folder, not those in subfolders.
        QDirIterator it(shippedReportDir, QDir::Files);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString dst = QDir(folder.reportDir()).filePath(it.fileName());
            // Tested per file and at each start: an edited template stays as it is, while one that
            // is new in the shipped folder, or was deleted here, is copied in.
            if (!QFileInfo::exists(dst))
                QFile::copy(src, dst);
        }
    }
}

DatabaseOptions databaseOptions(const ProgramFolder &folder)
{
    IniFile ini(folder.dentraFile());
    DatabaseOptions o;
    // Case and surrounding blanks do not count, so " Postgres " selects PostgreSQL. Any other
    // text, a misspelling included, ends in the SQLite branch.
    const QString driver = ini.value(QStringLiteral("database"), QStringLiteral("driver")).trimmed().toLower();
    if (driver == QStringLiteral("postgres") || driver == QStringLiteral("postgresql")) {
        o.engine = Engine::PostgreSQL;
        o.pgConnectInfo = ini.value(QStringLiteral("database"), QStringLiteral("connect"));
    } else {
        o.engine = Engine::SQLite;
        o.sqlitePath = folder.databaseFile();
    }
    return o;
}

bool openDatabase(Database &db, const DatabaseOptions &options, const QString &initialPassword, QString *error,
                  bool *created)
{
    if (!db.open(options, error))
        return false;
    try {
        // Has to be read before ensure() creates or upgrades the schema; version 0 is what marks a
        // new database.
        const bool fresh = Schema::storedVersion(db) == 0;
        // The argon2 hash is slow on purpose, so an existing database, which does not need it,
        // skips it.
        const QString adminHash = fresh ? PasswordHash::hash(initialPassword) : QString();
        if (!Schema::ensure(db, error, [&] { InstallRows::fill(db, adminHash); }))
            return false;
        // Set only on success; after a false return the caller's variable keeps its old value.
        if (created)
            *created = fresh;
        return true;
    } catch (const DbError &e) {
        // A DbError from the version check, the schema work or the install rows becomes the same
        // false with a reason that a failed open() gives.
        if (error)
            *error = e.message();
        return false;
    }
}

} // namespace Startup
