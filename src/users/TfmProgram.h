#pragma once

#include "framework/TfmBaseChildBrowse.h"
#include "framework/TfmDataEdit.h"

class QLineEdit;

// The programs whose rights are granted ("程序数据"), newest first. A program's
// name must equal the window title or menu caption it protects.
class TfmProgram : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmProgram(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("程序数据");
    static inline const QString kNoRecord = QStringLiteral("目前没有记录,请添加新记录!");

    static void openWindow(AppContext &ctx, QWidget *owner);

protected:
    void changeEvent(QEvent *event) override;

private:
    bool m_activeBefore = false;
};

// One program ("程序数据").
class TfmProgramEdit : public TfmDataEdit {
    Q_OBJECT
public:
    TfmProgramEdit(AppContext &ctx, QWidget *owner);

    static inline const QString kNoName = QStringLiteral("程序名称不能为空!");

    QLineEdit *edtFormName;
    QLineEdit *edtName;

protected:
    bool checkBeforePost() override;
    QWidget *firstField() const override;
};
