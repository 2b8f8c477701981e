/*
 * Edits one processing order held in ADOQueryMaster. Plain values reach the record through the
 * binder, whereas the six pick fields and the rich-text chart are carried by hand: the pickers
 * write an ID with setValue, and chartEdited stores the document as it changes. In the other
 * direction the record set's signals redraw the names, the chart, the due label and the enabled
 * state. Two members tie this together: m_picked remembers the names of freshly picked rows, and
 * m_loadingChart keeps a chart being loaded from being stored as an edit.
 */
#include "denture/TfmYCJGGL_Edit.h"

#include "common/WindowRoutines.h"
#include "denture/ProcessOrders.h"
#include "denture/ProcessPanels.h"
#include "denture/TfmJGDX.h"
#include "denture/TfmSehao.h"
#include "denture/TfmYCJGInfo.h"
#include "framework/AmountEdit.h"
#include "framework/DateBox.h"
#include "framework/WindowLinks.h"
#include "notation/TfmpicGen.h"
#include "notation/ToothSymbols.h"
#include "patients/PatientPickPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QToolButton>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Shared by showChart and chartEdited, so the chart is read from and written to the same field.
const QString kChartField = QStringLiteral("Process_ToothPosition");

// Null and invalid values give an empty string; toLongLong alone would turn both into 0 and show
// an ID that was not chosen. An ID of 12 gives "12".
QString idText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : QString::number(v.toLongLong());
}

} // namespace

// connectCommands has to come last: it connects buttons, chart and panels created by the steps
// before it, and those pointers have no value until then.
TfmYCJGGL_Edit::TfmYCJGGL_Edit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner)
{
    setObjectName(QStringLiteral("fmYCJGGL_Edit"));
    setWindowTitle(kTitle);
    resize(1160, 560);
    ProcessOrders::declareFields(*ADOQueryMaster, [this] { return this->ctx().clock.today(); });

    buildFields();
    buildChart();
    pnlPatient = new PatientPickPanel(ctx, this);
    pnlTerms = new TermPickPanel(ctx, this);

    // A new order starts dated today with one piece; this handler leaves the other fields alone.
    ADOQueryMaster->addOnNewRecord([this](RecordSet &rs) {
        rs.setValue(QStringLiteral("Process_Date"), this->ctx().clock.today());
        rs.setValue(QStringLiteral("Process_Count"), 1);
    });

    connectCommands();
}

// The binder serves the plain controls only. The pick fields are left out because showPickFields
// fills them and the pickers write them.
void TfmYCJGGL_Edit::buildFields()
{
    fPatient = makePickField(0, 0, QStringLiteral("患者编号"), QStringLiteral("Process_Patient"), ProcessOrders::kPatientName, "Patient");
    fUnit = makePickField(0, 1, QStringLiteral("加工单位"), QStringLiteral("Process_Unit"), ProcessOrders::kUnitName, "Unit");
    fTakeMan = makePickField(1, 0, QStringLiteral("取件人"), QStringLiteral("Process_TakeMan"), ProcessOrders::kTakeManName, "TakeMan");
    fDoctor = makePickField(1, 1, QStringLiteral("医生"), QStringLiteral("Process_Medical"), ProcessOrders::kDoctorName, "Doctor");
    fObject = makePickField(2, 0, QStringLiteral("加工内容"), QStringLiteral("Process_object"), ProcessOrders::kObjectName, "Object");
    fColor = makePickField(2, 1, QStringLiteral("色号"), QStringLiteral("Process_Color"), ProcessOrders::kColorName, "Color");

    auto amount = [this](const char *name, const AmountRule &rule) {
        auto *a = new AmountEdit(rule, pnlData);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    edtDays = amount("edtDays", AmountRule::count());
    edtCount = amount("edtCount", AmountRule::count());
    edtPrice = amount("edtPrice", AmountRule::money());
    edtPatientPrice = amount("edtPatientPrice", AmountRule::money());
    dtDate = NewControl<DateBox>(pnlData, QStringLiteral("dtDate"));
    dtFinish = NewControl<DateBox>(pnlData, QStringLiteral("dtFinish"));
    // Both boxes take today from ctx().clock, the source also used for a new order's date and for
    // the due label.
    for (DateBox *d : {dtDate, dtFinish})
        d->setToday(ctx().clock.today());
    // Calculated from other fields, so it has no binding; updateDue fills it.
    lblDue = NewControl<QLabel>(pnlData, QStringLiteral("lblDue"));
    mmMemo = NewControl<QPlainTextEdit>(pnlData, QStringLiteral("mmMemo"));
    mmMemo->setMaximumHeight(90);

    addField(3, 0, QStringLiteral("需要天数"), edtDays);
    addField(3, 1, QStringLiteral("加工件数"), edtCount);
    addField(4, 0, QStringLiteral("成本价"), edtPrice);
    addField(4, 1, QStringLiteral("对患者价格"), edtPatientPrice);
    addField(5, 0, QStringLiteral("发生日期"), dtDate);
    addField(5, 1, QStringLiteral("完工时间"), dtFinish);
    addField(6, 0, QStringLiteral("到期日期"), lblDue, 2);
    addField(7, 0, QStringLiteral("备注"), mmMemo, 2);
    // Row 8 lies below the last field, so spare height gathers there instead of pulling the rows
    // apart.
    form()->setRowStretch(8, 1);
    form()->setColumnStretch(1, 1);
    form()->setColumnStretch(3, 1);

    binder->bind(edtDays, QStringLiteral("Process_Days"));
    binder->bind(edtCount, QStringLiteral("Process_Count"));
    binder->bind(edtPrice, QStringLiteral("Process_Price"));
    binder->bind(edtPatientPrice, QStringLiteral("Process_PatientPrice"));
    binder->bind(dtDate, QStringLiteral("Process_Date"));
    binder->bind(dtFinish, QStringLiteral("Process_FinishDate"));
    binder->bind(mmMemo, QStringLiteral("Process_Memo"));
}

// The tooth-position chart beside the fields.
void TfmYCJGGL_Edit::buildChart()
{
    auto *chartBox = new QGroupBox(QStringLiteral("牙位图"), this);
    chartBox->setObjectName(QStringLiteral("gbChart"));
    auto *cl = new QVBoxLayout(chartBox);
    auto *buttons = new QHBoxLayout;
    btnSymbol = Named(new QPushButton(QStringLiteral("插入牙位图"), chartBox), QStringLiteral("btnSymbol"), QStringLiteral("插入牙位图"));
    btnTerm = Named(new QPushButton(QStringLiteral("插入专业术语"), chartBox), QStringLiteral("btnTerm"), QStringLiteral("插入专业术语"));
    // In a dialog an auto-default button can be pressed by Enter; these two must not start an
    // insertion that way.
    for (QPushButton *b : {btnSymbol, btnTerm}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    cl->addLayout(buttons);
    reChart = Named(new QTextEdit(chartBox), QStringLiteral("reChart"), QStringLiteral("牙位图"));
    // Lets formatted text be pasted or dropped in with its formatting; otherwise it would arrive
    // as plain text.
    reChart->setAcceptRichText(true);
    cl->addWidget(reChart, 1);
    chartBox->setMinimumWidth(330);
    chartBox->setMaximumWidth(440);
    body()->addWidget(chartBox);
}

// Wires both directions: buttons and panels to the commands that change the record, then the
// record set's signals to the methods that redraw the window from it.
void TfmYCJGGL_Edit::connectCommands()
{
    connect(fPatient.button, &QToolButton::clicked, this, &TfmYCJGGL_Edit::showPatients);
    connect(fUnit.button, &QToolButton::clicked, this, &TfmYCJGGL_Edit::pickLaboratory);
    connect(fTakeMan.button, &QToolButton::clicked, this, &TfmYCJGGL_Edit::pickTakeMan);
    connect(fDoctor.button, &QToolButton::clicked, this, &TfmYCJGGL_Edit::pickDoctor);
    connect(fObject.button, &QToolButton::clicked, this, &TfmYCJGGL_Edit::pickObject);
    connect(fColor.button, &QToolButton::clicked, this, &TfmYCJGGL_Edit::pickShade);
    connect(btnSymbol, &QPushButton::clicked, this, &TfmYCJGGL_Edit::insertSymbol);
    connect(btnTerm, &QPushButton::clicked, this, &TfmYCJGGL_Edit::showTerms);
    connect(pnlTerms, &TermPickPanel::termChosen, this, &TfmYCJGGL_Edit::insertTerm);
    connect(reChart, &QTextEdit::textChanged, this, &TfmYCJGGL_Edit::chartEdited);
    connect(pnlPatient, &PatientPickPanel::clicked, this, [this](qint64 id) {
        if (!ADOQueryMaster->isEditing())
            return;
        // The signal carries just the ID, so the name is taken from the panel's current row.
        const int row = pnlPatient->patients->currentRow();
        // Remember the name before setValue: the value change leads to showPickFields, which needs
        // the name if the lookup has none yet.
        m_picked.insert(fPatient.field, {id, pnlPatient->patients->value(row, QStringLiteral("hz_Name")).toString()});
        ADOQueryMaster->setValue(fPatient.field, id);
    });

    // After a reset or a row change another order may be showing, so names, chart and due label
    // are all redrawn.
    connect(ADOQueryMaster, &RecordSet::reset, this, [this] {
        showPickFields();
        showChart();
        updateDue();
    });
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, [this] {
        showPickFields();
        showChart();
        updateDue();
    });
    // The chart is left out on purpose: chartEdited itself sets a value while the user types, and
    // reloading the document here would replace the text under the cursor.
    connect(ADOQueryMaster, &RecordSet::valueChanged, this, [this] {
        showPickFields();
        updateDue();
    });
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, [this] {
        updateEditable();
        // A cancelled edit brings the stored chart back.
        if (!ADOQueryMaster->isEditing())
            showChart();
    });
}

// Builds one pick field as a read-only ID box, a button and a name label. The name argument
// becomes the ending of the object names: "Unit" gives edtUnit, btnUnit and lblUnit. The returned
// struct holds the widgets that the other methods work on.
TfmYCJGGL_Edit::PickField TfmYCJGGL_Edit::makePickField(int row, int column, const QString &caption, const QString &field,
                                                        const QString &nameField, const char *name)
{
    PickField f;
    f.field = field;
    auto *box = new QWidget(pnlData);
    auto *lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    f.edit = Named(new QLineEdit(box), QStringLiteral("edt") + QString::fromLatin1(name), caption);
    // The ID is not typed, so it can come only from a chosen row or the stored order.
    f.edit->setReadOnly(true);
    f.edit->setFixedWidth(60);
    f.button = Named(new QToolButton(box), QStringLiteral("btn") + QString::fromLatin1(name), QStringLiteral("选择") + caption);
    f.button->setText(QStringLiteral("…"));
    f.button->setToolTip(QStringLiteral("选择") + caption);
    f.name = Named(new QLabel(box), QStringLiteral("lbl") + QString::fromLatin1(name), caption + QStringLiteral("名称"));
    f.name->setMinimumWidth(90);
    f.name->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(f.edit);
    lay->addWidget(f.button);
    lay->addWidget(f.name, 1);
    addField(row, column, caption, box);
    // showPickFields finds the looked-up name through this entry; a field left out of the map
    // would have no name field to read.
    m_nameFields.insert(field, nameField);
    return f;
}

// Entry starts at the laboratory's button, not at the patient, though the patient is the first
// field on the form.
QWidget *TfmYCJGGL_Edit::firstField() const
{
    return fUnit.button;
}

// Enabling comes before the focus, because a disabled button cannot take it.
void TfmYCJGGL_Edit::afterOpen()
{
    updateEditable();
    if (ADOQueryMaster->isEditing())
        fUnit.button->setFocus();
}

void TfmYCJGGL_Edit::afterSave()
{
    ctx().prompter.MsgWarn(kSaved);
}

// Common end of the five list pickers; the patient panel has its own handler. nameColumn is a
// column of the picker's list, such as "Unit_Name", not a field of the order. The edit state is
// tested again here, after the picker has closed, although the callers test it before opening.
void TfmYCJGGL_Edit::takePicked(PickField &f, const std::optional<PickedRow> &row, const QString &nameColumn)
{
    // Closing the picker without choosing keeps what the field held.
    if (!row || row->id() < 0 || !ADOQueryMaster->isEditing())
        return;
    // Stored ahead of setValue for the same reason as in the patient handler: the redraw that
    // follows may need this name.
    m_picked.insert(f.field, {row->id(), row->value(nameColumn).toString()});
    ADOQueryMaster->setValue(f.field, row->id());
}

// Outside editing the picker does not open at all, since its result could not be stored. The
// present ID is passed as text, empty when no laboratory is set, so the picker can start on it.
// pickObject and pickShade follow the same pattern.
void TfmYCJGGL_Edit::pickLaboratory()
{
    if (ADOQueryMaster->isEditing())
        takePicked(fUnit, TfmYCJGInfo::pickLaboratory(ctx(), this, idText(ADOQueryMaster->value(fUnit.field))),
                   QStringLiteral("Unit_Name"));
}

void TfmYCJGGL_Edit::pickObject()
{
    if (ADOQueryMaster->isEditing())
        takePicked(fObject, TfmJGDX::pickObject(ctx(), this, idText(ADOQueryMaster->value(fObject.field))),
                   QStringLiteral("Process_ObjectName"));
}

void TfmYCJGGL_Edit::pickShade()
{
    if (ADOQueryMaster->isEditing())
        takePicked(fColor, TfmSehao::pickShade(ctx(), this, idText(ADOQueryMaster->value(fColor.field))),
                   QStringLiteral("Color_Name"));
}

// This picker is reached through WindowLinks and gets its "Medical_sp-" prefix here; pickShade, by
// contrast, passes a bare ID and TfmSehao adds the prefix.
void TfmYCJGGL_Edit::pickDoctor()
{
    if (ADOQueryMaster->isEditing())
        takePicked(fDoctor,
                   WindowLinks::get().pickDoctor(ctx(), this, QStringLiteral("Medical_sp-") + idText(ADOQueryMaster->value(fDoctor.field))),
                   QStringLiteral("Medical_Name"));
}

// Uses the same picker and the same name column as pickDoctor; the difference is that the ID goes
// into fTakeMan.
void TfmYCJGGL_Edit::pickTakeMan()
{
    if (ADOQueryMaster->isEditing())
        takePicked(fTakeMan,
                   WindowLinks::get().pickDoctor(ctx(), this, QStringLiteral("Medical_sp-") + idText(ADOQueryMaster->value(fTakeMan.field))),
                   QStringLiteral("Medical_Name"));
}

// Returns nothing to store: the choice arrives later through the panel's clicked signal, handled
// in connectCommands.
void TfmYCJGGL_Edit::showPatients()
{
    if (ADOQueryMaster->isEditing())
        pnlPatient->open();
}

// Shows each ID with a name from one of two sources: the looked-up field of the order, or the name
// remembered at picking. If laboratory 12 was just added in the picker, its lookup is empty, but
// m_picked holds 12 with its name and the label is filled. On an order with laboratory 7 and no
// name, 12 does not match and the label stays empty.
void TfmYCJGGL_Edit::showPickFields()
{
    if (ADOQueryMaster->currentRow() < 0) {
        for (PickField *f : {&fPatient, &fUnit, &fTakeMan, &fDoctor, &fObject, &fColor}) {
            f->edit->clear();
            f->name->clear();
        }
        return;
    }
    for (PickField *f : {&fPatient, &fUnit, &fTakeMan, &fDoctor, &fObject, &fColor}) {
        const QVariant id = ADOQueryMaster->value(f->field);
        f->edit->setText(idText(id));
        QString name = ADOQueryMaster->value(m_nameFields.value(f->field)).toString();
        // A row added in the picker after this window opened is not in the lookup yet.
        if (name.isEmpty() && !id.isNull()) {
            // The ID -1 stands for a field in which nothing has been picked yet.
            const auto picked = m_picked.value(f->field, {-1, QString()});
            if (picked.first == id.toLongLong())
                name = picked.second;
        }
        f->name->setText(name);
    }
}

// Loading or clearing the document emits textChanged. The flag is raised around both, or
// chartEdited would store the chart again as if the user had changed it.
void TfmYCJGGL_Edit::showChart()
{
    m_loadingChart = true;
    if (ADOQueryMaster->currentRow() >= 0)
        ProcessOrders::loadChart(*reChart->document(), ADOQueryMaster->value(kChartField));
    else
        reChart->clear();
    m_loadingChart = false;
}

// Stores the whole document on each change, so the record already holds the chart when it is saved
// and no extra collecting step is needed.
void TfmYCJGGL_Edit::chartEdited()
{
    if (m_loadingChart || !ADOQueryMaster->isEditing())
        return;
    ADOQueryMaster->setValue(kChartField, ProcessOrders::storeChart(*reChart->document()));
}

// Recalculates the label from the order's date, days and finish date, so it follows unsaved
// changes too.
void TfmYCJGGL_Edit::updateDue()
{
    if (ADOQueryMaster->currentRow() < 0) {
        lblDue->clear();
        return;
    }
    const QVariant date = ADOQueryMaster->value(QStringLiteral("Process_Date"));
    const QVariant days = ADOQueryMaster->value(QStringLiteral("Process_Days"));
    const QDate due = ProcessOrders::dueDate(date, days);
    const QString state = ProcessOrders::dueText(ProcessOrders::dueState(
        date, days, ADOQueryMaster->value(QStringLiteral("Process_FinishDate")), ctx().clock.today()));
    // A valid due date is followed by two spaces and the state, or stands alone if the state has
    // no text. Without a valid date the label is empty.
    lblDue->setText(due.isValid() ? due.toString(QStringLiteral("yyyy-MM-dd")) + (state.isEmpty() ? QString() : u"  " + state)
                                  : QString());
    // The empty style sheet matters as much as the red: it removes the colour left by an overdue
    // order shown before.
    lblDue->setStyleSheet(state == ProcessOrders::dueText(ProcessOrders::Due::Overdue) ? QStringLiteral("color: #C00000")
                                                                                       : QString());
}

// The insert commands must ask this themselves, because a QTextCursor can change the document even
// while the editor is read-only.
bool TfmYCJGGL_Edit::chartEditable() const
{
    return ADOQueryMaster->isEditing();
}

// The patient panel is hidden when editing ends, since a click in it could no longer be stored.
// The term panel may stay, as insertTerm does its own check.
void TfmYCJGGL_Edit::updateEditable()
{
    const bool editing = ADOQueryMaster->isEditing();
    reChart->setReadOnly(!editing);
    for (PickField *f : {&fPatient, &fUnit, &fTakeMan, &fDoctor, &fObject, &fColor})
        f->button->setEnabled(editing);
    if (!editing)
        pnlPatient->hide();
}

void TfmYCJGGL_Edit::insertSymbol()
{
    if (!chartEditable()) {
        ctx().prompter.MsgWarn(kSymbolPasteFailed + u'\n' + QStringLiteral("牙位图不在编辑状态,请先点击\"修改\"。"));
        return;
    }
    auto *w = TfmBase::create<TfmpicGen>(ctx(), this);
    if (!w)
        return;
    // The window is still read after exec() returns and is deleted by hand below; deletion on
    // close would leave w pointing at a destroyed object.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->exec();
    // Drawn again at this screen's pixel ratio, so the symbol stays sharp in the note.
    const QImage symbol = w->symbol().isNull() ? QImage() : ToothSymbols::draw(w->selection(), reChart->devicePixelRatioF());
    delete w;
    if (symbol.isNull())
        return;
    // A fresh name for each insertion keeps symbols apart; a shared name would make earlier images
    // in the chart show the latest one.
    const QString name = QStringLiteral("tooth-symbol-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Registered before the image is inserted, so the name can be resolved when the document lays
    // it out.
    reChart->document()->addResource(QTextDocument::ImageResource, QUrl(name), symbol);
    QTextImageFormat format;
    format.setName(name);
    // Sizes in the text are logical, so the pixels are divided by the ratio: 120 pixels at ratio 2
    // are shown 60 wide.
    format.setWidth(symbol.width() / symbol.devicePixelRatio());
    format.setHeight(symbol.height() / symbol.devicePixelRatio());
    QTextCursor cursor = reChart->textCursor();
    cursor.insertImage(format);
    // textCursor() returns a copy; setting it back puts the visible caret behind the symbol.
    reChart->setTextCursor(cursor);
    reChart->setFocus();
}

// Opens in any state, even for reading; insertTerm refuses if the order is not being edited.
void TfmYCJGGL_Edit::showTerms()
{
    pnlTerms->open();
}

// On refusal the panel stays open, so the term can be chosen again once editing has begun; after
// an insertion it is hidden.
void TfmYCJGGL_Edit::insertTerm(const QString &term)
{
    if (!chartEditable()) {
        ctx().prompter.MsgWarn(kTermPasteFailed);
        return;
    }
    QTextCursor cursor = reChart->textCursor();
    cursor.insertText(term);
    reChart->setTextCursor(cursor);
    ctx().prompter.MsgWarn(kTermInserted);
    pnlTerms->hide();
}
