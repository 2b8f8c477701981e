#pragma once

#include "framework/TfmBaseChildBrowse.h"

// The doctors of the clinic ("医生信息"): the list, type-to-search by name or
// spelling code, and the doctor picker of the other windows.
class TfmYSinfo : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmYSinfo(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("医生信息");
    static inline const QString kSelect = QStringLiteral(
        "SELECT ID, Medical_Name, Medical_sex, Medical_sp, Medical_Age, Medical_Birthday, Medical_Title, Medical_Tel, "
        "Medical_Address, Medical_ZipCode, Medical_School, Medical_Qualifications, Medical_Memo, COMPANYID, CREATEMAN, "
        "CREATEDATE, CREATETIME, MODIFYMAN, MODIFYDATE, MODIFYTIME\nFROM Oral_Medical");
    static inline const QString kNoRecord = QStringLiteral("目前没有记录,请添加新记录!");

    // The menu command "医生信息": the list, modally.
    static void openWindow(AppContext &ctx, QWidget *owner);
    // The doctor picker: the chosen doctor's row (read "ID" and "Medical_Name"),
    // nothing when closed without choosing. pickParam e.g. "Medical_sp-" + id.
    static std::optional<PickedRow> pickDoctor(AppContext &ctx, QWidget *owner,
                                               const QString &pickParam = QStringLiteral("0-0-0"));

protected:
    bool typeToSearch() const override { return true; }
    void searchTyped(const QString &text) override;
};
