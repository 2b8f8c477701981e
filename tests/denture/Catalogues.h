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

struct CatalogueDef {
    QString table, nameColumn, codeColumn;
    QString noName, duplicate, duplicateTitle;
    QString saved; // empty: the editor says nothing after a save
    QString listTitle, addButton, noRecord;
    std::function<TfmDataEdit *(AppContext &, const QString &mode)> editor;
    std::function<TfmBaseChildBrowse *(AppContext &)> list;
    std::function<std::optional<PickedRow>(AppContext &, const QVariant &id)> pick; // none for charge items
    QString pickPrefix;
};

template <class E>
TfmDataEdit *makeEditor(AppContext &ctx, const QString &mode)
{
    return TfmDataEdit::CreateWithMode<E>(ctx, nullptr, mode);
}

template <class L>
TfmBaseChildBrowse *makeList(AppContext &ctx)
{
    return TfmBase::create<L>(ctx, nullptr);
}

inline const CatalogueDef &catalogue(const QString &key)
{
    static const QHash<QString, CatalogueDef> all{
        {QStringLiteral("charge"),
         {QStringLiteral("Oral_ChargeItem"), QStringLiteral("Charge_Name"), QStringLiteral("Charge_sp"), TfmSFxmEdit::kNoName,
          TfmSFxmEdit::kDuplicate, QStringLiteral("信息提醒"), TfmSFxmEdit::kSaved, QStringLiteral("收费项目"),
          QStringLiteral("btnAddItem"), TfmSfXmInfo::kNoRecord, makeEditor<TfmSFxmEdit>, makeList<TfmSfXmInfo>, {}, {}}},
        {QStringLiteral("object"),
         {QStringLiteral("Oral_ProcessObject"), QStringLiteral("Process_ObjectName"), QStringLiteral("obj_sp"),
          TfmJGDX_edit::kNoName, TfmJGDX_edit::kDuplicate, QStringLiteral("信息提示"), {}, QStringLiteral("加工对象"),
          QStringLiteral("btnAddObject"), TfmJGDX::kNoRecord, makeEditor<TfmJGDX_edit>, makeList<TfmJGDX>,
          [](AppContext &c, const QVariant &id) { return TfmJGDX::pickObject(c, nullptr, id); }, QStringLiteral("obj_sp-")}},
        {QStringLiteral("shade"),
         {QStringLiteral("Oral_Color"), QStringLiteral("Color_Name"), QStringLiteral("Color_Sp"), TfmSeHaoEdit::kNoName,
          TfmSeHaoEdit::kDuplicate, QStringLiteral("信息提示"), TfmSeHaoEdit::kSaved, QStringLiteral("加工色号信息"),
          QStringLiteral("btnAddShade"), TfmSehao::kNoRecord, makeEditor<TfmSeHaoEdit>, makeList<TfmSehao>,
          [](AppContext &c, const QVariant &id) { return TfmSehao::pickShade(c, nullptr, id); }, QStringLiteral("color_sp-")}},
        {QStringLiteral("laboratory"),
         {QStringLiteral("Oral_ProcessUnit"), QStringLiteral("Unit_Name"), QStringLiteral("Uint_sp"), TfmYCjg_Edit::kNoName,
          TfmYCjg_Edit::kDuplicate, QStringLiteral("信息提示"), TfmYCjg_Edit::kSaved, QStringLiteral("义齿加工厂信息"),
          QStringLiteral("btnAddLaboratory"), TfmYCJGInfo::kNoRecord, makeEditor<TfmYCjg_Edit>, makeList<TfmYCJGInfo>,
          [](AppContext &c, const QVariant &id) { return TfmYCJGInfo::pickLaboratory(c, nullptr, id); },
          QStringLiteral("Uint_sp-")}},
    };
    return *all.find(key);
}

inline qint64 addRow(Database &db, const CatalogueDef &c, const QString &name, const QString &code = {})
{
    QVariantMap v{{c.nameColumn, name}};
    if (!code.isEmpty())
        v.insert(c.codeColumn, code);
    return db.insertRow(c.table, v);
}

inline QLineEdit *nameEdit(QWidget *editor)
{
    return editor->findChild<QLineEdit *>(QStringLiteral("edtName"));
}
