/*
 * Lists the doctors of Oral_Medical in a browse window that opens either for upkeep, with
 * TfmYsinfo_Edit as its record editor, or as a picker returning the chosen row. Typed search text
 * replaces the list statement with a filtered one built on the same kSelect, so the grid columns
 * keep matching.
 */
#include "catalogues/TfmYSinfo.h"

#include "catalogues/TfmYsinfo_Edit.h"

TfmYSinfo::TfmYSinfo(AppContext &ctx, QWidget *owner) : TfmBaseChildBrowse(ctx, owner)
{
    setRecordEditor<TfmYsinfo_Edit>(kNoRecord);
    setWindowTitle(kTitle);
    setHint(QStringLiteral("Oral_Medical"));
    setListSql(kSelect);
    setColumns({
        GridColumn(QStringLiteral("Medical_Name"), QStringLiteral("医生姓名")).countAll(),
        GridColumn(QStringLiteral("Medical_sex"), QStringLiteral("性别")).wide(50),
        GridColumn(QStringLiteral("Medical_Age"), QStringLiteral("年龄")).hide(),
        GridColumn(QStringLiteral("Medical_Birthday"), QStringLiteral("生日")).fmt(QStringLiteral("yyyy-MM-dd")),
        GridColumn(QStringLiteral("Medical_Title"), QStringLiteral("职称")),
        GridColumn(QStringLiteral("Medical_Tel"), QStringLiteral("联系电话")),
        GridColumn(QStringLiteral("Medical_Address"), QStringLiteral("联系地址")),
        GridColumn(QStringLiteral("Medical_ZipCode"), QStringLiteral("邮编")),
        GridColumn(QStringLiteral("Medical_School"), QStringLiteral("毕业学校")),
        GridColumn(QStringLiteral("Medical_Qualifications"), QStringLiteral("学历")),
        GridColumn(QStringLiteral("Medical_Memo"), QStringLiteral("个人简介")),
    });
    addBottomButton(QStringLiteral("添加医生"), QStringLiteral("btnAddDoctor"), [this] { addClicked(); });
    addMenuButton(QStringLiteral("编辑"));
}

void TfmYSinfo::openWindow(AppContext &ctx, QWidget *owner)
{
    TfmBase::openModal<TfmYSinfo>(ctx, owner);
}

// The result is optional, so callers have to handle the case of no row being picked.
std::optional<PickedRow> TfmYSinfo::pickDoctor(AppContext &ctx, QWidget *owner, const QString &pickParam)
{
    return pick<TfmYSinfo>(ctx, owner, pickParam);
}

void TfmYSinfo::searchTyped(const QString &text)
{
    const Dialect &d = ctx().db.dialect();
    const QString pattern = Dialect::containsPattern(text);
    // The condition is appended to kSelect, which therefore must not end in a WHERE or ORDER BY
    // clause of its own. The typed text travels as a bound value, and the pattern is passed twice
    // because each of the two LIKE tests has its own placeholder.
    reopenWith(kSelect + QStringLiteral(" WHERE ") + d.like(QStringLiteral("Medical_sp"), QStringLiteral("?"))
                   + QStringLiteral(" OR ") + d.like(QStringLiteral("Medical_Name"), QStringLiteral("?")),
               {pattern, pattern}, kFindError);
}
