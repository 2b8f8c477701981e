#include "patients/TfmHZ_infoEdit.h"
#include "charging/TfmJMB_Mx.h"
#include "charging/TfmQFSK.h"
#include "charging/Tfm_JmsfNew.h"
#include "charging/Tfm_YFK.h"

#include "framework/Report.h"
#include "maintenance/TfmYSinfo.h"
#include "common/FloatingPanel.h"
#include "common/ImageRoutines.h"
#include "common/TextRoutines.h"

#include <QAction>
#include <QButtonGroup>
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
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTable = QStringLiteral("Oral_Patient");

QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

DateBox *dateBox(QWidget *parent, const QString &name)
{
    auto *d = new DateBox(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    return d;
}

QPushButton *pushButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(QString(caption).remove(u'&').trimmed());
    return b;
}

} // namespace

TfmHZ_infoEdit::TfmHZ_infoEdit(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner), m_pickLists(ctx.folder)
{
    setWindowTitle(kTitle);
    resize(1000, 660);

    // --- the pages -------------------------------------------------------
    pcInfo = new QTabWidget(pnlData);
    pcInfo->setObjectName(QStringLiteral("pcInfo"));
    tsBase = new QWidget;
    tsBase->setObjectName(QStringLiteral("tsBase"));
    tsExam = new QWidget;
    tsExam->setObjectName(QStringLiteral("tsExam"));
    tsPictures = new QWidget;
    tsPictures->setObjectName(QStringLiteral("tsPictures"));
    pcInfo->addTab(tsBase, QStringLiteral("患者基本信息"));
    pcInfo->addTab(tsExam, QStringLiteral("口腔检查/简要治疗"));
    pcInfo->addTab(tsPictures, QStringLiteral("图像信息采集"));
    // The notes and the pictures come with their own features; until then their pages stay closed.
    pcInfo->setTabEnabled(1, false);
    pcInfo->setTabEnabled(2, false);
    form()->setContentsMargins(6, 6, 6, 6);
    form()->addWidget(pcInfo, 0, 0);

    // --- the fields of the first page ------------------------------------
    edtBlh = lineEdit(tsBase, QStringLiteral("edtBlh"));
    btnBlhSet = new QToolButton(tsBase);
    btnBlhSet->setObjectName(QStringLiteral("btnBlhSet"));
    btnBlhSet->setText(QStringLiteral("…"));
    btnBlhSet->setToolTip(QStringLiteral("设置病历号!"));
    btnBlhSet->setAccessibleName(QStringLiteral("设置病历号"));
    edtName = lineEdit(tsBase, QStringLiteral("edtName"));
    edtSp = lineEdit(tsBase, QStringLiteral("edtSp"));
    edtSp->setAccessibleName(QStringLiteral("首拼"));
    edtSp->setToolTip(QStringLiteral("姓名的拼音首字母"));
    edtSp->setFocusPolicy(Qt::ClickFocus); // not a tab stop, still editable
    edtSp->setFixedWidth(64);
    edtName->setMinimumWidth(100);
    cbSex = new QComboBox(tsBase);
    cbSex->setObjectName(QStringLiteral("cbSex"));
    cbSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    cbSex->setCurrentIndex(-1);
    edtAge = lineEdit(tsBase, QStringLiteral("edtAge"));
    edtTel = lineEdit(tsBase, QStringLiteral("edtTel"));
    edtMobile = lineEdit(tsBase, QStringLiteral("edtMobile"));
    edtAddress = lineEdit(tsBase, QStringLiteral("edtAddress"));
    edtSource = lineEdit(tsBase, QStringLiteral("edtSource"));
    edtDoctor = lineEdit(tsBase, QStringLiteral("edtDoctor"));
    edtDoctor->setReadOnly(true);
    btnDoctor = new QToolButton(tsBase);
    btnDoctor->setObjectName(QStringLiteral("btnDoctor"));
    btnDoctor->setText(QStringLiteral("…"));
    btnDoctor->setToolTip(QStringLiteral("选择首诊医生"));
    btnDoctor->setAccessibleName(QStringLiteral("选择医生"));
    edtMember = lineEdit(tsBase, QStringLiteral("edtMember"));
    edtMemberNo = lineEdit(tsBase, QStringLiteral("edtMemberNo"));
    edtType = lineEdit(tsBase, QStringLiteral("edtType"));
    dtFirst = dateBox(tsBase, QStringLiteral("dtFirst"));
    dtReturn = dateBox(tsBase, QStringLiteral("dtReturn"));
    edtCulture = lineEdit(tsBase, QStringLiteral("edtCulture"));
    edtProfessional = lineEdit(tsBase, QStringLiteral("edtProfessional"));
    edtCountry = lineEdit(tsBase, QStringLiteral("edtCountry"));
    dtBirthday = dateBox(tsBase, QStringLiteral("dtBirthday"));
    edtZip = lineEdit(tsBase, QStringLiteral("edtZip"));
    edtNation = lineEdit(tsBase, QStringLiteral("edtNation"));
    edtIdCard = lineEdit(tsBase, QStringLiteral("edtIdCard"));
    edtEmail = lineEdit(tsBase, QStringLiteral("edtEmail"));
    mmMemo = new QPlainTextEdit(tsBase);
    mmMemo->setObjectName(QStringLiteral("mmMemo"));
    mmMemo->setTabChangesFocus(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(7);
    auto place = [&](int row, int col, const QString &caption, QWidget *control, QWidget *shown = nullptr,
                     int span = 1) {
        auto *label = new QLabel(caption, tsBase);
        label->setBuddy(control);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (control->accessibleName().isEmpty())
            control->setAccessibleName(caption);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(shown ? shown : control, row, col * 2 + 1, 1, span * 2 - 1);
    };
    auto *nameRow = new QWidget(tsBase);
    auto *nameLay = new QHBoxLayout(nameRow);
    nameLay->setContentsMargins(0, 0, 0, 0);
    nameLay->setSpacing(4);
    nameLay->addWidget(edtName, 1);
    nameLay->addWidget(edtSp);

    place(0, 0, QStringLiteral("病历号"), edtBlh, withButton(edtBlh, btnBlhSet));
    place(0, 1, QStringLiteral("姓名"), edtName, nameRow);
    place(0, 2, QStringLiteral("性别"), cbSex);
    place(1, 0, QStringLiteral("年龄"), edtAge, withButton(edtAge, makePickButton(QStringLiteral("Age"), edtAge)));
    place(1, 1, QStringLiteral("电话"), edtTel);
    place(1, 2, QStringLiteral("手机"), edtMobile);
    place(2, 0, QStringLiteral("地址"), edtAddress,
          withButton(edtAddress, makePickButton(QStringLiteral("Address"), edtAddress)), 2);
    place(2, 2, QStringLiteral("患者来源"), edtSource,
          withButton(edtSource, makePickButton(QStringLiteral("Hz_source"), edtSource)));
    place(3, 0, QStringLiteral("首诊医生"), edtDoctor, withButton(edtDoctor, btnDoctor));
    place(3, 1, QStringLiteral("会员等级"), edtMember, withButton(edtMember, makePickButton(QStringLiteral("Hy_dj"), edtMember)));
    place(3, 2, QStringLiteral("会员卡号"), edtMemberNo);
    place(4, 0, QStringLiteral("患者分类"), edtType, withButton(edtType, makePickButton(QStringLiteral("Hz_type"), edtType)));
    place(4, 1, QStringLiteral("初诊时间"), dtFirst);
    place(4, 2, QStringLiteral("下次回访时间"), dtReturn);
    place(5, 0, QStringLiteral("文化程度"), edtCulture,
          withButton(edtCulture, makePickButton(QStringLiteral("whcd"), edtCulture)));
    place(5, 1, QStringLiteral("职业"), edtProfessional,
          withButton(edtProfessional, makePickButton(QStringLiteral("Zy"), edtProfessional)));
    place(5, 2, QStringLiteral("国籍"), edtCountry, withButton(edtCountry, makePickButton(QStringLiteral("GJ"), edtCountry)));
    place(6, 0, QStringLiteral("生日"), dtBirthday);
    place(6, 1, QStringLiteral("邮编"), edtZip);
    place(6, 2, QStringLiteral("民族"), edtNation, withButton(edtNation, makePickButton(QStringLiteral("Mz"), edtNation)));
    place(7, 0, QStringLiteral("身份证"), edtIdCard);
    place(7, 1, QStringLiteral("邮件"), edtEmail, nullptr, 2);
    place(8, 0, QStringLiteral("备注"), mmMemo, nullptr, 3);
    grid->setRowStretch(8, 1);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);

    // --- the photo ------------------------------------------------------
    gbPhoto = new QGroupBox(QStringLiteral("相片处理"), tsBase);
    gbPhoto->setObjectName(QStringLiteral("gbPhoto"));
    imgPhoto = new PictureBox(gbPhoto);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setAccessibleName(QStringLiteral("患者相片"));
    imgPhoto->setEmptyText(QStringLiteral("请上传患者相片"));
    imgPhoto->setMinimumSize(180, 220);
    edtPhotoSize = lineEdit(gbPhoto, QStringLiteral("edtPhotoSize"));
    edtPhotoSize->setText(QStringLiteral("200"));
    edtPhotoSize->setAccessibleName(QStringLiteral("大小"));
    edtPhotoSize->setValidator(new QIntValidator(16, 4000, edtPhotoSize));
    edtPhotoSize->setMaximumWidth(60);
    edtPhotoSize->setToolTip(QStringLiteral("载入相片时缩放到的宽度(像素)"));
    btnLoadPhoto = pushButton(gbPhoto, QStringLiteral("载入文件 &L"), QStringLiteral("btnLoadPhoto"));
    btnClearPhoto = pushButton(gbPhoto, QStringLiteral("清空 &X"), QStringLiteral("btnClearPhoto"));
    btnPastePhoto = pushButton(gbPhoto, QStringLiteral("粘贴 &V"), QStringLiteral("btnPastePhoto"));
    auto *photoLay = new QVBoxLayout(gbPhoto);
    photoLay->addWidget(imgPhoto, 1);
    auto *sizeRow = new QHBoxLayout;
    auto *sizeLabel = new QLabel(QStringLiteral("大小:"), gbPhoto);
    sizeLabel->setBuddy(edtPhotoSize);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(edtPhotoSize);
    sizeRow->addStretch();
    photoLay->addLayout(sizeRow);
    auto *photoButtons = new QHBoxLayout;
    photoButtons->addWidget(btnLoadPhoto);
    photoButtons->addWidget(btnClearPhoto);
    photoButtons->addWidget(btnPastePhoto);
    photoLay->addLayout(photoButtons);

    // --- input method, advance payment ----------------------------------
    cbIme = new QComboBox(tsBase);
    cbIme->setObjectName(QStringLiteral("cbIme"));
    cbIme->setAccessibleName(QStringLiteral("输入法设置"));
    cbIme->setEditable(true);
    cbIme->setMinimumWidth(160);
    cbIme->setToolTip(QStringLiteral("如果您觉得自己懒就设置一下吧!设置好后在需要录汉字的地方不会再要你切换了!"));
    btnImeDefault = pushButton(tsBase, QStringLiteral("设置为默认值"), QStringLiteral("btnImeDefault"));
    btnPrepay = pushButton(tsBase, QStringLiteral("预付充值"), QStringLiteral("btnPrepay"));
    auto *imeRow = new QHBoxLayout;
    auto *imeLabel = new QLabel(QStringLiteral("输入法设置"), tsBase);
    imeLabel->setBuddy(cbIme);
    imeRow->addWidget(imeLabel);
    imeRow->addWidget(cbIme);
    imeRow->addWidget(btnImeDefault);
    imeRow->addStretch();
    imeRow->addWidget(btnPrepay);

    auto *pageLay = new QGridLayout(tsBase);
    pageLay->setContentsMargins(10, 10, 10, 8);
    pageLay->setHorizontalSpacing(12);
    pageLay->addLayout(grid, 0, 0);
    pageLay->addWidget(gbPhoto, 0, 1);
    pageLay->addLayout(imeRow, 1, 0, 1, 2);
    pageLay->setColumnStretch(0, 1);

    // --- commands beside the base's -------------------------------------
    auto *bar = findChild<QFrame *>(QStringLiteral("pnlButtons"));
    auto *barLay = static_cast<QHBoxLayout *>(bar->layout());
    auto barButton = [&](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAccessibleName(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        barLay->insertWidget(barLay->count() - 1, b);
        return b;
    };
    btnPrint = barButton("btnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    btnDesign = barButton("btnDesign", QStringLiteral("修改打印"), QStyle::SP_FileDialogDetailedView);
    btnCharge = barButton("btnCharge", QStringLiteral("收费"), QStyle::SP_DialogApplyButton);
    pmCharge = new QMenu(this);
    pmCharge->setObjectName(QStringLiteral("pmCharge"));
    nAdvance = pmCharge->addAction(QStringLiteral("添加预付款"));
    nAdvance->setObjectName(QStringLiteral("nAdvance"));
    nSimpleCharge = pmCharge->addAction(QStringLiteral("简明收费"));
    nSimpleCharge->setObjectName(QStringLiteral("nSimpleCharge"));
    nItemCharge = pmCharge->addAction(QStringLiteral("明细项目收费"));
    nItemCharge->setObjectName(QStringLiteral("nItemCharge"));
    pmCharge->addSeparator();
    nArrears = pmCharge->addAction(QStringLiteral("欠费收缴"));
    nArrears->setObjectName(QStringLiteral("nArrears"));
    connect(nAdvance, &QAction::triggered, this, [this] { openCharging(Tfm_YFK::openForPatient); });
    connect(nSimpleCharge, &QAction::triggered, this, [this] { openCharging(Tfm_JmsfNew::openForPatient); });
    connect(nItemCharge, &QAction::triggered, this, [this] { openCharging(TfmJMB_Mx::openForPatient); });
    connect(nArrears, &QAction::triggered, this, [this] { openCharging(TfmQFSK::openForPatient); });

    buildNumberPanel();
    buildPickPanel();

    // --- binding ----------------------------------------------------------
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
    binder->bind(edtCulture, QStringLiteral("hz_Culture"));
    binder->bind(edtProfessional, QStringLiteral("hz_Professional"));
    binder->bind(edtCountry, QStringLiteral("hz_country"));
    binder->bind(dtBirthday, QStringLiteral("hz_birthday"));
    binder->bind(edtZip, QStringLiteral("hz_ZipCode"));
    binder->bind(edtNation, QStringLiteral("hz_Nation"));
    binder->bind(edtIdCard, QStringLiteral("hz_ID"));
    binder->bind(edtEmail, QStringLiteral("hz_Email"));
    binder->bind(mmMemo, QStringLiteral("hz_Memo"));
    binder->bind(imgPhoto, QStringLiteral("hz_Photo"));
    ADOQueryMaster->addLookupField(QStringLiteral("医生"), QStringLiteral("hz_Medical"), QStringLiteral("Oral_Medical"),
                                   QStringLiteral("ID"), QStringLiteral("Medical_Name"), QStringLiteral("医生"));
    ADOQueryMaster->addOnNewRecord([this](RecordSet &rs) { newPatientDefaults(rs); });
    ADOQueryMaster->addAfterDelete([this](RecordSet &) { m_changedData = true; });

    // The order of the form, whatever the layout.
    const QList<QWidget *> order{edtBlh,     edtName,    cbSex,      edtAge,      edtTel,          edtMobile,
                                 edtAddress, edtSource,  edtDoctor,  edtMember,   edtMemberNo,     edtType,
                                 dtFirst,    dtReturn,   edtCulture, edtProfessional, edtCountry,  dtBirthday,
                                 edtZip,     edtNation,  edtIdCard,  edtEmail,    mmMemo,          edtPhotoSize,
                                 btnLoadPhoto, btnClearPhoto, btnPastePhoto, cbIme, btnImeDefault};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));

    connect(edtName, &QLineEdit::editingFinished, this, &TfmHZ_infoEdit::nameLeft);
    connect(btnBlhSet, &QToolButton::clicked, this, &TfmHZ_infoEdit::showNumberSettings);
    connect(btnDoctor, &QToolButton::clicked, this, &TfmHZ_infoEdit::pickDoctor);
    connect(btnLoadPhoto, &QPushButton::clicked, this, &TfmHZ_infoEdit::loadPhoto);
    connect(btnClearPhoto, &QPushButton::clicked, this, &TfmHZ_infoEdit::clearPhoto);
    connect(btnPastePhoto, &QPushButton::clicked, this, &TfmHZ_infoEdit::pastePhoto);
    connect(btnImeDefault, &QPushButton::clicked, this, &TfmHZ_infoEdit::saveImeDefault);
    connect(btnPrint, &QToolButton::clicked, this, &TfmHZ_infoEdit::printClicked);
    connect(btnDesign, &QToolButton::clicked, this, &TfmHZ_infoEdit::designClicked);
    connect(btnCharge, &QToolButton::clicked, this, [this] { pmCharge->popup(QCursor::pos()); });
    connect(btnPrepay, &QPushButton::clicked, this, [this] { openCharging(Tfm_YFK::openForPatient); });
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, &TfmHZ_infoEdit::updateCommands);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmHZ_infoEdit::updateCommands);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmHZ_infoEdit::showDoctorName);
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmHZ_infoEdit::showDoctorName);
    connect(ADOQueryMaster, &RecordSet::valueChanged, this, [this](int, int field) {
        if (field < 0 || ADOQueryMaster->field(field).name.compare(QStringLiteral("hz_Medical"), Qt::CaseInsensitive) == 0)
            showDoctorName();
    });
    updateCommands();
}

TfmHZ_infoEdit::~TfmHZ_infoEdit() = default;

void TfmHZ_infoEdit::openCharging(void (*open)(AppContext &, QWidget *, qint64))
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id > 0)
        open(ctx(), this, id);
}

TfmHZ_infoEdit::RunResult TfmHZ_infoEdit::run(AppContext &ctx, QWidget *owner, const QString &modeParam)
{
    RunResult result;
    auto *w = CreateWithMode<TfmHZ_infoEdit>(ctx, owner, modeParam);
    if (!w)
        return result;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->exec();
    result.changed = w->changedData();
    result.savedId = w->savedId();
    delete w;
    return result;
}

void TfmHZ_infoEdit::openNew(AppContext &ctx, QWidget *owner)
{
    run(ctx, owner, kAddMode);
}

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

QToolButton *TfmHZ_infoEdit::makePickButton(const QString &section, QLineEdit *field)
{
    auto *b = new QToolButton(tsBase);
    b->setObjectName(QStringLiteral("btnPick") + section);
    b->setText(QStringLiteral("▾"));
    b->setToolTip(QStringLiteral("点击选择更多..."));
    b->setAccessibleName(QStringLiteral("选择") + section);
    m_pickButtons.insert(section, b);
    m_pickFields.insert(section, field);
    connect(b, &QToolButton::clicked, this, [this, section] { showPickList(section); });
    return b;
}

// --- record-number settings ---------------------------------------------------

void TfmHZ_infoEdit::buildNumberPanel()
{
    pnlBlh = new FloatingPanel(QStringLiteral("病历号设置"), tsBase);
    pnlBlh->setObjectName(QStringLiteral("pnlBlh"));
    cbYear = new QCheckBox(QStringLiteral("年"), pnlBlh);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    cbMonth = new QCheckBox(QStringLiteral("月"), pnlBlh);
    cbMonth->setObjectName(QStringLiteral("cbMonth"));
    cbDay = new QCheckBox(QStringLiteral("日"), pnlBlh);
    cbDay->setObjectName(QStringLiteral("cbDay"));
    cbSeparator = new QCheckBox(QStringLiteral("分隔符_"), pnlBlh);
    cbSeparator->setObjectName(QStringLiteral("cbSeparator"));
    cbSeparator->setChecked(true);
    cbSeparator->setEnabled(false); // the underscore is always there
    edtSample = lineEdit(pnlBlh, QStringLiteral("edtSample"));
    edtSample->setReadOnly(true);
    edtSample->setAccessibleName(QStringLiteral("病历号样式"));
    rbSequence = new QRadioButton(QStringLiteral("重设病历号为顺序数(1,2,3...)"), pnlBlh);
    rbSequence->setObjectName(QStringLiteral("rbSequence"));
    rbAppend = new QRadioButton(QStringLiteral("重设:在现有的病历号后补加顺序数_1,2,3"), pnlBlh);
    rbAppend->setObjectName(QStringLiteral("rbAppend"));
    // Neither is chosen at first; once one is, they exclude each other.
    rbSequence->setAutoExclusive(false);
    rbAppend->setAutoExclusive(false);
    connect(rbSequence, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbAppend->setChecked(false);
    });
    connect(rbAppend, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbSequence->setChecked(false);
    });
    btnSaveSetting = pushButton(pnlBlh, QStringLiteral("保存设置"), QStringLiteral("btnSaveSetting"));
    btnRenumber = pushButton(pnlBlh, QStringLiteral("重设病历号"), QStringLiteral("btnRenumber"));

    auto *parts = new QHBoxLayout;
    for (QCheckBox *c : {cbYear, cbMonth, cbDay, cbSeparator})
        parts->addWidget(c);
    parts->addStretch();
    auto *sampleRow = new QHBoxLayout;
    sampleRow->addWidget(new QLabel(QStringLiteral("样式:"), pnlBlh));
    sampleRow->addWidget(edtSample, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSaveSetting);
    buttons->addWidget(btnRenumber);
    pnlBlh->body()->addLayout(parts);
    pnlBlh->body()->addLayout(sampleRow);
    pnlBlh->body()->addWidget(rbSequence);
    pnlBlh->body()->addWidget(rbAppend);
    pnlBlh->body()->addLayout(buttons);

    connect(cbYear, &QCheckBox::clicked, this, [this](bool on) { prefixClicked(RecordNumbers::Part::Year, on); });
    connect(cbMonth, &QCheckBox::clicked, this, [this](bool on) { prefixClicked(RecordNumbers::Part::Month, on); });
    connect(cbDay, &QCheckBox::clicked, this, [this](bool on) { prefixClicked(RecordNumbers::Part::Day, on); });
    connect(btnSaveSetting, &QPushButton::clicked, this, &TfmHZ_infoEdit::saveNumberSettings);
    connect(btnRenumber, &QPushButton::clicked, this, &TfmHZ_infoEdit::renumberClicked);
}

void TfmHZ_infoEdit::applyPrefix(const RecordNumbers::Prefix &p)
{
    m_prefix = p;
    cbYear->setChecked(p.year);
    cbMonth->setChecked(p.month);
    cbDay->setChecked(p.day);
    edtSample->setText(p.sample);
}

void TfmHZ_infoEdit::prefixClicked(RecordNumbers::Part part, bool on)
{
    // The sample is used by the next new patient at once, saved or not.
    applyPrefix(RecordNumbers::toggled(m_prefix, part, on, ctx().clock.today()));
}

void TfmHZ_infoEdit::showNumberSettings()
{
    pnlBlh->adjustSize();
    if (pnlBlh->isHidden()) {
        const QPoint at = edtBlh->mapTo(tsBase, QPoint(0, edtBlh->height() + 4));
        pnlBlh->move(qBound(0, at.x(), qMax(0, tsBase->width() - pnlBlh->width())),
                     qBound(0, at.y(), qMax(0, tsBase->height() - pnlBlh->height())));
    }
    pnlBlh->show();
    pnlBlh->raise();
}

bool TfmHZ_infoEdit::saveNumberSettings()
{
    if (!RecordNumbers::saveSettings(ctx(), m_prefix)) {
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.dentraFile());
        return false;
    }
    ctx().prompter.MsgWarn(kSettingSaved);
    pnlBlh->hide();
    return true;
}

bool TfmHZ_infoEdit::renumberClicked()
{
    // Every patient's number changes: a change of records like any other.
    if (!CanEdit) {
        ctx().prompter.MsgWarn(kNoEdit);
        return false;
    }
    if (ctx().prompter.MsgAskOKCancel(kAskRenumber) != PromptButton::Ok)
        return false;
    const auto mode = rbAppend->isChecked() ? RecordNumbers::RenumberMode::AppendSequence
                                            : RecordNumbers::RenumberMode::Sequence;
    QProgressDialog progress(QStringLiteral("正在重设病历号..."), QString(), 0, 100, this);
    progress.setObjectName(QStringLiteral("renumberProgress"));
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    const RecordNumbers::RenumberResult r = RecordNumbers::renumber(ctx().db, mode, [&](int done, int total) {
        progress.setMaximum(qMax(1, total));
        progress.setValue(done);
    });
    progress.close();
    switch (r.outcome) {
    case RecordNumbers::Outcome::AlreadyAppended: ctx().prompter.MsgWarn(kAlreadyAppended); return false;
    case RecordNumbers::Outcome::SequenceOnly: ctx().prompter.MsgWarn(kSequenceOnly); return false;
    case RecordNumbers::Outcome::Failed: ctx().prompter.ShowError(kErrorPrefix + r.error); return false;
    case RecordNumbers::Outcome::Done: break;
    }
    if (r.rows > 0)
        m_changedData = true;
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
    applyPrefix(RecordNumbers::fromSettings(ctx(), ctx().clock.today()));
    TfmDataEdit::prepare();
}

void TfmHZ_infoEdit::newPatientDefaults(RecordSet &rs)
{
    try {
        rs.setValue(QStringLiteral("hz_blh"), RecordNumbers::newNumber(m_prefix.sample, RecordNumbers::nextSequence(ctx().db)));
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message()); // the number can still be typed
    }
    rs.setValue(QStringLiteral("hz_sex"), QStringLiteral("男"));
    const QDate today = ctx().clock.today();
    rs.setValue(QStringLiteral("hz_firstDate"), today);
    rs.setValue(QStringLiteral("hz_Return_visit"), today);
}

void TfmHZ_infoEdit::afterOpen()
{
    pcInfo->setCurrentWidget(tsBase);
    edtName->setFocus();
    showDoctorName();
    updateCommands();
}

void TfmHZ_infoEdit::showEvent(QShowEvent *event)
{
    TfmDataEdit::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    pcInfo->setCurrentWidget(tsBase);
    // Qt offers no list of the system's input methods nor a way to switch them, so
    // the list holds the method chosen before, kept for the settings file.
    cbIme->clear();
    const QString ime = ctx().setting(QStringLiteral("Imes"), QStringLiteral("Imes"));
    if (!ime.isEmpty()) {
        cbIme->addItem(ime);
        cbIme->setCurrentText(ime);
    }
}

void TfmHZ_infoEdit::nameLeft()
{
    RecordSet *rs = ADOQueryMaster;
    if (!rs->isEditing())
        return;
    rs->setValue(QStringLiteral("hz_SP"), GetPinyinInitials(rs->value(QStringLiteral("hz_Name")).toString()).left(20));
}

QString TfmHZ_infoEdit::doctorName(const QVariant &id)
{
    if (id.isNull())
        return {};
    const QVariant looked = ADOQueryMaster->value(QStringLiteral("医生"));
    if (!looked.isNull())
        return looked.toString();
    // A doctor added after the window opened is not in the lookup yet.
    try {
        return ctx().db.scalar(QStringLiteral("SELECT Medical_Name FROM Oral_Medical WHERE ID = ?"), {id}).toString();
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
    const QVariant current = ADOQueryMaster->value(QStringLiteral("hz_Medical"));
    const std::optional<PickedRow> row = TfmYSinfo::pickDoctor(
        ctx(), this, QStringLiteral("Medical_sp-") + (current.isNull() ? QString() : QString::number(current.toLongLong())));
    // Closing the list without choosing keeps the doctor.
    if (!row || row->id() < 0)
        return false;
    ADOQueryMaster->setValue(QStringLiteral("hz_Medical"), row->id());
    edtDoctor->setText(row->value(QStringLiteral("Medical_Name")).toString());
    return true;
}

// --- saving ---------------------------------------------------------------------

bool TfmHZ_infoEdit::checkBeforePost()
{
    RecordSet *rs = ADOQueryMaster;
    const QString name = rs->value(QStringLiteral("hz_Name")).toString();
    if (name.trimmed().isEmpty()) {
        ctx().prompter.MsgWarn(kNoName);
        edtName->setFocus();
        return false;
    }
    // Two patients may share a name only when one was renamed later; a new one must differ.
    if (rs->state() == RecordSet::State::Insert) {
        QVariant count;
        try {
            count = ctx().db.scalar(QStringLiteral("SELECT count(*) FROM Oral_Patient WHERE hz_Name = ?"), {name});
        } catch (const DbError &e) {
            ctx().prompter.ShowError(e.message());
            return false;
        }
        if (count.toLongLong() > 0) {
            ctx().prompter.MsgWarn(kDuplicate);
            edtName->setFocus();
            return false;
        }
    }
    // Saved straight from the name field, the name was never left: the code is made now.
    if (rs->value(QStringLiteral("hz_SP")).toString().trimmed().isEmpty())
        rs->setValue(QStringLiteral("hz_SP"), GetPinyinInitials(name).left(20));
    return true;
}

void TfmHZ_infoEdit::afterSave()
{
    m_changedData = true;
    m_savedId = ADOQueryMaster->currentId();
    ctx().prompter.MsgWarn(kSaved);
}

void TfmHZ_infoEdit::updateCommands()
{
    const RecordSet *rs = ADOQueryMaster;
    const bool editing = rs->isEditing();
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
    if (!editing)
        pnlPick->hide();
}

// --- pick lists -----------------------------------------------------------------

void TfmHZ_infoEdit::buildPickPanel()
{
    pnlPick = new FloatingPanel(QStringLiteral(" 选择所需信息/添加修改信息"), tsBase);
    pnlPick->setObjectName(QStringLiteral("pnlPick"));
    lstPick = new QListWidget(pnlPick);
    lstPick->setObjectName(QStringLiteral("lstPick"));
    lstPick->setAccessibleName(QStringLiteral("可选条目"));
    lstPick->setMinimumSize(200, 160);
    edtPickText = lineEdit(pnlPick, QStringLiteral("edtPickText"));
    edtPickText->setAccessibleName(QStringLiteral("新条目"));
    btnPickAdd = pushButton(pnlPick, QStringLiteral("增加 &T"), QStringLiteral("btnPickAdd"));
    btnPickAdd->setToolTip(QStringLiteral("在上方的文本框中录入新条目\n再单击该按钮可实现信息添加!"));
    btnPickDelete = pushButton(pnlPick, QStringLiteral("删除 &X"), QStringLiteral("btnPickDelete"));
    btnPickDelete->setToolTip(QStringLiteral("删除指定条目(在左侧框中选中想要删除\n的条目再点击该按钮)!"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPickAdd);
    buttons->addWidget(btnPickDelete);
    pnlPick->body()->addWidget(lstPick, 1);
    pnlPick->body()->addWidget(edtPickText);
    pnlPick->body()->addLayout(buttons);
    pnlPick->resize(240, 300);

    connect(btnPickAdd, &QPushButton::clicked, this, &TfmHZ_infoEdit::pickAddClicked);
    connect(btnPickDelete, &QPushButton::clicked, this, &TfmHZ_infoEdit::pickDeleteClicked);
    connect(lstPick, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (item)
            pickChosen(item->text());
    });
}

void TfmHZ_infoEdit::showPickList(const QString &section)
{
    QLineEdit *field = m_pickFields.value(section);
    if (!field)
        return;
    m_pickSection = section;
    lstPick->clear();
    lstPick->addItems(m_pickLists.entries(section));
    const QList<QListWidgetItem *> same = lstPick->findItems(field->text(), Qt::MatchExactly);
    lstPick->setCurrentItem(same.isEmpty() ? nullptr : same.first());
    if (same.isEmpty())
        lstPick->clearSelection();
    edtPickText->clear();

    // Below the field; near the bottom of the page it opens upwards instead.
    const QPoint top = field->mapTo(tsBase, QPoint(0, 0));
    int x = pnlPick->x();
    int y;
    if (top.y() + pnlPick->height() > tsBase->height()) {
        y = top.y() - pnlPick->height() / 2;
    } else {
        x = top.x();
        y = top.y() + 20;
    }
    // Always whole on the page.
    x = qBound(0, x, qMax(0, tsBase->width() - pnlPick->width()));
    y = qBound(0, y, qMax(0, tsBase->height() - pnlPick->height()));
    pnlPick->move(x, y);
    pnlPick->show();
    pnlPick->raise();
    lstPick->setFocus();
}

bool TfmHZ_infoEdit::pickAddClicked()
{
    const QString text = edtPickText->text();
    switch (m_pickLists.add(m_pickSection, text)) {
    case PickLists::AddResult::Empty: ctx().prompter.MsgWarn(kPickEmpty); return false;
    case PickLists::AddResult::Exists: ctx().prompter.MsgWarn(kPickExists); return false;
    case PickLists::AddResult::Unusable: ctx().prompter.MsgWarn(kPickUnusable); return false;
    case PickLists::AddResult::WriteFailed:
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.configFile());
        return false;
    case PickLists::AddResult::Added: break;
    }
    lstPick->addItem(text.trimmed());
    edtPickText->clear();
    return true;
}

bool TfmHZ_infoEdit::pickDeleteClicked()
{
    QListWidgetItem *item = lstPick->currentItem();
    if (!item || !item->isSelected()) {
        ctx().prompter.MsgWarn(kPickNoneChosen);
        return false;
    }
    if (ctx().prompter.MsgAskOKCancel(kPickAskDelete) != PromptButton::Ok)
        return false;
    if (!m_pickLists.remove(m_pickSection, item->text())) {
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.configFile());
        return false;
    }
    delete lstPick->takeItem(lstPick->row(item));
    return true;
}

void TfmHZ_infoEdit::pickChosen(const QString &entry)
{
    QLineEdit *field = m_pickFields.value(m_pickSection);
    if (field && ADOQueryMaster->isEditing()) {
        // Through the control, so the field's own size rule applies.
        field->setText(entry);
        emit field->textEdited(field->text());
    }
    pnlPick->hide();
    pnlBlh->hide();
    if (field)
        field->setFocus();
}

// --- photo ------------------------------------------------------------------------

bool TfmHZ_infoEdit::loadPhoto()
{
    if (!ADOQueryMaster->isEditing())
        return false;
    const QString file = ctx().prompter.OpenFileName(
        QStringLiteral("选择患者相片"), QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    if (file.isEmpty())
        return false;
    // A size left empty or half typed: the usual 200.
    int width = edtPhotoSize->text().toInt();
    if (width < 16)
        width = 200;
    const QString scaled = MakeThumbnail(file, width, ctx().folder.path());
    QFile f(scaled);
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
    imgPhoto->changeImageData({});
    return true;
}

bool TfmHZ_infoEdit::pastePhoto()
{
    if (!ADOQueryMaster->isEditing())
        return false;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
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
    if (!ctx().setSetting(QStringLiteral("Imes"), QStringLiteral("Imes"), cbIme->currentText())) {
        ctx().prompter.ShowError(kIniNotWritten + ctx().folder.dentraFile());
        return false;
    }
    ctx().prompter.ShowMessage(kImeSaved);
    return true;
}

// --- printing -----------------------------------------------------------------------

bool TfmHZ_infoEdit::canPrintHere()
{
    const RecordSet *rs = ADOQueryMaster;
    if (rs->state() != RecordSet::State::Browse || rs->currentRow() < 0)
        return false;
    if (!CanPrint) {
        ctx().prompter.MsgWarn(kNoPrint);
        return false;
    }
    return true;
}

std::unique_ptr<Report> TfmHZ_infoEdit::patientReport()
{
    const qint64 id = ADOQueryMaster->currentId();
    if (id < 0)
        return nullptr;
    auto report = std::make_unique<Report>(ctx(), Report::kPatientRecord);
    try {
        QSqlQuery patient = ctx().db.query(QStringLiteral("SELECT * FROM Oral_Patient WHERE ID = ?"), {id});
        ReportDataset master = ReportDataset::fromQuery(patient);
        master.addField(QStringLiteral("医生"));
        if (master.rowCount() > 0)
            master.setValue(0, QStringLiteral("医生"), doctorName(ADOQueryMaster->value(QStringLiteral("hz_Medical"))));
        report->setDataset(Report::kMaster, master);
        QSqlQuery company = ctx().db.query(QStringLiteral("SELECT * FROM COMPANY"));
        report->setDataset(Report::kCompany, ReportDataset::fromQuery(company));
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        return nullptr;
    }
    return report;
}

bool TfmHZ_infoEdit::printClicked()
{
    if (!canPrintHere())
        return false;
    std::unique_ptr<Report> report = patientReport();
    return report && report->preview(this);
}

bool TfmHZ_infoEdit::designClicked()
{
    if (!canPrintHere())
        return false;
    std::unique_ptr<Report> report = patientReport();
    return report && report->edit(this);
}
