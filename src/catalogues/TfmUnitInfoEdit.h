#pragma once

#include "framework/TfmDataEdit.h"

class QLineEdit;

// The clinic's own record ("企业单位信息设置"). Its name heads the main window
// and the printouts from the next start on; the installation's placeholder
// name cannot be kept.
class TfmUnitInfoEdit : public TfmDataEdit {
    Q_OBJECT
public:
    TfmUnitInfoEdit(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("企业单位信息设置");
    static inline const QString kNoName = QStringLiteral("您没有填写企业名称!");
    static inline const QString kPlaceholder = QStringLiteral("请您及时更新自己的门店数据,即企业名称不能为澄穗软件!");

    QLineEdit *edtName;
    QLineEdit *edtMan;
    QLineEdit *edtPhone;
    QLineEdit *edtWeb;
    QLineEdit *edtFax;
    QLineEdit *edtEmail;
    QLineEdit *edtQQ;
    QLineEdit *edtAddress;

    // The last clinic record is kept.
    bool deleteClicked() override;

protected:
    bool checkBeforePost() override;
    void afterOpen() override;
};
