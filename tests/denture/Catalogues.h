/*
 * Describes each catalogue as data: its table and columns, the prompts and titles a test expects,
 * and functions that create its editor, its list and its picker. A test asks catalogue() for an
 * entry by key and then works only with the base window types, since the templates below hide the
 * concrete classes. addRow() and nameEdit() complete this by seeding the entry's table and finding
 * the field to type into.
 */
#pragma once

// The four name catalogues side by side, so one table of cases can drive them all.

#include "charging/TfmSFxmEdit.h"
#include "charging/TfmSfXmInfo.h"
#include "denture/TfmJGDX.h"
#include "denture/TfmJGDX_edit.h"
#include "denture/TfmSeHaoEdit.h"
#include "denture/TfmSehao.h"
#include "denture/TfmYCJGInfo.h"
#include "denture/TfmYCjg_Edit.h"

#include <QLineEdit>
#include <functional>
#include <optional>

// The entries are filled by position, and most members are strings. Two of them swapped would
// still compile, so a new member has to go into the same place in all entries.
struct CatalogueDef {
    QString table, nameColumn, codeColumn;
    QString noName, duplicate, duplicateTitle;
    QString saved; // empty: the editor says nothing after a save
    QString listTitle, addButton, noRecord;
    std::function<TfmDataEdit *(AppContext &, const QString &mode)> editor;
    std::function<TfmBaseChildBrowse *(AppContext &)> list;
    std::function<std::optional<PickedRow>(AppContext &, const QVariant &id)> pick; // none for charge items
    // The text before the id in a picker's parameter; it stands alone when there is no current
    // row.
    QString pickPrefix;
};

// Gives every editor class the same signature, so that it fits the std::function in CatalogueDef.
// The window gets no parent; the tests pass it to keepShown.
template <class E>
TfmDataEdit *makeEditor(AppContext &ctx, const QString &mode)
{
    return TfmDataEdit::CreateWithMode<E>(ctx, nullptr, mode);
}

// The counterpart for the list windows, which need no mode.
template <class L>
TfmBaseChildBrowse *makeList(AppContext &ctx)
{
    return TfmBase::create<L>(ctx, nullptr);
}

// The key has to be charge, object, shade or laboratory; there is no entry to return for another
// one.
inline const CatalogueDef &catalogue(const QString &key)
{
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. An empty {} stands for something the catalogue lacks: the message after a save for
    // objects, the picker and its prefix for charge items.
    static const QHash<QString, CatalogueDef> all{
        {QStringLiteral("charge"),
         {QStringLiteral("Oral_ChargeItem"), QStringLiteral("Charge_Name"), QStringLiteral("Charge_sp"), QStringLiteral("您没有填写项目信息!"),
          QStringLiteral("对不起您录入的信息已经存在!"), QStringLiteral("信息提醒"), QStringLiteral("数据已经成功保存!"), QStringLiteral("收费项目"),
          QStringLiteral("btnAddItem"), QStringLiteral("目前没有记录,请添加新记录!"), makeEditor<TfmSFxmEdit>, makeList<TfmSfXmInfo>, {}, {}}},
        {QStringLiteral("object"),
         {QStringLiteral("Oral_ProcessObject"), QStringLiteral("Process_ObjectName"), QStringLiteral("obj_sp"),
          QStringLiteral("您没有填写加工对象名称!"), QStringLiteral("您录入的加工对象名称已经存在!,请更名或加一个识别符号!"), QStringLiteral("信息提示"), {}, QStringLiteral("加工对象"),
          QStringLiteral("btnAddObject"), QStringLiteral("目前还没有记录,请先添加记录!"), makeEditor<TfmJGDX_edit>, makeList<TfmJGDX>,
          [](AppContext &c, const QVariant &id) { return TfmJGDX::pickObject(c, nullptr, id); }, QStringLiteral("obj_sp-")}},
        {QStringLiteral("shade"),
         {QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("Color_Sp"), QStringLiteral("您没有填写色号名称!"),
          QStringLiteral("您录入的色号名称已经存在!,请更名或加一个识别符号!"), QStringLiteral("信息提示"), QStringLiteral("数据已经成功保存!"), QStringLiteral("加工色号信息"),
          QStringLiteral("btnAddShade"), QStringLiteral("目前还没有记录,请先添加记录!"), makeEditor<TfmSeHaoEdit>, makeList<TfmSehao>,
          [](AppContext &c, const QVariant &id) { return TfmSehao::pickShade(c, nullptr, id); }, QStringLiteral("color_sp-")}},
        {QStringLiteral("laboratory"),
         {QStringLiteral("Oral_ProcessUnit"), QStringLiteral("Unit_Name"), QStringLiteral("Uint_sp"), QStringLiteral("您没有填写加工厂名称!"),
          QStringLiteral("您录入的加工厂名称已经存在!,请更名或加一个识别符号!"), QStringLiteral("信息提示"), QStringLiteral("数据已经成功保存!"), QStringLiteral("义齿加工厂信息"),
          QStringLiteral("btnAddLaboratory"), QStringLiteral("目前没有记录,请添加新记录!"), makeEditor<TfmYCjg_Edit>, makeList<TfmYCJGInfo>,
          [](AppContext &c, const QVariant &id) { return TfmYCJGInfo::pickLaboratory(c, nullptr, id); },
          QStringLiteral("Uint_sp-")}},
    };
    return *all.find(key);
}

// Inserts directly into the table, past the editor and its name rules, and returns the new id.
// Without a code the column is left out of the insert, not set to an empty text.
inline qint64 addRow(Database &db, const CatalogueDef &c, const QString &name, const QString &code = {})
{
    QVariantMap v{{c.nameColumn, name}};
    if (!code.isEmpty())
        v.insert(c.codeColumn, code);
    return db.insertRow(c.table, v);
}

// All four editors call their name field edtName. The search includes nested children and gives
// null if there is no such field.
inline QLineEdit *nameEdit(QWidget *editor)
{
    return editor->findChild<QLineEdit *>(QStringLiteral("edtName"));
}
