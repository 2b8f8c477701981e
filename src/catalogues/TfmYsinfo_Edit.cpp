/*
 * Builds the form for a single doctor. The constructor creates the controls, lays them out in a
 * grid, ties each to its column through the binder, and then hands the photograph column and the
 * rule on names to the base class. From there the form adds only small steps of its own: the
 * cursor starts in the name field, and a successful save shows a message and closes the window. A
 * new field therefore needs three things in the constructor: a control, a place in the grid and a
 * binding.
 */
#include "catalogues/TfmYsinfo_Edit.h"

#include "common/WindowRoutines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Makes an editable drop-down owned by its parent, so nothing here has to delete it.
QComboBox *choices(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true); // the lists propose; any text may be typed
    c->addItems(items);
    // Qt selects the first item when items are added to an empty combo box. Without this line the
    // sex box, for instance, would start out showing 男 although nobody chose it.
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

TfmYsinfo_Edit::TfmYsinfo_Edit(AppContext &ctx, QWidget *owner) : TfmDataPicEdit(ctx, owner)
{
    setWindowTitle(QStringLiteral("医生信息"));
    resize(760, 460);
    edtName = NewControl<QLineEdit>(pnlData, QStringLiteral("edtName"));
    cbSex = choices(pnlData, QStringLiteral("cbSex"), {QStringLiteral("男"), QStringLiteral("女")});
    edtSp = NewControl<QLineEdit>(pnlData, QStringLiteral("edtSp"));
    dtBirthday = new DateBox(pnlData);
    dtBirthday->setObjectName(QStringLiteral("dtBirthday"));
    cbTitle = choices(pnlData, QStringLiteral("cbTitle"),
                      {QStringLiteral("工程师"), QStringLiteral("医师"), QStringLiteral("主治医师"), QStringLiteral("主任医师"),
                       QStringLiteral("副主任医师"), QStringLiteral("教授"), QStringLiteral("副教授"), QStringLiteral("研究员"),
                       QStringLiteral("讲师"), QStringLiteral("会计师"), QStringLiteral("其他")});
    edtTel = NewControl<QLineEdit>(pnlData, QStringLiteral("edtTel"));
    edtAddress = NewControl<QLineEdit>(pnlData, QStringLiteral("edtAddress"));
    edtZipCode = NewControl<QLineEdit>(pnlData, QStringLiteral("edtZipCode"));
    edtSchool = NewControl<QLineEdit>(pnlData, QStringLiteral("edtSchool"));
    cbQualifications = choices(pnlData, QStringLiteral("cbQualifications"),
                               {QStringLiteral("本科"), QStringLiteral("专科"), QStringLiteral("研究生"), QStringLiteral("硕士"),
                                QStringLiteral("博士"), QStringLiteral("博士导师"), QStringLiteral("高职技校"), QStringLiteral("中专"),
                                QStringLiteral("高中"), QStringLiteral("初中"), QStringLiteral("其他")});
    mmMemo = new QPlainTextEdit(pnlData);
    mmMemo->setObjectName(QStringLiteral("mmMemo"));

    // Rows 0 to 3 hold two fields side by side. The address, school and memo rows hold one field
    // each and pass 2 as the last argument to take the full width.
    addField(0, 0, QStringLiteral("医生姓名"), edtName);
    addField(0, 1, QStringLiteral("性别"), cbSex);
    addField(1, 0, QStringLiteral("首拼"), edtSp);
    addField(1, 1, QStringLiteral("生日"), dtBirthday);
    addField(2, 0, QStringLiteral("职称"), cbTitle);
    addField(2, 1, QStringLiteral("学历"), cbQualifications);
    addField(3, 0, QStringLiteral("联系电话"), edtTel);
    addField(3, 1, QStringLiteral("邮编"), edtZipCode);
    addField(4, 0, QStringLiteral("联系地址"), edtAddress, 2);
    addField(5, 0, QStringLiteral("毕业学校"), edtSchool, 2);
    addField(6, 0, QStringLiteral("个人简介"), mmMemo, 2);
    // The memo's row takes all spare height when the window grows, and the two stretched columns
    // share the spare width equally.
    form()->setRowStretch(6, 1);
    form()->setColumnStretch(1, 1);
    form()->setColumnStretch(3, 1);

    // These names must match the columns of Oral_Medical exactly, since the binder knows a
    // control's column only by this text.
    binder->bind(edtName, QStringLiteral("Medical_Name"));
    binder->bind(cbSex, QStringLiteral("Medical_sex"));
    binder->bind(edtSp, QStringLiteral("Medical_sp"));
    binder->bind(dtBirthday, QStringLiteral("Medical_Birthday"));
    binder->bind(cbTitle, QStringLiteral("Medical_Title"));
    binder->bind(edtTel, QStringLiteral("Medical_Tel"));
    binder->bind(edtAddress, QStringLiteral("Medical_Address"));
    binder->bind(edtZipCode, QStringLiteral("Medical_ZipCode"));
    binder->bind(edtSchool, QStringLiteral("Medical_School"));
    binder->bind(cbQualifications, QStringLiteral("Medical_Qualifications"));
    binder->bind(mmMemo, QStringLiteral("Medical_Memo"));
    // The photograph has no control among those created here, so its column is named to the base
    // class instead of being bound.
    setPictureField(QStringLiteral("Medical_Photo"));

    // Doctors are picked by name everywhere, so no two may share one, also after a
    // rename; the code is proposed from the name, and a code the user typed is kept.
    useNameRule({QStringLiteral("Oral_Medical"), QStringLiteral("Medical_Name"), QStringLiteral("Medical_sp"),
                 NameRule::Renames::Checked, NameRule::Code::WhenEmpty},
                edtName, {kNoName, kDuplicate});
}

QWidget *TfmYsinfo_Edit::firstField() const { return edtName; }

void TfmYsinfo_Edit::afterOpen()
{
    edtName->setFocus();
}

// The message comes before accept(), so the user reads it while the form is still open.
void TfmYsinfo_Edit::afterSave()
{
    ctx().prompter.MsgWarn(kSaved);
    accept();
}
