#pragma once

#include "framework/TfmBase.h"
#include "maintenance/DataBackup.h"

#include <functional>

struct AppContext;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;

// "数据备份": back up, restore, repair and compact the database. The work
// itself is done by DataBackup; this window asks for the files, shows the
// progress and the outcome. A backup holds every row, password hashes and
// rights included, and a restore replaces them all: the window opens only for
// a user who holds the right "数据备份".
class TfmDataBak : public TfmBase {
    Q_OBJECT
public:
    explicit TfmDataBak(AppContext &ctx, QWidget *owner = nullptr);

    // The window's title and the program whose right it needs.
    static inline const QString kTitle = QStringLiteral("数据备份");
    // The menu's, the navigation's and the closing question's way in.
    static void openWindow(AppContext &ctx, QWidget *owner);

    QPushButton *btnBackup = nullptr;  // 备份数据
    QPushButton *btnRestore = nullptr; // 恢复数据
    QPushButton *btnCompact = nullptr; // 修复压缩
    QPlainTextEdit *memo = nullptr;

    void backupData();
    void restoreData();
    void compactData();

    // Ends the program after a restore (the user starts it again on the
    // restored data). Tests replace it.
    std::function<void()> endProgram;

    static inline const QString kCancelled = QStringLiteral("操作已取消,数据保持原样。");

protected:
    bool checksRights() const override { return true; }

private:
    // Runs one piece of work on a worker thread with its own connection, with a
    // progress window over this one. alone: the work needs the database to
    // itself (restore, compaction), so this process's connection is closed
    // meanwhile and opened again afterwards.
    DataBackup::Result runWork(const QString &label, bool alone, const std::function<DataBackup::Result(DataBackup &)> &work);
    // The outcome for the user; false when the work did not succeed.
    bool tell(const DataBackup::Result &r, const QString &failed);
    // The file dialogs start in basedata/ beside the database, on a name dated
    // by the program's clock ("zrdata-2026-12-14.BAK").
    QString backupFolder() const;
    QString datedBackupName() const;
};
