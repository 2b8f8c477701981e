#pragma once

#include "framework/DateBox.h"
#include "framework/TfmDataPicEdit.h"

#include <QRect>

class QLineEdit;
class QPlainTextEdit;
class QRubberBand;

// One user ("用户管理"): add, change or view, with his photograph. Passwords
// are not kept here (the login and the password window do that).
class TfmUserMangeEdit : public TfmDataPicEdit {
    Q_OBJECT
public:
    TfmUserMangeEdit(AppContext &ctx, QWidget *owner);

    static inline const QString kDuplicate = QStringLiteral("您输入的用户名已经存在!");
    static inline const QString kNoName = QStringLiteral("用户名不能为空!");
    static inline const QString kNoRename = QStringLiteral("管理员不能更名!");
    static inline const QString kNoDeleteAdmin = QStringLiteral("管理员不能被删除!");
    static inline const QString kDeleted = QStringLiteral("         数据已经成功删除!         ");

    QLineEdit *edtName;
    QLineEdit *edtSex;
    DateBox *dtBirthday;
    QLineEdit *edtSchool;
    QLineEdit *edtAddress;
    QLineEdit *edtEmail;
    QLineEdit *edtQQ;
    QLineEdit *edtMSN;
    QLineEdit *edtPhone;
    QPlainTextEdit *mmMemo;
    QPushButton *btnCropStart; // "获取裁剪"
    QPushButton *btnCropApply; // "应用裁剪"

    // "删除": the administrator is refused before the question is asked; a
    // deletion is confirmed afterwards.
    bool deleteUser();
    bool deleteClicked() override { return deleteUser(); }

    // Whether the current row of rs is the administrator's, which is never
    // deleted; says so when it is. The list and this window ask it before the
    // question and again, whichever way a delete comes, before the store.
    static bool refuseAdministratorDelete(AppContext &ctx, const RecordSet &rs);
    // "获取裁剪": the next mouse drag on the picture selects the part to keep.
    void startCrop();
    // "应用裁剪": keeps the selected part of the picture.
    bool applyCrop();
    // The selection in picture pixels (tests select without a mouse).
    void setCropSelection(const QRect &imageRect) { m_selection = imageRect; }

protected:
    bool checkBeforePost() override;
    void afterOpen() override;
    QWidget *firstField() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect shownPictureRect() const;

    QRubberBand *m_band = nullptr;
    QPoint m_bandOrigin;
    bool m_selecting = false;
    QRect m_selection;
};
