/*
 * Turns a mode string into an open record with a form, a button bar and shortcut keys.
 * setModeParam() has to come first, because prepare() opens the row from what it parsed and then
 * starts the add or edit. From there the record set's signals keep the buttons in step through
 * updateButtons(). Buttons and keys end in the same command methods, which lean on the record
 * set's state and on the hooks the constructor hangs on it.
 */
#include "framework/TfmDataEdit.h"

#include "common/AccessibleNames.h"
#include "common/StoreGuard.h"
#include "framework/Report.h"
#include "framework/WaitNotice.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Splits at every hyphen, so "Edit-Oral_Medical-12" gives Edit, the table Oral_Medical and the key
// "12". With fewer than two parts or an unknown mode word the result keeps valid = false, which
// prepare() turns into an error.
ModeParamParts ModeParamParts::parse(const QString &param)
{
    ModeParamParts p;
    const QStringList parts = param.split(u'-');
    if (parts.size() < 2)
        return p;
    const QString mode = parts.at(0).trimmed();
    if (mode.compare(QStringLiteral("Add"), Qt::CaseInsensitive) == 0)
        p.mode = Mode::Add;
    else if (mode.compare(QStringLiteral("Edit"), Qt::CaseInsensitive) == 0)
        p.mode = Mode::Edit;
    else if (mode.compare(QStringLiteral("Browse"), Qt::CaseInsensitive) == 0)
        p.mode = Mode::Browse;
    else
        return p;
    p.table = parts.at(1).trimmed();
    // The remaining parts are joined again so a key may hold hyphens itself: "Edit-T--5" splits
    // into Edit, T, an empty part and 5, and the key becomes "-5".
    p.key = parts.mid(2).join(u'-').trimmed();
    // An empty key still counts as valid, since adding needs none.
    p.valid = !p.table.isEmpty();
    return p;
}

TfmDataEdit::TfmDataEdit(AppContext &ctx, QWidget *owner) : TfmBase(ctx, owner)
{
    ADOQueryMaster = new RecordSet(ctx, this);
    ADOQueryMaster->setObjectName(QStringLiteral("ADOQueryMaster"));
    binder = new FieldBinder(ADOQueryMaster, this);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlButtons"));
    bar->setStyleSheet(QStringLiteral("#pnlButtons { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f8fc,"
                                      " stop:1 #e3e9f3); border-bottom: 1px solid #b9c4d6; }"));
    auto *barLay = new QHBoxLayout(bar);
    barLay->setContentsMargins(6, 4, 6, 4);
    // The caption feeds three texts: "增加 &A" with key F3 shows as it stands, is named "增加" for
    // accessibility (marker and space removed, first two characters kept) and gets the tooltip "增加
    // A (F3)".
    auto button = [&](const char *name, const QString &caption, QStyle::StandardPixmap icon, const QString &key) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAccessibleName(QString(caption).remove(u'&').remove(u' ').left(2));
        b->setToolTip(QString(caption).remove(u'&') + QStringLiteral(" (") + key + u')');
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        barLay->addWidget(b);
        return b;
    };
    sbAdd = button("sbAdd", QStringLiteral("增加 &A"), QStyle::SP_FileIcon, QStringLiteral("F3"));
    sbEdit = button("sbEdit", QStringLiteral("修改 &M"), QStyle::SP_FileDialogDetailedView, QStringLiteral("F4"));
    sbCancel = button("sbCancel", QStringLiteral("取消 &C"), QStyle::SP_DialogCancelButton, QStringLiteral("F10"));
    sbDel = button("sbDel", QStringLiteral("删除 &D"), QStyle::SP_TrashIcon, QStringLiteral("Del"));
    sbSave = button("sbSave", QStringLiteral("保存 &S"), QStyle::SP_DialogSaveButton, QStringLiteral("F5"));
    // Replaces the tooltip that named Del, a key previewKey() below has no case for.
    sbDel->setToolTip(QStringLiteral("删除"));
    barLay->addStretch();

    pnlData = new QWidget(this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    m_form = new QGridLayout(pnlData);
    m_form->setContentsMargins(12, 12, 12, 12);
    m_form->setHorizontalSpacing(8);
    m_form->setVerticalSpacing(8);

    // The form takes the stretch, so a widget that a derived class adds to body() later sits to
    // its right without claiming spare width.
    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(pnlData, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addLayout(m_body, 1);

    connect(sbAdd, &QToolButton::clicked, this, &TfmDataEdit::addClicked);
    connect(sbEdit, &QToolButton::clicked, this, &TfmDataEdit::editClicked);
    connect(sbSave, &QToolButton::clicked, this, &TfmDataEdit::saveClicked);
    connect(sbCancel, &QToolButton::clicked, this, &TfmDataEdit::cancelClicked);
    connect(sbDel, &QToolButton::clicked, this, &TfmDataEdit::deleteClicked);
    // State, row and value changes all lead to updateButtons(), so the commands need not refresh
    // the buttons themselves.
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, &TfmDataEdit::updateButtons);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmDataEdit::updateButtons);
    connect(ADOQueryMaster, &RecordSet::valueChanged, this, &TfmDataEdit::updateButtons);

    guardWithRights(*this, *ADOQueryMaster);
    // The checks stop at the first refusal, so the user sees one message at a time. The virtual
    // checkBeforePost() is reached only when a row is posted, long after construction, so the
    // derived override is the one that runs.
    ADOQueryMaster->addBeforePost(
        [this](RecordSet &) { return binder->checkAmounts(this->ctx().prompter) && passesNameRule() && checkBeforePost(); });
    updateButtons();
}

// The hooks hold the window by reference, so it must outlive their use by rs. They read the rights
// at the moment of each command, which lets rights set after the constructor still count.
void TfmDataEdit::guardWithRights(TfmBase &w, RecordSet &rs)
{
    // The rights and the delete listing guard the record itself, so every way to
    // add, edit or delete (buttons, keys, a derived command) passes them.
    auto refuse = [&w](const QString &message) {
        w.ctx().prompter.MsgWarn(message);
        return false;
    };
    rs.addBeforeInsert([&w, refuse](RecordSet &) { return w.CanAppend || refuse(kNoAppend); });
    rs.addBeforeEdit([&w, refuse](RecordSet &) { return w.CanEdit || refuse(kNoEdit); });
    rs.addBeforeDelete([&w, refuse](RecordSet &r) {
        // The right is tested before the listing is built, so a user without it is not asked to
        // confirm.
        if (!w.CanDelete)
            return refuse(kNoDelete);
        return w.ctx().prompter.MsgAskOKCancel(RecordListing(r, r.currentRow()), QStringLiteral("删除提醒"))
            == PromptButton::Ok;
    });
}

// Call this once per window: each call adds another connection, and makeCode() would then run
// several times whenever the name field is left.
void TfmDataEdit::useNameRule(const NameRule &rule, QLineEdit *nameEdit, const NameMessages &messages)
{
    m_nameRule = rule;
    m_nameEdit = nameEdit;
    m_nameMessages = messages;
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] { makeCode(false); });
}

// Asks the rule for a code from the current name and code, and writes it into the record. Outside
// add or edit it does nothing, so leaving the field while browsing cannot change a row.
void TfmDataEdit::makeCode(bool saving)
{
    RecordSet *rs = ADOQueryMaster;
    if (!m_nameRule || !rs->isEditing())
        return;
    // The flag is read and then cleared, so one change to the name is reported as a change to the
    // rule once; leaving the field again untouched passes false.
    const bool changed = m_nameEdit->isModified();
    m_nameEdit->setModified(false);
    const std::optional<QString> code = m_nameRule->codeFor(
        rs->value(m_nameRule->nameColumn()).toString(), rs->value(m_nameRule->codeColumn()).toString(), changed, saving);
    // No result leaves the code column as it is, while an empty result stores null instead of an
    // empty string.
    if (code)
        rs->setValue(m_nameRule->codeColumn(), code->isEmpty() ? QVariant() : QVariant(*code));
}

// Runs inside the before-post hook, where false stops the save. Windows without a rule pass
// straight through.
bool TfmDataEdit::passesNameRule()
{
    if (!m_nameRule)
        return true;
    RecordSet *rs = ADOQueryMaster;
    // A row being inserted has no stored ID yet, so -1 stands in for it; an edited row passes its
    // own ID to the check.
    const qint64 id = rs->state() == RecordSet::State::Insert ? -1 : rs->currentId();
    NameRule::Verdict verdict;
    // A store error also refuses the save, and leaving here keeps the switch from reading a
    // verdict that was never set.
    if (!runGuarded(ctx().prompter, [&] {
        verdict = m_nameRule->check(ctx().db, rs->value(m_nameRule->nameColumn()).toString(), id);
    }))
        return false;
    switch (verdict) {
    case NameRule::Verdict::NoName: ctx().prompter.MsgWarn(m_nameMessages.noName); break;
    case NameRule::Verdict::Duplicate:
        ctx().prompter.MsgWarn(m_nameMessages.duplicate, m_nameMessages.duplicateTitle);
        break;
    case NameRule::Verdict::Ok:
        makeCode(true); // saved straight from the name field, the name was never left
        return true;
    }
    // Both refusals land here, so the user can correct the name at once.
    m_nameEdit->setFocus();
    return false;
}

// An unknown table raises no error yet; the string is kept so prepare() can quote it in its
// message.
void TfmDataEdit::setModeParam(const QString &param)
{
    m_modeParam = param;
    m_mode = ModeParamParts::parse(param);
    // The table is known before the data opens, so the controls know their sizes.
    if (m_mode.valid && Schema::table(m_mode.table))
        ADOQueryMaster->setTable(m_mode.table);
}

// Each logical column takes two grid columns, caption then control: column 1 puts the label in
// grid column 2 and the control in 3.
QLabel *TfmDataEdit::addField(int row, int column, const QString &caption, QWidget *control, int columnSpan)
{
    auto *label = new QLabel(caption, pnlData);
    label->setBuddy(control);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AccessibleNames::giveCaption(control, caption);
    m_form->addWidget(label, row, column * 2);
    // The span counts pairs but leaves out the control's own caption cell: a span of 2 covers 2 *
    // 2 - 1 = 3 grid columns, ending level with the control of the next pair.
    m_form->addWidget(control, row, column * 2 + 1, 1, columnSpan * 2 - 1);
    return label;
}

// Opens the data before changing state, because append() and edit() work on an open record set.
// Browse mode stops after the open.
void TfmDataEdit::prepare()
{
    if (!m_mode.valid || !Schema::table(m_mode.table))
        throw DbError(QStringLiteral("打开窗口的参数不正确: %1").arg(m_modeParam));
    // The name comes from the schema entry and not from the parameter text, since it is pasted
    // into the SQL where a placeholder cannot stand.
    const QString table = Schema::table(m_mode.table)->name;
    ADOQueryMaster->setTable(table);
    if (m_mode.mode == ModeParamParts::Mode::Add) {
        // Gives the table's columns without rows, on the rule that stored IDs are not negative.
        ADOQueryMaster->setSql(QStringLiteral("SELECT * FROM %1 WHERE ID < 0").arg(table));
    } else {
        bool ok = false;
        const qlonglong id = m_mode.key.toLongLong(&ok);
        // A key that is not a number becomes -1, so the window opens without a row instead of
        // failing.
        ADOQueryMaster->setSql(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table), {ok ? QVariant(id) : QVariant(-1)});
    }
    ADOQueryMaster->open();
    if (m_mode.mode == ModeParamParts::Mode::Add) {
        try {
            ADOQueryMaster->append(); // refused: the window shows no record
        } catch (const DbError &) {
        }
    } else if (m_mode.mode == ModeParamParts::Mode::Edit) {
        ADOQueryMaster->edit();
    }
    // Derived windows get their turn once the mode is in effect, and the buttons are set after
    // that so they reflect what afterOpen() changed.
    afterOpen();
    updateButtons();
}

// Follows state and current row only. Rights are left out, so a user lacking one can still press
// the button and is told why by the hook.
void TfmDataEdit::updateButtons()
{
    const RecordSet *rs = ADOQueryMaster;
    const bool browse = rs->state() == RecordSet::State::Browse;
    const bool editing = rs->isEditing();
    const bool row = rs->currentRow() >= 0;
    sbAdd->setEnabled(browse);
    sbEdit->setEnabled(browse && row);
    sbDel->setEnabled(browse && row);
    sbCancel->setEnabled(editing);
    sbSave->setEnabled(editing);
}

// Requires Browse, so a second add cannot start on top of unsaved input. The false handed to
// runGuarded() is the result when the store fails.
bool TfmDataEdit::appendRow(TfmBase &w, RecordSet &rs)
{
    if (rs.state() != RecordSet::State::Browse)
        return false;
    return runGuarded(w.ctx().prompter, false, [&] { return rs.append(); });
}

bool TfmDataEdit::postRow(TfmBase &w, RecordSet &rs)
{
    if (!rs.isEditing())
        return false;
    // False: a check refused and said why, or the store refused and the row keeps its state.
    return runGuarded(w.ctx().prompter, false, [&] { return rs.post(); });
}

// After the question here, deleteCurrent() meets the hook from guardWithRights(), which shows the
// record listing and asks a second time.
bool TfmDataEdit::deleteRow(TfmBase &w, RecordSet &rs)
{
    if (rs.state() != RecordSet::State::Browse || rs.currentRow() < 0)
        return false;
    return runGuarded(w.ctx().prompter, false, [&] {
        // A row others still refer to is refused before any question.
        if (!rs.checkDeletable())
            return false;
        if (w.ctx().prompter.MsgAskOKCancel(kAskDelete, QStringLiteral("删除提示")) != PromptButton::Ok)
            return false;
        return rs.deleteCurrent();
    });
}

// The focus moves only after a row was really added; firstField() may return null, and then it
// stays where it is.
bool TfmDataEdit::addClicked()
{
    if (!appendRow(*this, *ADOQueryMaster))
        return false;
    if (QWidget *f = firstField())
        f->setFocus();
    return true;
}

// The state test matters for F4, which reaches this method even while the button is disabled.
bool TfmDataEdit::editClicked()
{
    if (ADOQueryMaster->state() != RecordSet::State::Browse)
        return false;
    return ADOQueryMaster->edit();
}

// afterSave() runs only when the row was stored, so overrides can rely on that.
bool TfmDataEdit::saveClicked()
{
    if (!postRow(*this, *ADOQueryMaster))
        return false;
    afterSave();
    return true;
}

void TfmDataEdit::cancelClicked()
{
    ADOQueryMaster->cancel();
}

bool TfmDataEdit::deleteClicked()
{
    return deleteRow(*this, *ADOQueryMaster);
}

// A negative ID means there is no stored row to print. If fill fails, the half-filled report is
// destroyed on return and the caller gets null.
std::unique_ptr<Report> TfmDataEdit::recordReport(const QString &templateName,
                                                  const std::function<void(Report &, qint64 id)> &fill)
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0)
        return nullptr;
    auto report = std::make_unique<Report>(ctx(), templateName);
    if (!runGuarded(ctx().prompter, [&] { fill(*report, id); }))
        return nullptr;
    return report;
}

// make is called only after the state and the print right are checked, so a refused request does
// not build or fill a report.
bool TfmDataEdit::showRecordReport(RecordReportUse use, const std::function<std::unique_ptr<Report>()> &make)
{
    const RecordSet *rs = ADOQueryMaster;
    if (rs->state() != RecordSet::State::Browse || rs->currentRow() < 0)
        return false;
    if (!CanPrint) {
        ctx().prompter.MsgWarn(kNoPrint);
        return false;
    }
    std::unique_ptr<Report> report = make();
    if (!report)
        return false;
    return use == RecordReportUse::Preview ? report->preview(this) : report->edit(this);
}

// Replaces the query with one by ID, because the query of an add window (ID < 0) would lose the
// rows added since it opened.
void TfmDataEdit::reloadClicked()
{
    if (ADOQueryMaster->state() != RecordSet::State::Browse)
        return;
    WaitNotice wait(this);
    // The rows this window holds, added ones included, read again from the store.
    QVariantList ids;
    for (int r = 0; r < ADOQueryMaster->rowCount(); ++r) {
        const QVariant id = ADOQueryMaster->value(r, QStringLiteral("ID"));
        if (!id.isNull())
            ids << id;
    }
    // For IDs 12 and 15 this builds "ID IN (?,?)" with both bound as values. With no IDs the
    // earlier query stays, since an empty list is not valid SQL in common databases.
    if (!ids.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < ids.size(); ++i)
            marks << QStringLiteral("?");
        ADOQueryMaster->setSql(
            QStringLiteral("SELECT * FROM %1 WHERE ID IN (%2) ORDER BY ID").arg(ADOQueryMaster->table(), marks.join(u',')), ids);
    }
    // Painting is held back while the controls are refilled, and is turned on again after
    // runGuarded() so that a failed open does not leave the form frozen.
    pnlData->setUpdatesEnabled(false);
    runGuarded(ctx().prompter, [&] {
        ADOQueryMaster->open();
        // The rows come ordered by ID, so this lands on the highest one, whichever row was current
        // before.
        ADOQueryMaster->last();
    });
    pnlData->setUpdatesEnabled(true);
}

// A command key counts as handled even when its command refuses, so it does not travel on to other
// controls. Keys without a case, F12 among them, go to the base class.
bool TfmDataEdit::previewKey(QKeyEvent *e)
{
    // The keypad flag is dropped so the same keys on the numeric pad match too.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_F3: addClicked(); return true;
        case Qt::Key_F4: editClicked(); return true;
        case Qt::Key_F5: saveClicked(); return true;
        case Qt::Key_F10: cancelClicked(); return true;
        case Qt::Key_F11: reloadClicked(); return true;
        default: break;
        }
    }
    if (mods == Qt::ControlModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        focusNextControl(e->key() == Qt::Key_Down);
        return true;
    }
    return TfmBase::previewKey(e);
}
