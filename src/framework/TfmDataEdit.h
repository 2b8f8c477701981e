#pragma once

#include "common/NameRule.h"
#include "framework/FieldBinder.h"
#include "framework/RecordSet.h"
#include "framework/TfmBase.h"
#include "prompt/Prompter.h"

#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class Report;

// The parts of a mode parameter "Add-Oral_Medical-none", "Edit-Oral_Medical-12".
struct ModeParamParts {
    enum class Mode { Add, Edit, Browse };
    Mode mode = Mode::Browse;
    QString table;
    QString key;
    bool valid = false;
    static ModeParamParts parse(const QString &param);
};

// What a record window says when its NameRule refuses a save.
struct NameMessages {
    QString noName;
    QString duplicate;
    QString duplicateTitle = Prompter::kInfoTitle;
};

// The base of every record window: one record of one table, opened to add,
// edit or only view it (the mode parameter), five commands with their keys
// (F3 add, F4 edit, F5 save, F10 cancel, F11 reload, F12 close, Ctrl+Up/Down
// move between controls), the rights, the audit columns (filled by the
// RecordSet), delete asked twice, and the question before leaving unsaved work.
//
// A derived window, in its constructor: sets its title, puts its controls on
// pnlData (addField() places a caption and a control on the form) and binds
// them with binder->bind(control, "Field"); it overrides checkBeforePost()
// for its own checks (showing its own messages) and afterSave() when a save
// should do more. Bound amount boxes (AmountEdit) are checked first on every
// save: one that holds text its rule refuses is named and nothing is stored. It is opened with
//   TfmDataEdit::openWithMode<W>(ctx, owner, "Edit-Oral_Medical-12").
class TfmDataEdit : public TfmBase {
    Q_OBJECT
public:
    TfmDataEdit(AppContext &ctx, QWidget *owner);

    static inline const QString kNoAppend = QStringLiteral("您无新增数据的权限。请与管理员联系!");
    static inline const QString kNoEdit = QStringLiteral("您无修改数据的权限。请与管理员联系!");
    static inline const QString kNoDelete = QStringLiteral("您没有删除数据的权限。请与管理员联系!");
    static inline const QString kAskDelete = QStringLiteral("您确认要删除该记录吗?");
    static inline const QString kNoPrint = QStringLiteral("您没有打印数据的权限,请联系管理员!");

    // Refuses adding, editing and deleting rows of rs without the window's rights,
    // and asks before a delete with the record listing.
    static void guardWithRights(TfmBase &window, RecordSet &rs);
    // The add, save and delete commands on rs, shared with the editing template:
    // false when nothing was done (a refusal has said why; a store error is shown).
    static bool appendRow(TfmBase &window, RecordSet &rs);
    static bool postRow(TfmBase &window, RecordSet &rs);
    static bool deleteRow(TfmBase &window, RecordSet &rs);

    template <class W>
    static W *CreateWithMode(AppContext &ctx, QWidget *owner, const QString &modeParam)
    {
        return createWith<W>(ctx, owner, [&](W *w) { w->setModeParam(modeParam); });
    }
    // Creates, runs modally and destroys; -1 when refused.
    template <class W>
    static int openWithMode(AppContext &ctx, QWidget *owner, const QString &modeParam)
    {
        return runModal(CreateWithMode<W>(ctx, owner, modeParam));
    }

    RecordSet *ADOQueryMaster;
    FieldBinder *binder;
    QToolButton *sbAdd;
    QToolButton *sbEdit;
    QToolButton *sbCancel;
    QToolButton *sbDel;
    QToolButton *sbSave;
    QWidget *pnlData; // the derived window's controls

    QString ModeParam() const { return m_modeParam; }

    // The commands (buttons and keys call these).
    bool addClicked();
    bool editClicked();
    bool saveClicked();
    void cancelClicked();
    virtual bool deleteClicked();
    void reloadClicked();

protected:
    void setModeParam(const QString &param);
    // A caption and a control on the form of pnlData, at a row and a column pair.
    QLabel *addField(int row, int column, const QString &caption, QWidget *control, int columnSpan = 1);
    QGridLayout *form() const { return m_form; }
    // The rows of this window follow rule: checked before checkBeforePost() on
    // every save (a refusal shows the message and puts the focus on nameEdit),
    // and the spelling code made from the name as nameEdit is left and on save.
    void useNameRule(const NameRule &rule, QLineEdit *nameEdit, const NameMessages &messages);
    QHBoxLayout *body() const { return m_body; }

    // A record window that prints its row: the report of templateName filled by
    // fill for the current row's ID; null when there is no row or the store
    // refused (its message is shown).
    std::unique_ptr<Report> recordReport(const QString &templateName,
                                         const std::function<void(Report &, qint64 id)> &fill);
    // 打印 (Preview) and 修改打印 (Design) of that report: only while a row is
    // shown and not edited, and with the print right.
    enum class RecordReportUse { Preview, Design };
    bool showRecordReport(RecordReportUse use, const std::function<std::unique_ptr<Report>()> &make);

    // The derived window's checks before a row is stored; false refuses the save
    // (the check shows its own message).
    virtual bool checkBeforePost() { return true; }
    // After a successful save.
    virtual void afterSave() {}
    // After the record is opened in its mode.
    virtual void afterOpen() {}
    // The control that gets the focus after add.
    virtual QWidget *firstField() const { return nullptr; }

    bool checksRights() const override { return true; }
    void prepare() override;
    bool previewKey(QKeyEvent *event) override;
    void updateButtons();

private:
    bool passesNameRule();
    void makeCode(bool saving);

    QString m_modeParam;
    std::optional<NameRule> m_nameRule;
    QLineEdit *m_nameEdit = nullptr;
    NameMessages m_nameMessages;
    ModeParamParts m_mode;
    QGridLayout *m_form;
    QHBoxLayout *m_body;
};
