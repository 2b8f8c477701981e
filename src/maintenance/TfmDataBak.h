#pragma once

#include "framework/TfmBase.h"

#include <functional>

struct AppContext;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class DataBackup;

// "数据备份": back up, restore, repair and compact the database. The work
// itself is done by DataBackup; this window asks for the files, shows the
// progress and the outcome.
class TfmDataBak : public TfmBase {
    Q_OBJECT
public:
    explicit TfmDataBak(AppContext &ctx, QWidget *owner = nullptr);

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

private:
    // The file dialogs start in basedata/ beside the database, on a name dated
    // by the program's clock ("zrdata-2026-12-14.BAK").
    QString backupFolder() const;
    QString datedBackupName() const;
    // Runs one piece of work with a progress window over this one.
    template <class Work>
    auto withProgress(const QString &label, DataBackup &backup, Work work);
};
