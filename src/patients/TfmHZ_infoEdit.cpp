/*
 * Builds the patient editing window, whose basic fields, notes and pictures follow the current row
 * of ADOQueryMaster. The constructor makes the controls, then binds them to columns, then connects
 * signals; prepare() loads the record-number prefix before the base opens the data. Row and state
 * signals refresh what the binder does not handle: the doctor's name, the recall hint, the buttons
 * and the pictures page. Saves, deletes and renumbering leave their traces in m_changedData,
 * m_savedId, m_touched and m_renumbered, which run() copies out once the window has closed.
 */
#include "patients/TfmHZ_infoEdit.h"

#include "catalogues/Doctors.h"
#include "common/AccessibleNames.h"
#include "common/FloatingPanel.h"
#include "common/ImageRoutines.h"
#include "common/WindowRoutines.h"
#include "framework/AmountEdit.h"
#include "framework/BackgroundWork.h"
#include "framework/Report.h"
#include "patients/PatientEditParts.h"
#include "patients/PatientNotesPage.h"
#include "patients/PatientRecord.h"
#include "patients/Recalls.h"
#include "pictures/PatientPicturesPage.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One display format for the three date fields of the form: 5 March 2024 shows as 2024/03/05.
DateBox *dateBox(QWidget *parent, const QString &name)
{
    auto *d = NewControl<DateBox>(parent, name);
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    return d;
}

} // namespace

// The order of the calls matters. buildPages() makes tsBase, the parent of the controls built
// next; bindFields() needs those controls, including imgPhoto from buildPhoto(). updateCommands()
// comes last because it touches the command buttons, the pick buttons and pnlPick, which would
// still be unset earlier.
TfmHZ_infoEdit::TfmHZ_infoEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner), m_pickLists(ctx.folder)
{
    setWindowTitle(kTitle);
    resize(1000, 660);
    buildPages();
    QGridLayout *fields = buildFields();
    buildPhoto();
    QHBoxLayout *imeRow = buildImeRow();
    auto *pageLay = new QGridLayout(tsBase);
    pageLay->setContentsMargins(10, 10, 10, 8);
    pageLay->setHorizontalSpacing(12);
    pageLay->addLayout(fields, 0, 0);
    pageLay->addWidget(gbPhoto, 0, 1);
    pageLay->addLayout(imeRow, 1, 0, 1, 2);
    // Extra window width goes to the fields; the photo column keeps its own width.
    pageLay->setColumnStretch(0, 1);
    buildCommandBar();
    buildNumberPanel();
    buildPickPanel();
    bindFields();
    connectCommands();
    updateCommands();
}

// --- the pages ------------------------------------------------------------------

void TfmHZ_infoEdit::buildPages()
{
    pcInfo = NewControl<QTabWidget>(pnlData, QStringLiteral("pcInfo"));
    // No parent is given here: addTab() puts the page into the tab widget, which owns it from then
    // on.
    tsBase = NewControl<QWidget>(nullptr, QStringLiteral("tsBase"));
    pcInfo->addTab(tsBase, QStringLiteral("患者基本信息"));
    tsExam = buildNotesPage();
    tsPictures = buildPicturesPage();
    form()->setContentsMargins(6, 6, 6, 6);
    form()->addWidget(pcInfo, 0, 0);
}

QWidget *TfmHZ_infoEdit::buildNotesPage()
{
    // The notes are fields of the patient row: bound like the others, saved in its one post.
    pgNotes = new PatientNotesPage(ctx(), binder);
    pcInfo->addTab(pgNotes, QStringLiteral("口腔检查/简要治疗"));
    return pgNotes;
}

QGridLayout *TfmHZ_infoEdit::buildFields()
{
    auto line = [this](const char *name) { return NewControl<QLineEdit>(tsBase, QString::fromLatin1(name)); };
    // The button shows nothing but "…", so the accessible name is what tells a screen reader its
    // purpose.
    auto dots = [this](const char *name, const QString &tip, const QString &caption) {
        auto *b = NewControl<QToolButton>(tsBase, QString::fromLatin1(name));
        b->setText(QStringLiteral("…"));
        b->setToolTip(tip);
        b->setAccessibleName(caption);
        return b;
    };
    edtBlh = line("edtBlh");
    btnBlhSet = dots("btnBlhSet", QStringLiteral("设置病历号!"), QStringLiteral("设置病历号"));
    edtName = line("edtName");
    edtName->setMinimumWidth(100);
    edtSp = line("edtSp");
    edtSp->setAccessibleName(QStringLiteral("首拼"));
    edtSp->setToolTip(QStringLiteral("姓名的拼音首字母"));
    edtSp->setFocusPolicy(Qt::ClickFocus); // not a tab stop, still editable
    edtSp->setFixedWidth(64);
    cbSex = NewControl<QComboBox>(tsBase, QStringLiteral("cbSex"));
    cbSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // Adding items to an empty combo box selects the first one. Setting -1 keeps the box blank, so
    // that "男" is not shown for a patient whose sex nobody has entered.
    cbSex->setCurrentIndex(-1);
    edtAge = line("edtAge");
    edtTel = line("edtTel");
    edtMobile = line("edtMobile");
    edtAddress = line("edtAddress");
    edtSource = line("edtSource");
    edtDoctor = line("edtDoctor");
    // The row holds the doctor's id in hz_Medical while this box shows a name, so typing here
    // could not be stored. pickDoctor() changes the id and showDoctorName() fills the text, which
    // is why bindFields() leaves this box out.
    edtDoctor->setReadOnly(true);
    btnDoctor = dots("btnDoctor", QStringLiteral("选择首诊医生"), QStringLiteral("选择医生"));
    edtMember = line("edtMember");
    edtMemberNo = line("edtMemberNo");
    edtType = line("edtType");
    dtFirst = dateBox(tsBase, QStringLiteral("dtFirst"));
    dtReturn = dateBox(tsBase, QStringLiteral("dtReturn"));
    edtCulture = line("edtCulture");
    edtProfessional = line("edtProfessional");
    edtCountry = line("edtCountry");
    dtBirthday = dateBox(tsBase, QStringLiteral("dtBirthday"));
    edtZip = line("edtZip");
    edtNation = line("edtNation");
    edtIdCard = line("edtIdCard");
    edtEmail = line("edtEmail");
    edtRecallMonths = new AmountEdit(AmountRule::count(), tsBase);
    edtRecallMonths->setObjectName(QStringLiteral("edtRecallMonths"));
    edtRecallMonths->setMaximumWidth(60);
    lblNextRecall = NewControl<QLabel>(tsBase, QStringLiteral("lblNextRecall"));
    mmMemo = NewControl<QPlainTextEdit>(tsBase, QStringLiteral("mmMemo"));
    // Tab moves on to the next control instead of putting a tab character into the memo.
    mmMemo->setTabChangesFocus(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(7);
    // Each form column takes two grid columns, the caption at col * 2 and the control at col * 2 +
    // 1. A span of n covers 2n - 1 grid columns: the address (col 0, span 2) fills columns 1 to 3,
    // so the next caption at col 2 starts free at column 4. When the control sits inside a box
    // with a button, shown is that box, while the caption's buddy and accessible name still belong
    // to the control itself.
    auto place = [&](int row, int col, const QString &caption, QWidget *control, QWidget *shown = nullptr,
                     int span = 1) {
        auto *label = new QLabel(caption, tsBase);
        label->setBuddy(control);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AccessibleNames::giveCaption(control, caption);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(shown ? shown : control, row, col * 2 + 1, 1, span * 2 - 1);
    };
    // The section string does three jobs: it names the button, finds the field to fill and selects
    // the stored list. Changing it here points the field at another list.
    auto picked = [this](QLineEdit *field, const char *section) {
        return withButton(field, makePickButton(QString::fromLatin1(section), field));
    };
    // The name and its pinyin initials share one cell; the name takes the spare width.
    auto *nameRow = new QWidget(tsBase);
    auto *nameLay = new QHBoxLayout(nameRow);
    nameLay->setContentsMargins(0, 0, 0, 0);
    nameLay->setSpacing(4);
    nameLay->addWidget(edtName, 1);
    nameLay->addWidget(edtSp);

    place(0, 0, QStringLiteral("病历号"), edtBlh, withButton(edtBlh, btnBlhSet));
    place(0, 1, QStringLiteral("姓名"), edtName, nameRow);
    place(0, 2, QStringLiteral("性别"), cbSex);
    place(1, 0, QStringLiteral("年龄"), edtAge, picked(edtAge, "Age"));
    place(1, 1, QStringLiteral("电话"), edtTel);
    place(1, 2, QStringLiteral("手机"), edtMobile);
    place(2, 0, QStringLiteral("地址"), edtAddress, picked(edtAddress, "Address"), 2);
    place(2, 2, QStringLiteral("患者来源"), edtSource, picked(edtSource, "Hz_source"));
    place(3, 0, QStringLiteral("首诊医生"), edtDoctor, withButton(edtDoctor, btnDoctor));
    place(3, 1, QStringLiteral("会员等级"), edtMember, picked(edtMember, "Hy_dj"));
    place(3, 2, QStringLiteral("会员卡号"), edtMemberNo);
    place(4, 0, QStringLiteral("患者分类"), edtType, picked(edtType, "Hz_type"));
    place(4, 1, QStringLiteral("初诊时间"), dtFirst);
    place(4, 2, QStringLiteral("下次回访时间"), dtReturn);
    place(5, 0, QStringLiteral("文化程度"), edtCulture, picked(edtCulture, "whcd"));
    place(5, 1, QStringLiteral("职业"), edtProfessional, picked(edtProfessional, "Zy"));
    place(5, 2, QStringLiteral("国籍"), edtCountry, picked(edtCountry, "GJ"));
    place(6, 0, QStringLiteral("生日"), dtBirthday);
    place(6, 1, QStringLiteral("邮编"), edtZip);
    place(6, 2, QStringLiteral("民族"), edtNation, picked(edtNation, "Mz"));
    place(7, 0, QStringLiteral("身份证"), edtIdCard);
    place(7, 1, QStringLiteral("邮件"), edtEmail);
    auto *recallRow = new QWidget(tsBase);
    auto *recallLay = new QHBoxLayout(recallRow);
    recallLay->setContentsMargins(0, 0, 0, 0);
    recallLay->addWidget(edtRecallMonths);
    recallLay->addWidget(lblNextRecall, 1);
    place(7, 2, QStringLiteral("复诊间隔(月)"), edtRecallMonths, recallRow);
    place(8, 0, QStringLiteral("备注"), mmMemo, nullptr, 3);
    // The memo's row takes the spare height, so the one-line rows above stay compact.
    grid->setRowStretch(8, 1);
    // Grid columns 1, 3 and 5 hold the controls. Captions in 0, 2 and 4 keep their natural width.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    return grid;
}

// Must run before the constructor lays out gbPhoto and before bindFields() binds imgPhoto.
void TfmHZ_infoEdit::buildPhoto()
{
    gbPhoto = new PatientPhotoBox(tsBase);
    // The window's own names for the box's controls, as callers and tests know them.
    imgPhoto = gbPhoto->imgPhoto;
    edtPhotoSize = gbPhoto->edtPhotoSize;
    btnLoadPhoto = gbPhoto->btnLoadPhoto;
    btnClearPhoto = gbPhoto->btnClearPhoto;
    btnPastePhoto = gbPhoto->btnPastePhoto;
}

QHBoxLayout *TfmHZ_infoEdit::buildImeRow()
{
    cbIme = NewControl<QComboBox>(tsBase, QStringLiteral("cbIme"));
    cbIme->setAccessibleName(QStringLiteral("输入法设置"));
    // Editable because the list holds one remembered method at most; another one has to be typed.
    cbIme->setEditable(true);
    cbIme->setMinimumWidth(160);
    cbIme->setToolTip(QStringLiteral("如果您觉得自己懒就设置一下吧!设置好后在需要录汉字的地方不会再要你切换了!"));
    btnImeDefault = NewPushButton(tsBase, QStringLiteral("设置为默认值"), QStringLiteral("btnImeDefault"));
    btnPrepay = NewPushButton(tsBase, QStringLiteral("预付充值"), QStringLiteral("btnPrepay"));
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("输入法设置"), tsBase);
    label->setBuddy(cbIme);
    row->addWidget(label);
    row->addWidget(cbIme);
    row->addWidget(btnImeDefault);
    // The stretch pushes the prepayment button to the right edge, away from the input method
    // controls.
    row->addStretch();
    row->addWidget(btnPrepay);
    return row;
}

// --- commands beside the base's ---------------------------------------------------

void TfmHZ_infoEdit::buildCommandBar()
{
    // The bar is not made in this class but found by its object name, and its layout is used as a
    // QHBoxLayout without a check. Both the name and the layout type must stay as they are for the
    // buttons below to be added.
    auto *bar = findChild<QFrame *>(QStringLiteral("pnlButtons"));
    auto *barLay = static_cast<QHBoxLayout *>(bar->layout());
    auto barButton = [&](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = NewControl<QToolButton>(bar, QString::fromLatin1(name));
        b->setText(caption);
        b->setAccessibleName(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Inserts ahead of the layout's last item and so keeps the order of the calls. With 6
        // items the first button goes to index 5; the next call counts 7 and uses index 6, right
        // after it.
        barLay->insertWidget(barLay->count() - 1, b);
        return b;
    };
    btnPrint = barButton("btnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    btnDesign = barButton("btnDesign", QStringLiteral("修改打印"), QStyle::SP_FileDialogDetailedView);
    btnCharge = barButton("btnCharge", QStringLiteral("收费"), QStyle::SP_DialogApplyButton);
    buildChargeMenu();
}

// The four entries differ just in the command they pass to openCharging(). The menu is opened by
// btnCharge, connected in connectCommands().
void TfmHZ_infoEdit::buildChargeMenu()
{
    pmCharge = NewControl<QMenu>(this, QStringLiteral("pmCharge"));
    auto item = [this](const char *name, const QString &caption) {
        QAction *a = pmCharge->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    nAdvance = item("nAdvance", QStringLiteral("添加预付款"));
    nSimpleCharge = item("nSimpleCharge", QStringLiteral("简明收费"));
    nItemCharge = item("nItemCharge", QStringLiteral("明细项目收费"));
    pmCharge->addSeparator();
    nArrears = item("nArrears", QStringLiteral("欠费收缴"));
    connect(nAdvance, &QAction::triggered, this, [this] { openCharging(WindowLinks::PatientCommand::Advance); });
    connect(nSimpleCharge, &QAction::triggered, this, [this] { openCharging(WindowLinks::PatientCommand::SimpleCharge); });
    connect(nItemCharge, &QAction::triggered, this, [this] { openCharging(WindowLinks::PatientCommand::ItemCharge); });
    connect(nArrears, &QAction::triggered, this, [this] { openCharging(WindowLinks::PatientCommand::Arrears); });
}

// --- binding and wiring -----------------------------------------------------------

void TfmHZ_infoEdit::bindFields()
{
    binder->bind(edtBlh, QStringLiteral("hz_blh"));
    binder->bind(edtName, QStringLiteral("hz_Name"));
    binder->bind(edtSp, QStringLiteral("hz_SP"));
    binder->bind(cbSex, QStringLiteral("hz_sex"));
    binder->bind(edtAge, QStringLiteral("hz_age"));
    binder->bind(edtTel, QStringLiteral("hz_Tel"));
    binder->bind(edtMobile, QStringLiteral("hz_Moblie"));
    binder->bind(edtAddress, QStringLiteral("hz_Address"));
    binder->bind(edtSource, QStringLiteral("hz_Source"));
    binder->bind(edtMember, QStringLiteral("hz_Member"));
    binder->bind(edtMemberNo, QStringLiteral("hz_Member_Number"));
    binder->bind(edtType, QStringLiteral("hz_type"));
    binder->bind(dtFirst, QStringLiteral("hz_firstDate"));
    binder->bind(dtReturn, QStringLiteral("hz_Return_visit"));
    binder->bind(edtRecallMonths, QStringLiteral("hz_RecallMonths"));
    binder->bind(edtCulture, QStringLiteral("hz_Culture"));
    binder->bind(edtProfessional, QStringLiteral("hz_Professional"));
    binder->bind(edtCountry, QStringLiteral("hz_country"));
    binder->bind(dtBirthday, QStringLiteral("hz_birthday"));
    binder->bind(edtZip, QStringLiteral("hz_ZipCode"));
    binder->bind(edtNation, QStringLiteral("hz_Nation"));
    binder->bind(edtIdCard, QStringLiteral("hz_ID"));
    binder->bind(edtEmail, QStringLiteral("hz_Email"));
    binder->bind(mmMemo, QStringLiteral("hz_Memo"));
    // The photo is bound like a text field, so loading, pasting or clearing it changes the row
    // being edited and needs no separate save.
    binder->bind(imgPhoto, QStringLiteral("hz_Photo"));
    // Adds a field "医生" to the row, computed by finding hz_Medical among the IDs of Oral_Medical
    // and taking Medical_Name. With hz_Medical 3 it gives the name of the doctor whose ID is 3.
    // doctorName() reads it.
    ADOQueryMaster->addLookupField(QStringLiteral("医生"), QStringLiteral("hz_Medical"), QStringLiteral("Oral_Medical"),
                                   QStringLiteral("ID"), QStringLiteral("Medical_Name"), QStringLiteral("医生"));
    ADOQueryMaster->addOnNewRecord([this](RecordSet &rs) { newPatientDefaults(rs); });
    // The id is noted before the delete, while the row is still the current one. Returning true
    // lets the delete go ahead.
    ADOQueryMaster->addBeforeDelete([this](RecordSet &rs) {
        m_touched.push_back(rs.currentId()); // the list reads it again, deleted or not
        return true;
    });
    // Set after the delete and not before it, so a delete that does not happen is not reported as
    // a change.
    ADOQueryMaster->addAfterDelete([this](RecordSet &) { m_changedData = true; });
    // Two patients may share a name only when one was renamed later; a new one must
    // differ. Leaving the name makes the code anew.
    useNameRule(PatientRecord::nameRule(), edtName, {kNoName, kDuplicate});

    // The order of the form, whatever the layout.
    const QList<QWidget *> order{edtBlh,     edtName,    cbSex,      edtAge,      edtTel,          edtMobile,
                                 edtAddress, edtSource,  edtDoctor,  edtMember,   edtMemberNo,     edtType,
                                 dtFirst,    dtReturn,   edtCulture, edtProfessional, edtCountry,  dtBirthday,
                                 edtZip,     edtNation,  edtIdCard,  edtEmail,    edtRecallMonths, mmMemo,          edtPhotoSize,
                                 btnLoadPhoto, btnClearPhoto, btnPastePhoto, cbIme, btnImeDefault};
    // Links neighbours in pairs from the front, edtBlh to edtName, then edtName to cbSex and so
    // on; the pairs must be set in this order for the chain to hold. The bound i + 1 < size keeps
    // the second index in range. edtSp is missing from the list because it takes focus by mouse
    // click, not by Tab.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

void TfmHZ_infoEdit::connectCommands()
{
    connect(btnBlhSet, &QToolButton::clicked, this, &TfmHZ_infoEdit::showNumberSettings);
    connect(btnDoctor, &QToolButton::clicked, this, &TfmHZ_infoEdit::pickDoctor);
    connect(btnLoadPhoto, &QPushButton::clicked, this, &TfmHZ_infoEdit::loadPhoto);
    connect(btnClearPhoto, &QPushButton::clicked, this, &TfmHZ_infoEdit::clearPhoto);
    connect(btnPastePhoto, &QPushButton::clicked, this, &TfmHZ_infoEdit::pastePhoto);
    connect(btnImeDefault, &QPushButton::clicked, this, &TfmHZ_infoEdit::saveImeDefault);
    connect(btnPrint, &QToolButton::clicked, this, &TfmHZ_infoEdit::printClicked);
    connect(btnDesign, &QToolButton::clicked, this, &TfmHZ_infoEdit::designClicked);
    // popup() returns at once, and the chosen entry arrives later through its own triggered
    // signal.
    connect(btnCharge, &QToolButton::clicked, this, [this] { pmCharge->popup(QCursor::pos()); });
    connect(btnPrepay, &QPushButton::clicked, this, [this] { openCharging(WindowLinks::PatientCommand::Advance); });
    // Which buttons are usable depends on both the editing state and whether there is a current
    // row, so both signals lead to updateCommands().
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, &TfmHZ_infoEdit::updateCommands);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmHZ_infoEdit::updateCommands);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmHZ_infoEdit::showDoctorName);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmHZ_infoEdit::showNextRecall);
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmHZ_infoEdit::showDoctorName);
    // The doctor box is not bound, so a change of hz_Medical has to be passed on by hand. A
    // negative field index names no single field and refreshes the name too; testing it first also
    // keeps field() from being called with a negative index.
    connect(ADOQueryMaster, &RecordSet::valueChanged, this, [this](int, int field) {
        if (field < 0 || ADOQueryMaster->field(field).name.compare(QStringLiteral("hz_Medical"), Qt::CaseInsensitive) == 0)
            showDoctorName();
    });
}

TfmHZ_infoEdit::~TfmHZ_infoEdit() = default;

void TfmHZ_infoEdit::openCharging(WindowLinks::PatientCommand command)
{
    // A patient not saved yet has no positive id, and charging needs a stored patient to refer to,
    // so the request is then dropped without a message.
    const qint64 id = ADOQueryMaster->currentId();
    if (id > 0)
        WindowLinks::get().openForPatient(command, ctx(), this, id);
}

// Runs the window modally and reports what happened in it. When the window cannot be created, the
// result keeps its default values.
TfmHZ_infoEdit::RunResult TfmHZ_infoEdit::run(AppContext &ctx, QWidget *owner, const QString &modeParam)
{
    RunResult result;
    auto *w = CreateWithMode<TfmHZ_infoEdit>(ctx, owner, modeParam);
    if (!w)
        return result;
    // The window must outlive exec(), because its results are read afterwards. Closing therefore
    // must not delete it; the delete below does so once the values are copied.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->exec();
    result.changed = w->changedData();
    result.savedId = w->savedId();
    result.touched = w->touchedIds();
    result.renumbered = w->renumbered();
    delete w;
    return result;
}

// The result is dropped, so a caller that has to refresh a list after adding should use run().
void TfmHZ_infoEdit::openNew(AppContext &ctx, QWidget *owner)
{
    run(ctx, owner, kAddMode);
}

// Puts the field and its button side by side in a new box, which becomes the parent of both. The
// caller places the box in the grid, not the field.
QWidget *TfmHZ_infoEdit::withButton(QWidget *field, QToolButton *button)
{
    auto *box = new QWidget(tsBase);
    auto *lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(field, 1);
    button->setFocusPolicy(Qt::NoFocus); // the fields keep the tab order
    button->setFixedWidth(24);
    lay->addWidget(button);
    return box;
}

// Registers the button and its field under the section. updateCommands() goes through
// m_pickButtons to enable the buttons, and showPickList() finds the field in m_pickFields.
QToolButton *TfmHZ_infoEdit::makePickButton(const QString &section, QLineEdit *field)
{
    auto *b = NewControl<QToolButton>(tsBase, QStringLiteral("btnPick") + section);
    b->setText(QStringLiteral("▾"));
    b->setToolTip(QStringLiteral("点击选择更多..."));
    b->setAccessibleName(QStringLiteral("选择") + section);
    m_pickButtons.insert(section, b);
    m_pickFields.insert(section, field);
    // The section is captured by value, since the reference parameter is long gone when the button
    // is clicked.
    connect(b, &QToolButton::clicked, this, [this, section] { showPickList(section); });
    return b;
}

// --- record-number settings ---------------------------------------------------

void TfmHZ_infoEdit::buildNumberPanel()
{
    // The panel gets a function instead of a date, so it can ask for the current day whenever it
    // builds a sample, even in a window left open past midnight.
    pnlBlh = new RecordNumberPanel(tsBase, [this] { return ctx().clock.today(); });
    cbYear = pnlBlh->cbYear;
    cbMonth = pnlBlh->cbMonth;
    cbDay = pnlBlh->cbDay;
    cbSeparator = pnlBlh->cbSeparator;
    edtSample = pnlBlh->edtSample;
    rbSequence = pnlBlh->rbSequence;
    rbAppend = pnlBlh->rbAppend;
    btnSaveSetting = pnlBlh->btnSaveSetting;
    btnRenumber = pnlBlh->btnRenumber;
    connect(btnSaveSetting, &QPushButton::clicked, this, &TfmHZ_infoEdit::saveNumberSettings);
    connect(btnRenumber, &QPushButton::clicked, this, &TfmHZ_infoEdit::renumberClicked);
}

// The panel holds the one copy of the prefix. Saving the settings and numbering a new patient both
// read it here, so what the panel holds counts for the next new patient even before it is saved.
const RecordNumbers::Prefix &TfmHZ_infoEdit::prefix() const
{
    return pnlBlh->prefix();
}

void TfmHZ_infoEdit::showNumberSettings()
{
    pnlBlh->showUnder(edtBlh);
}

bool TfmHZ_infoEdit::saveNumberSettings()
{
    // When the file cannot be written, the panel stays open with its choices, so the user can try
    // again.
    if (!RecordNumbers::saveSettings(ctx(), prefix())) {
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.dentraFile());
        return false;
    }
    ctx().prompter.MsgWarn(kSettingSaved);
    pnlBlh->hide();
    return true;
}

// Asks for permission first, then for confirmation, then does the work in the background. True
// means the renumbering went through; each earlier return leaves m_changedData and m_renumbered as
// they were.
bool TfmHZ_infoEdit::renumberClicked()
{
    // Every patient's number changes: a change of records like any other.
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEdit);
        return false;
    }
    if (ctx().prompter.MsgAskOKCancel(kAskRenumber) != PromptButton::Ok)
        return false;
    // The mode and the database options are read before the work starts, because the worker runs
    // on another thread and must not touch the window's controls or its connection.
    const auto mode = pnlBlh->renumberMode();
    const DatabaseOptions options = ctx().db.options();
    RecordNumbers::RenumberResult r;
    // The work writes to r by reference and r is read straight after the call, so this relies on
    // run() returning once the work has ended.
    BackgroundWork::run(this, QStringLiteral("renumberProgress"), QStringLiteral("正在重设病历号..."), true,
                        [&](BackgroundWork::Progress &progress) {
                            Database db; // this thread's own connection
                            QString error;
                            // Without a connection the work ends here. The failure travels through
                            // r and is shown later by the switch, on the window's own thread.
                            if (!db.open(options, &error)) {
                                r.outcome = RecordNumbers::Outcome::Failed;
                                r.error = error;
                                return;
                            }
                            // Progress is turned into a percentage: 50 of 200 patients gives 25.
                            // 100LL makes the product 64 bits wide, since 100 times a large count
                            // could overflow an int, and qMax() avoids dividing by zero when the
                            // total is 0.
                            r = RecordNumbers::renumber(
                                db, mode, [&](int done, int total) { progress.report(int(100LL * done / qMax(1, total))); },
                                [&] { return progress.cancelled(); });
                        });
    // Every outcome but Done ends the method with its own message, before anything is marked as
    // changed.
    switch (r.outcome) {
    case RecordNumbers::Outcome::AlreadyAppended: ctx().prompter.MsgWarn(kAlreadyAppended); return false;
    case RecordNumbers::Outcome::SequenceOnly: ctx().prompter.MsgWarn(kSequenceOnly); return false;
    case RecordNumbers::Outcome::Failed: ctx().prompter.ShowError(kErrorPrefix + r.error); return false;
    case RecordNumbers::Outcome::Cancelled: ctx().prompter.MsgWarn(kRenumberCancelled); return false;
    case RecordNumbers::Outcome::Done: break;
    }
    // With no patients there is nothing for the caller to reload, so the flags stay as they are
    // although the success message still appears.
    if (r.rows > 0) {
        m_changedData = true;
        m_renumbered = true;
    }
    // The patient shown gets his new number on screen too (unless it is being changed).
    if (ADOQueryMaster->state() == RecordSet::State::Browse && ADOQueryMaster->currentRow() >= 0)
        reloadClicked();
    ctx().prompter.MsgWarn(kRenumbered);
    return true;
}

// --- new patient, name, doctor ------------------------------------------------

void TfmHZ_infoEdit::prepare()
{
    // The sample comes first, so that a window opened to add has its number at once.
    pnlBlh->apply(RecordNumbers::fromSettings(ctx(), ctx().clock.today()));
    TfmDataEdit::prepare();
}

void TfmHZ_infoEdit::newPatientDefaults(RecordSet &rs)
{
    QString numberError;
    // The sample carries the prefix: by the rule in RecordNumbers, "2011415_1" with sequence 18
    // gives "2011415_18". The text before the first "_" is kept and the sample's own "_1" is
    // replaced.
    const QVariantMap values = PatientRecord::newPatientValues(ctx().db, prefix().sample, ctx().clock.today(), &numberError);
    for (auto it = values.begin(); it != values.end(); ++it)
        rs.setValue(it.key(), it.value());
    // Shown after the other defaults are in the row, so a failure to find a number does not cost
    // the user the rest.
    if (!numberError.isEmpty())
        ctx().prompter.ShowError(numberError); // the number can still be typed
}

// Goes back to the basic page with the cursor in the name box, and fills the displays the binder
// does not cover.
void TfmHZ_infoEdit::afterOpen()
{
    pcInfo->setCurrentWidget(tsBase);
    edtName->setFocus();
    showDoctorName();
    showNextRecall();
    updateCommands();
}

void TfmHZ_infoEdit::showEvent(QShowEvent *event)
{
    TfmDataEdit::showEvent(event);
    // A window can be shown again after being hidden. The flag keeps a later show from switching
    // the page or replacing the input method the user has typed.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    pcInfo->setCurrentWidget(tsBase);
    // Qt offers no list of the system's input methods nor a way to switch them, so
    // the list holds the method chosen before, kept for the settings file.
    cbIme->clear();
    // Section and key are both "Imes", the same pair saveImeDefault() writes; change them
    // together.
    const QString ime = ctx().setting(QStringLiteral("Imes"), QStringLiteral("Imes"));
    if (!ime.isEmpty()) {
        cbIme->addItem(ime);
        cbIme->setCurrentText(ime);
    }
}

// Turns a doctor's id into a name, from the row's lookup field first and from the database second.
// The lookup belongs to the current row, so id has to be that row's hz_Medical, as
// showDoctorName() passes it.
QString TfmHZ_infoEdit::doctorName(const QVariant &id)
{
    if (id.isNull())
        return {};
    const QVariant looked = ADOQueryMaster->value(QStringLiteral("医生"));
    if (!looked.isNull())
        return looked.toString();
    // A doctor added after the window opened is not in the lookup yet.
    try {
        // A database error gives an empty name instead of a message, because this runs while the
        // user moves between rows.
        return Doctors::nameOf(ctx().db, id);
    } catch (const DbError &) {
        return {};
    }
}

void TfmHZ_infoEdit::showDoctorName()
{
    edtDoctor->setText(doctorName(ADOQueryMaster->value(QStringLiteral("hz_Medical"))));
}

bool TfmHZ_infoEdit::pickDoctor()
{
    if (!ADOQueryMaster->isEditing())
        return false;
    // The current doctor's id is added to the request, giving "Medical_sp-7" for doctor 7 and
    // plain "Medical_sp-" when none is set.
    const QVariant current = ADOQueryMaster->value(QStringLiteral("hz_Medical"));
    const std::optional<PickedRow> row = WindowLinks::get().pickDoctor(
        ctx(), this, QStringLiteral("Medical_sp-") + (current.isNull() ? QString() : QString::number(current.toLongLong())));
    // Closing the list without choosing keeps the doctor.
    if (!row || row->id() < 0)
        return false;
    ADOQueryMaster->setValue(QStringLiteral("hz_Medical"), row->id());
    // The name comes from the row just picked, so it is right even for a doctor the lookup does
    // not know yet.
    edtDoctor->setText(row->value(QStringLiteral("Medical_Name")).toString());
    return true;
}

// --- saving ---------------------------------------------------------------------

void TfmHZ_infoEdit::afterSave()
{
    m_changedData = true;
    // m_savedId keeps the last patient saved while m_touched collects them: saving 5 and then 8
    // leaves 8 in the first and both in the second.
    m_savedId = ADOQueryMaster->currentId();
    m_touched.push_back(m_savedId);
    // The interval or the dates may just have been changed, so the hint is read again.
    showNextRecall();
    ctx().prompter.MsgWarn(kSaved);
}

void TfmHZ_infoEdit::showNextRecall()
{
    const qint64 id = ADOQueryMaster->currentId();
    // Stays an invalid date for a patient without an id or after a database error, which leaves
    // the label empty below.
    QDate next;
    try {
        if (id > 0)
            next = Recalls::nextRecall(ctx().db, id);
    } catch (const DbError &) {
        // Only a hint beside the box: the record shows without it.
    }
    lblNextRecall->setText(next.isValid() ? QStringLiteral("下次复诊: ") + next.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void TfmHZ_infoEdit::updateCommands()
{
    const RecordSet *rs = ADOQueryMaster;
    const bool editing = rs->isEditing();
    // True for a stored patient on screen who is not being changed. Printing and charging work
    // from the database by id, so they wait until edits are saved or dropped; an empty record set
    // has no current row and disables them too.
    const bool shown = rs->state() == RecordSet::State::Browse && rs->currentRow() >= 0;
    for (QWidget *w : std::initializer_list<QWidget *>{btnLoadPhoto, btnClearPhoto, btnPastePhoto, btnDoctor})
        w->setEnabled(editing);
    for (QToolButton *b : m_pickButtons)
        b->setEnabled(editing);
    btnPrint->setEnabled(shown);
    btnDesign->setEnabled(shown);
    btnCharge->setEnabled(shown);
    // Only a patient already registered can pay in advance.
    btnPrepay->setVisible(rs->state() == RecordSet::State::Edit);
    // Outside editing a chosen entry could not be put into the field, so an open list is closed.
    if (!editing)
        pnlPick->hide();
}

// --- pick lists -----------------------------------------------------------------

void TfmHZ_infoEdit::buildPickPanel()
{
    pnlPick = new PickListPanel(tsBase);
    lstPick = pnlPick->lstPick;
    edtPickText = pnlPick->edtPickText;
    btnPickAdd = pnlPick->btnPickAdd;
    btnPickDelete = pnlPick->btnPickDelete;
    connect(btnPickAdd, &QPushButton::clicked, this, &TfmHZ_infoEdit::pickAddClicked);
    connect(btnPickDelete, &QPushButton::clicked, this, &TfmHZ_infoEdit::pickDeleteClicked);
    connect(pnlPick, &PickListPanel::chosen, this, &TfmHZ_infoEdit::pickChosen);
}

void TfmHZ_infoEdit::showPickList(const QString &section)
{
    // value() gives a null pointer for a section without a field, and then nothing opens.
    QLineEdit *field = m_pickFields.value(section);
    if (!field)
        return;
    // Adding, deleting and choosing an entry carry no section of their own; they act on the one
    // remembered here.
    m_pickSection = section;
    pnlPick->showFor(field, m_pickLists.entries(section), field->text());
}

bool TfmHZ_infoEdit::pickAddClicked()
{
    const QString text = edtPickText->text();
    // The entry is stored first and added to the visible list only on Added, so the list does not
    // show an entry the file lacks. On the other results the typed text stays for correction.
    switch (m_pickLists.add(m_pickSection, text)) {
    case PickLists::AddResult::Empty: ctx().prompter.MsgWarn(kPickEmpty); return false;
    case PickLists::AddResult::Exists: ctx().prompter.MsgWarn(kPickExists); return false;
    case PickLists::AddResult::Unusable: ctx().prompter.MsgWarn(kPickUnusable); return false;
    case PickLists::AddResult::WriteFailed:
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.configFile());
        return false;
    case PickLists::AddResult::Added: break;
    }
    // Shown without surrounding spaces: " abc " appears as "abc".
    lstPick->addItem(text.trimmed());
    edtPickText->clear();
    return true;
}

bool TfmHZ_infoEdit::pickDeleteClicked()
{
    QListWidgetItem *item = lstPick->currentItem();
    // A list can have a current item that is not highlighted. Asking for both keeps the button
    // from deleting an entry the user does not see as chosen.
    if (!item || !item->isSelected()) {
        ctx().prompter.MsgWarn(kPickNoneChosen);
        return false;
    }
    if (ctx().prompter.MsgAskOKCancel(kPickAskDelete) != PromptButton::Ok)
        return false;
    // Removed from the file before the list, so a failed write leaves the entry visible.
    if (!m_pickLists.remove(m_pickSection, item->text())) {
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.configFile());
        return false;
    }
    // takeItem() just detaches the item and passes ownership to the caller, hence the delete.
    delete lstPick->takeItem(lstPick->row(item));
    return true;
}

void TfmHZ_infoEdit::pickChosen(const QString &entry)
{
    QLineEdit *field = m_pickFields.value(m_pickSection);
    if (field && ADOQueryMaster->isEditing()) {
        // Through the control, so the field's own size rule applies.
        field->setText(entry);
        // QLineEdit sends textEdited for typing but not for setText(), so it is sent here by hand
        // to make the choice count as the user's input. It passes the field's text, not the entry:
        // with a limit of 10 characters, a 12-character entry arrives as 10.
        emit field->textEdited(field->text());
    }
    // Both panels close even when nothing was put into the field.
    pnlPick->hide();
    pnlBlh->hide();
    if (field)
        field->setFocus();
}

// --- photo ------------------------------------------------------------------------

bool TfmHZ_infoEdit::loadPhoto()
{
    // Outside editing there is no open row to take the picture.
    if (!ADOQueryMaster->isEditing())
        return false;
    const QString file = ctx().prompter.OpenFileName(
        QStringLiteral("选择患者相片"), QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    if (file.isEmpty())
        return false;
    // The picture is scaled to the width of the photo box, and the scaled file is what gets read
    // and stored, not the file chosen.
    const QString scaled = MakeThumbnail(file, gbPhoto->photoWidth(), ctx().folder.path());
    QFile f(scaled);
    // A picture that could not be scaled and a scaled file that cannot be read end alike: a
    // message, with the old photo untouched.
    if (scaled.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        ctx().prompter.MsgWarn(kPhotoFailed);
        return false;
    }
    // The file chosen is what the user wants: a picture on the clipboard does not replace it.
    imgPhoto->changeImageData(f.readAll());
    return true;
}

bool TfmHZ_infoEdit::clearPhoto()
{
    if (!ADOQueryMaster->isEditing())
        return false;
    // Empty data removes the picture from the row being edited; the stored photo goes when the row
    // is saved.
    imgPhoto->changeImageData({});
    return true;
}

bool TfmHZ_infoEdit::pastePhoto()
{
    if (!ADOQueryMaster->isEditing())
        return false;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // The clipboard may offer no data object at all, so the pointer is tested before it is asked
    // for an image.
    if (!mime || !mime->hasImage()) {
        ctx().prompter.MsgWarn(kNoClipboardPicture);
        return false;
    }
    // Pasted pictures are kept without loss, as a bitmap would be.
    imgPhoto->changeImage(qvariant_cast<QImage>(mime->imageData()), "PNG");
    return true;
}

// --- input method -----------------------------------------------------------------

bool TfmHZ_infoEdit::saveImeDefault()
{
    // Saves the text in the box, so a typed method that is not in the list is kept as well.
    if (!ctx().setSetting(QStringLiteral("Imes"), QStringLiteral("Imes"), cbIme->currentText())) {
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.dentraFile());
        return false;
    }
    ctx().prompter.ShowMessage(kImeSaved);
    return true;
}

// --- printing -----------------------------------------------------------------------

std::unique_ptr<Report> TfmHZ_infoEdit::patientReport()
{
    // The report gets two datasets, the patient with this id and the company. Both are read from
    // the database, so the paper shows the stored record and not what is on screen.
    return recordReport(Report::kPatientRecord, [this](Report &report, qint64 id) {
        report.setDataset(Report::kMaster, PatientRecord::patientForReport(ctx().db, id));
        report.setDataset(Report::kCompany, PatientRecord::companyForReport(ctx().db));
    });
}

bool TfmHZ_infoEdit::printClicked()
{
    return showRecordReport(RecordReportUse::Preview, [this] { return patientReport(); });
}

bool TfmHZ_infoEdit::designClicked()
{
    // Uses the same datasets as the preview, so the layout is designed against the data it will
    // print.
    return showRecordReport(RecordReportUse::Design, [this] { return patientReport(); });
}

// --- pictures -----------------------------------------------------------------------

QWidget *TfmHZ_infoEdit::buildPicturesPage()
{
    pgPictures = new PatientPicturesPage(ctx(), nullptr);
    pgPictures->setObjectName(QStringLiteral("tsPictures"));
    pcInfo->addTab(pgPictures, QStringLiteral("图像信息采集"));
    // The page asks this before it changes pictures. It follows the same permission as the record
    // and tells the user when it refuses.
    pgPictures->mayChange = [this] {
        if (CanEdit)
            return true;
        ctx().prompter.MsgWarn(kNoEdit);
        return false;
    };
    // Lets the page's own database writes share one transaction with the patient row.
    pgPictures->saveWithPatient = [this](const std::function<void()> &writes) { return savePatientWith(writes); };
    // The pictures follow the patient shown; a patient not saved yet has none.
    auto follow = [this] { pgPictures->setPatient(ADOQueryMaster->currentId()); };
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, follow);
    connect(ADOQueryMaster, &RecordSet::reset, this, follow);
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, follow);
    connect(pcInfo, &QTabWidget::currentChanged, this, [this](int index) {
        // Compares the page itself and not a tab number, so the order of the tabs can change
        // freely.
        if (pcInfo->widget(index) == pgPictures)
            pgPictures->enter();
    });
    return pgPictures;
}

// Runs the given writes and, if the patient is being edited, posts the row in the same
// transaction. Both are kept or neither is. When nobody is editing, just the writes are committed.
bool TfmHZ_infoEdit::savePatientWith(const std::function<void()> &writes)
{
    // Remembered before the post, which ends the editing state; asked afterwards, it would say no
    // and the save would go unreported.
    const bool editing = ADOQueryMaster->isEditing();
    try {
        Database::Transaction tx(ctx().db);
        writes();
        // The patient row last: when it is refused, the writes before it roll back with it.
        if (editing && !postRow(*this, *ADOQueryMaster))
            return false;
        // Leaving the block without reaching this line, by a refused post or an exception, rolls
        // the writes back.
        tx.commit();
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return false;
    }
    // Recorded after the commit, so a save that was rolled back does not reach the caller as a
    // change.
    if (editing) {
        m_changedData = true;
        m_savedId = ADOQueryMaster->currentId();
        m_touched.push_back(m_savedId);
    }
    return true;
}
