/*
 * Offers three database jobs from one modal window, each button handing a lambda to runWork and
 * the outcome to tell. runWork executes the lambda on a worker that opens a connection of its own
 * and wires progress and cancelling into a DataBackup. Restore and compaction ask for the database
 * alone, so the window's connection is closed before the worker starts and opened again before any
 * message appears. tell reports a cancelled or failed job and returns ok, which lets the calling
 * method add its own success text. A successful restore finishes by calling endProgram.
 */
#include "maintenance/TfmDataBak.h"
#include "common/AppContext.h"
#include "framework/BackgroundWork.h"
#include "common/WindowRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kAdvice = QStringLiteral(
    "备份建议: \n"
    "   这里建议大家每天做一次备份。备份名称最好带有日期如(2011-5-29)\n"
    "data.bak当备份文件多于5个或是10个的话而且数据没有丢，大家可以自行删\n"
    "除前5天或是10天的备份。数据是很宝贵的，在没有丢之前你不会意思识它有\n"
    "多重要，一旦丢了，哪怕是你愿意付费也是于事无补，所以大家把它当成软件\n"
    "重要功能予以重视！\n"
    "  有不少用户有数据丢失现象发生,主要是因为一些用户刚接电脑不久,对日常\n"
    "一些常规逻辑不是很明白,比如重装软件和重装系统是不同的,重装系统会丢失\n"
    "所有的软件注册信息会导致大部分软件无法正常运行,重装软件会覆盖原有数\n"
    "据都有破坏作用!我们的软件不需要在操作系统里注册，因此我们的软件在重\n"
    "装系统后只要是你的软件没有安装在C盘就不会影响,操作系统重装后仍可找到\n"
    "并正常使用. ");

QString withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + u'\n' + reason;
}

// A name typed without an extension gets ".BAK".
QString withBakExtension(const QString &file)
{
    // Only a name without a suffix is changed: "monday" becomes "monday.BAK", while "data.bak"
    // stays as typed.
    return QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".BAK") : file;
}

} // namespace

TfmDataBak::TfmDataBak(AppContext &ctx, QWidget *owner) : TfmBase(ctx, owner)
{
    setObjectName(QStringLiteral("fmDataBak"));
    setWindowTitle(kTitle);
    // exit only asks the event loop to leave with code 0, so restoreData still returns normally
    // after calling it.
    endProgram = [] { QCoreApplication::exit(0); };

    auto button = [this](const QString &name, const QString &caption) {
        auto *b = Named(new QPushButton(caption, this), name, caption);
        // In a dialog, Enter presses an auto-default button; with this off, a stray Enter does not
        // start a job.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        return b;
    };
    btnBackup = button(QStringLiteral("btnBackup"), QStringLiteral("备份数据"));
    btnRestore = button(QStringLiteral("btnRestore"), QStringLiteral("恢复数据"));
    btnCompact = button(QStringLiteral("btnCompact"), QStringLiteral("修复压缩"));
    connect(btnBackup, &QPushButton::clicked, this, &TfmDataBak::backupData);
    connect(btnRestore, &QPushButton::clicked, this, &TfmDataBak::restoreData);
    connect(btnCompact, &QPushButton::clicked, this, &TfmDataBak::compactData);

    memo = Named(new QPlainTextEdit(this), QStringLiteral("memo"), QStringLiteral("备份建议"));
    memo->setReadOnly(true);
    memo->setPlainText(kAdvice);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics fm(memo->font());
    int widest = 0;
    // With wrapping off, the widest line sets the width. The text has 12 lines, so a height of 13
    // line spacings leaves one to spare besides the 16 pixels.
    for (const QString &line : kAdvice.split(u'\n'))
        widest = qMax(widest, fm.horizontalAdvance(line));
    memo->setMinimumSize(widest + 40, fm.lineSpacing() * 13 + 16);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCompact);
    buttons->addStretch(1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(memo, 1);
    MakeFixedDialog(this);
    CenterOnScreen(this);
}

void TfmDataBak::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmDataBak>(ctx, owner);
}

DataBackup::Result TfmDataBak::runWork(const QString &label, bool alone,
                                       const std::function<DataBackup::Result(DataBackup &)> &work)
{
    // Copied before the connection is closed, because both the worker's open and the reopening
    // below use the same options.
    const DatabaseOptions options = ctx().db.options();
    if (alone)
        ctx().db.close();
    DataBackup::Result r;
    // The lambda writes r through a reference and r is read right after, so run must not return
    // before the work has ended.
    BackgroundWork::run(this, QStringLiteral("backupProgress"), label, true, [&](BackgroundWork::Progress &progress) {
        Database db; // this thread's own connection
        QString error;
        // A failed open becomes an ordinary failed result. The method does not return early here,
        // so the window's connection is still reopened below.
        if (!db.open(options, &error)) {
            r = {false, QStringLiteral("数据库无法打开: ") + error};
            return;
        }
        DataBackup backup(db);
        backup.setProgress([&progress](int percent) { progress.report(percent); });
        backup.setCancel([&progress] { return progress.cancelled(); });
        r = work(backup);
    });
    QString error;
    // A connection that can't be reopened overrides whatever the work reported, even success.
    // cancelled is cleared because tell tests it first and would otherwise hide this error. The
    // work's own error, when there is one, stays on the line above the new one.
    if (alone && !ctx().db.open(options, &error)) {
        r.ok = false;
        r.cancelled = false;
        r.error = (r.error.isEmpty() ? QString() : r.error + u'\n') + QStringLiteral("数据库无法重新打开: ") + error;
    }
    return r;
}

bool TfmDataBak::tell(const DataBackup::Result &r, const QString &failed)
{
    // cancelled must be tested before ok, since a stopped job also has ok false. Success shows
    // nothing here; the caller words that message.
    if (r.cancelled)
        ctx().prompter.ShowMessage(kCancelled);
    else if (!r.ok)
        ctx().prompter.ShowMessage(withReason(failed, r.error));
    return r.ok;
}

QString TfmDataBak::backupFolder() const
{
    const QString folder = ctx().folder.file(QStringLiteral("basedata"));
    // The folder is created on demand, so that the file dialogs have a place to open on.
    QDir().mkpath(folder);
    return folder;
}

QString TfmDataBak::datedBackupName() const
{
    return QStringLiteral("zrdata-%1.BAK").arg(ctx().clock.today().toString(Qt::ISODate));
}

void TfmDataBak::backupData()
{
    QString file = ctx().prompter.SaveFileName(QStringLiteral("备份数据"), QStringLiteral("所有Dll文件(*.BAK)"),
                                               QDir(backupFolder()).filePath(datedBackupName()));
    // An empty name means the dialog was cancelled; nothing has been touched yet.
    if (file.trimmed().isEmpty())
        return;
    file = withBakExtension(file);
    const DataBackup::Result r =
        runWork(QStringLiteral("正在备份数据..."), false, [&](DataBackup &backup) { return backup.backup(file); });
    if (tell(r, QStringLiteral("      备份失败，请重试!    ")))
        ctx().prompter.ShowMessage(QStringLiteral("        备份成功!         "));
}

void TfmDataBak::restoreData()
{
    // Today's backup is chosen when there is one; else the dialog opens on the folder.
    const QString today = QDir(backupFolder()).filePath(datedBackupName());
    QString file = ctx().prompter.OpenFileName(QStringLiteral("恢复数据"), QStringLiteral("所有BAK文件(*.BAK)"),
                                               QFileInfo::exists(today) ? today : backupFolder());
    if (file.trimmed().isEmpty())
        return;
    // The name as given wins when that file exists. Otherwise ".BAK" is tried, so "monday" finds
    // "monday.BAK"; if neither exists, the name goes on unchanged and restore has to refuse it.
    if (!QFileInfo::exists(file) && QFileInfo::exists(withBakExtension(file)))
        file = withBakExtension(file);
    // The data as it stands is kept beside the database first, so that picking
    // the wrong backup file loses nothing.
    const QString keep = QDir(ctx().folder.file(QStringLiteral("basedata")))
                             .filePath(QStringLiteral("恢复前自动备份-%1.BAK")
                                           .arg(ctx().clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // alone is true because the file is swapped under the program. The name in keep carries the
    // time to the second, so a later restore does not write over an earlier safety copy.
    const DataBackup::Result r = runWork(QStringLiteral("正在恢复数据..."), true,
                                         [&](DataBackup &backup) { return backup.restore(file, keep); });
    if (!tell(r, QStringLiteral("   恢复失败,请重试!   ")))
        return;
    // Shown before the program ends, since it is the user's only notice of where the previous data
    // went.
    ctx().prompter.ShowMessage(QStringLiteral("   成功恢复数据!请重新运本软件!   ") + QStringLiteral("\n恢复前的数据已保存为 ")
                               + QDir::toNativeSeparators(keep));
    // Calling an empty std::function throws, so a cleared endProgram simply leaves the window
    // open.
    if (endProgram)
        endProgram();
}

void TfmDataBak::compactData()
{
    // Needs the database alone like a restore, but the program goes on afterwards on the
    // connection that runWork reopened.
    const DataBackup::Result r =
        runWork(QStringLiteral("正在修复压缩数据库..."), true, [](DataBackup &backup) { return backup.compact(); });
    if (tell(r, QStringLiteral("修复压缩没有完成,数据库保持原样。")))
        ctx().prompter.ShowMessage(QStringLiteral("    数据已经成功修复压缩!       "));
}
