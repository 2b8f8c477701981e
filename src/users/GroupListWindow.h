#pragma once

#include "framework/TfmDataBase.h"

class QLineEdit;

// The list-and-edit window of a group table (user groups, program groups):
// each group has an ID and a name that is required and, for new groups, unique.
class GroupListWindow : public TfmDataBase {
    Q_OBJECT
public:
    QLineEdit *edtName;

protected:
    struct Setup {
        QString table;
        QString nameColumn;
        QString nameCaption;  // "用户组名", also the heading of the name column
        QString editCaption;  // the caption of the edit panel
        QString noName;       // a save without a name
        QString duplicate;    // a new group under a taken name
        bool (*nameTaken)(Database &, const QString &name);
        // A new group under a taken name is dropped (rather than kept open for correction).
        bool dropDuplicate = false;
    };
    GroupListWindow(AppContext &ctx, QWidget *owner, Setup setup);

    bool checkBeforePost() override;
    void prepare() override;

private:
    Setup m_setup;
};
