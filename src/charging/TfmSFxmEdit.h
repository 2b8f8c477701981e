#pragma once

#include "framework/TfmDataEdit.h"

class AmountEdit;
class GridView;
class QFrame;
class QLineEdit;

// One charge item ("收费项目"): name, spelling code, price and unit. While a
// name is typed, items with similar names are listed so that nobody enters
// the same treatment twice.
class TfmSFxmEdit : public TfmDataEdit {
    Q_OBJECT
public:
    TfmSFxmEdit(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("收费项目");
    static inline const QString kNoName = QStringLiteral("您没有填写项目信息!");
    static inline const QString kDuplicate = QStringLiteral("对不起您录入的信息已经存在!");
    static inline const QString kDuplicateTitle = QStringLiteral("信息提醒");
    static inline const QString kSaved = QStringLiteral("数据已经成功保存!");
    static inline const QString kHintTitle = QStringLiteral("  如果你录入的已经存在请停止添加并退出");

    QLineEdit *edtName;
    QLineEdit *edtSp;
    AmountEdit *edtPrice;
    QLineEdit *edtUnit;
    // The items whose names contain what is typed.
    QFrame *pnlHint;
    GridView *grdHint;
    RecordSet *qyHint;

protected:
    void afterSave() override;
    QWidget *firstField() const override;
    void afterOpen() override;
    void showEvent(QShowEvent *event) override;

private:
    void nameTyped(const QString &text);
};
