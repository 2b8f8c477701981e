/*
 * Builds the about dialog in its constructor: a heading, the version text from the context, a
 * read-only description and an OK button that accepts the dialog. The dialog holds no state of its
 * own and writes nothing back to the context.
 */
#include "app/TfmAbout.h"
#include "common/AppContext.h"
#include "common/WindowRoutines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmAbout::TfmAbout(AppContext &ctx, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("关于我们"));

    auto *heading = new QLabel(QStringLiteral("口腔诊所管理系统"), this);
    QFont big = heading->font();
    // The heading is sized from the widget's own font, so a 9 point font gives 13 points.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    auto *version = Named(new QLabel(ctx.versionText(), this), QStringLiteral("lbVersion"), QStringLiteral("版本"));

    memo = Named(new QPlainTextEdit(this), QStringLiteral("memo"), QStringLiteral("关于我们"));
    // Read-only still lets the user select and copy the text.
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral(
        "本软件专为中小型口腔诊所设计,把诊所每天的工作放在一处:\n"
        "  · 患者登记、病历与检查治疗记录、临床照片和复诊记录;\n"
        "  · 按日、按医生、按患者的预约与预约统计;\n"
        "  · 简明收费、价目表明细收费、预付款、欠费收缴与收费查询;\n"
        "  · 义齿外加工单与加工厂、加工对象、色号的管理;\n"
        "  · 用户、用户组与逐个窗口的权限,以及数据的备份与恢复。\n"
        "\n"
        "数据默认保存在程序文件夹的 basedata 目录中;多台电脑共用时可以使用诊所自己的 "
        "PostgreSQL 数据库服务器。数据是诊所最宝贵的财产,请每天做一次备份,并把备份文件另外保存一份。\n"
        "\n"
        "使用中如有问题或建议,请与为您安装本软件的服务商联系。感谢您的使用!"));
    memo->setMinimumSize(520, 300);

    btnOk = Named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("btnOk"), QStringLiteral("确定"));
    // Enter presses the default button and so closes the dialog.
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addWidget(version);
    // The stretch factor of 1 gives spare height to the description; the heading, version and
    // buttons keep theirs.
    lay->addWidget(memo, 1);
    lay->addLayout(buttons);
    MakeFixedDialog(this);
    CenterOnScreen(this);
}
