#pragma once

#include "denture/ProcessSteps.h"
#include "framework/TfmBaseChildBrowse.h"

class FloatingPanel;
class QCheckBox;
class QDateEdit;
class QPushButton;

// Processing order progress ("加工进度"): the orders not fitted yet, where each
// stands (sent, back from the laboratory, fitted, returned for rework) with
// its dates, and which are late at which step ("只显示超期": the due list).
// The step buttons act on the current order on the day chosen; "关联收费"
// links the order to the bill line that charged the patient for it.
class TfmProcessSteps : public TfmBaseChildBrowse {
    Q_OBJECT
public:
    TfmProcessSteps(AppContext &ctx, QWidget *owner);

    static inline const QString kTitle = QStringLiteral("加工进度");
    static inline const QString kNoOrder = QStringLiteral("目前还没有记录,请先添加记录!");

    static void openWindow(AppContext &ctx, QWidget *owner);

    QDateEdit *dtStep;     // the day a step is recorded on
    QCheckBox *cbLateOnly; // "只显示超期"
    FloatingPanel *pnlLink;
    RecordSet *qyLines;
    GridView *grdLines;
    QPushButton *btnLink;
    QPushButton *btnUnlink;

    // The commands (buttons call these).
    bool step(ProcessSteps::Action action);
    void openLinkPanel();
    bool link(bool unlink = false);
    void showLateOnly(bool on);

protected:
    void ShowAll() override { reopenList(); }

private:
    ProcessSteps::State stateOf(int row) const;
    ProcessSteps::State stateOfLoaded(int loadedRow) const;
    void narrow();

    bool m_narrowing = false;
};
