#pragma once

#include "framework/GridView.h"
#include "framework/TfmBase.h"
#include "users/Permissions.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// "权限设置": one user's rights, program by program, and batch commands that
// set a right on every program at once.
class TfmAuthorUser : public TfmBase {
    Q_OBJECT
public:
    TfmAuthorUser(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("权限设置");
    static inline const QString kInputTitle = QStringLiteral("请输入Y/N");
    static inline const QString kInputPrompt = QStringLiteral("请输入【Y表是N表否】Y/N");
    static inline const QString kNoRowForModule = QStringLiteral("该用户目前对该模块没有任何权限,\n建议先点击一次赋权!");
    static inline const QString kChanged = QStringLiteral("修改权限操作成功!");
    static inline const QString kAskGrantOnce =
        QStringLiteral("此次操作会将该用户对应的所有模块赋\n予指定的权限,先前所拥有的权限将会被覆盖,\n您确定要这样做吗?");
    static inline const QString kGranted = QStringLiteral("           权限操作成功!           ");
    static inline const QString kNoRowHint = QStringLiteral("如果该用户是新增的建议先点击一次性赋权!");

    QListWidget *lbUsers;   // "选择用户"
    RecordSet *qyProgram;   // "选择模块"
    GridView *cxPrograms;
    QPushButton *btnRun, *btnAppend, *btnEdit, *btnDel, *btnReport; // "批量修改权限"
    QPushButton *btnGrantOnce; // "一次性赋权"
    QCheckBox *cbAppend, *cbEdit, *cbDel, *cbRun, *cbReport; // "单项权限设置"
    QPushButton *btnSave;
    QLabel *lbNoRow;

    static void openWindow(AppContext &ctx, QWidget *owner);

    // The user and the program whose single rights are shown; -1 when none.
    qint64 userId() const;
    qint64 programId() const;
    // Shows the single rights of the selected user and program.
    void showSingle();
    bool saveSingle();
    void batchClicked(Rights::Element right);
    void grantOnceClicked();

protected:
    bool checksRights() const override { return true; }
    void prepare() override;
    void showEvent(QShowEvent *event) override;

private:
    Rights::Five shownFive() const;
    QList<qint64> gridPrograms() const;
    void setSingleEnabled(bool enabled);

    bool m_hasRow = false;
    Rights::Five m_stored;
    qint64 m_shownUser = -1, m_shownProgram = -1;
};
