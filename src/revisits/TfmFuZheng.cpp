/*
 * Runs the revisit window for one patient at a time: the visits, their notes and pictures, and the
 * printed record. ADOQueryMaster holds the patient's visits and its current row is the visit
 * shown; when that row changes, rowShown() brings the pictures, strip, title and commands in line.
 * The strip lists the same visits in the same order and only asks the master to move. Choosing a
 * patient sets m_patientId first, as opening visits, numbering a new one and filling the strip all
 * read it. Phrases go to the box used last, remembered in m_lastMemo and m_lastRich. Pictures are
 * written at once through m_records, outside the editing of the visit's own row.
 */
#include "revisits/TfmFuZheng.h"

#include "common/FloatingPanel.h"
#include "common/ImageRoutines.h"
#include "common/StoreGuard.h"
#include "common/WindowRoutines.h"
#include "framework/DateBox.h"
#include "framework/GridView.h"
#include "framework/Report.h"
#include "framework/RichNoteEdit.h"
#include "notation/RichTextBar.h"
#include "notation/TfmpicGen.h"
#include "notation/TfmpicGenRuYa.h"
#include "patients/PatientListRows.h"
#include "patients/PatientRecord.h"
#include "pictures/PictureListModel.h"
#include "pictures/PictureView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kId = QStringLiteral("ID");
// These two set the decoding size, the list's icons and grid and the panel width together: 110
// wide gives grid cells of 118 and a panel of 158.
constexpr int kThumbWidth = 110;
constexpr int kThumbHeight = 90;
constexpr QSize kBigPictureBox{2560, 2560};

} // namespace

// Builds the controls first and connects them to the data after. The order matters: buildPages()
// registers each rich box with tbRich, and the bindings below need the boxes to exist.
TfmFuZheng::TfmFuZheng(AppContext &ctx, QWidget *owner) : TfmDataEdit(ctx, owner), m_records(ctx.db)
{
    setWindowTitle(kTitle);
    resize(1100, 720);
    ADOQueryMaster->setTable(kTable);

    buildCommandBar();
    tbRich = new RichTextBar(ctx, pnlData);
    // This window's own symbol buttons check where the caret is first.
    tbRich->btnTeeth->hide();
    tbRich->btnMilkTeeth->hide();
    buildPatientRow();
    buildStrip();
    buildPages();
    buildPicturePanel();
    buildSearchPanel();
    buildBigPicturePanel();
    pnlPhrases = new PhrasePanel(ctx, phrasePages(), this);
    // Asked for the target whenever the panel needs it. The memo wins if both are set, so whatever
    // makes a rich box current must also clear m_lastMemo, as eventFilter() and pageChanged() do.
    pnlPhrases->setTarget([this]() -> QWidget * {
        if (m_lastMemo)
            return m_lastMemo;
        return m_lastRich;
    });
    pnlPhrases->hide();

    binder->bind(dtVisit, QStringLiteral("fz_date"));
    binder->bind(edtNumber, QStringLiteral("CS"));
    binder->bind(mmZhushu, QStringLiteral("zhushu"));
    binder->bind(mmXianbingshi, QStringLiteral("xianbingshi"));
    binder->bind(mmJiwangshi, QStringLiteral("jiwangshi"));
    // The notes are kept through RichNote, as every rich-text column is.
    for (int i = 0; i < m_rich.size(); ++i)
        binder->bind(m_rich.at(i), RevisitRecords::noteColumns().at(i));

    // Runs for each row the master begins, whichever command started it, so the defaults are
    // filled in one place.
    ADOQueryMaster->addOnNewRecord([this](RecordSet &rs) { newVisitDefaults(rs); });
    ADOQueryMaster->addAfterDelete([this](RecordSet &) { fillStrip(); });
    // Opening another patient's visits and moving between rows both end in rowShown(), so code
    // that changes the row need not refresh the display itself.
    connect(ADOQueryMaster, &RecordSet::reset, this, &TfmFuZheng::rowShown);
    connect(ADOQueryMaster, &RecordSet::currentRowChanged, this, &TfmFuZheng::rowShown);
    connect(ADOQueryMaster, &RecordSet::stateChanged, this, [this] {
        updateTitle();
        updateCommands();
    });
    // A new visit is numbered after it has begun: the title follows its number.
    connect(ADOQueryMaster, &RecordSet::valueChanged, this, [this](int row, int field) {
        // A negative field is taken as a change that may include the number, so the title is
        // refreshed for it too.
        if (row == ADOQueryMaster->currentRow()
            && (field < 0 || ADOQueryMaster->field(field).name.compare(QStringLiteral("CS"), Qt::CaseInsensitive) == 0))
            updateTitle();
    });
    updateCommands();
}

TfmFuZheng::~TfmFuZheng() = default;

void TfmFuZheng::openNew(AppContext &ctx, QWidget *owner)
{
    openWithMode<TfmFuZheng>(ctx, owner, kAddMode);
}

void TfmFuZheng::openForPatient(AppContext &ctx, QWidget *owner, qint64 patientId)
{
    // For patient 42 the parameter becomes "Browse-fuZheng-42"; prepare() takes the last part as
    // the patient's ID, not a visit's.
    openWithMode<TfmFuZheng>(ctx, owner, QStringLiteral("Browse-fuZheng-") + QString::number(patientId));
}

// --- building -------------------------------------------------------------------------

void TfmFuZheng::buildCommandBar()
{
    // Relies on the base window having already made a frame of this name with a horizontal layout;
    // the buttons below are added to that bar.
    auto *bar = findChild<QFrame *>(QStringLiteral("pnlButtons"));
    auto *barLay = static_cast<QHBoxLayout *>(bar->layout());
    auto barButton = [&](const char *name, const QString &caption, QStyle::StandardPixmap icon, const QString &tip = {}) {
        auto *b = NewControl<QToolButton>(bar, QString::fromLatin1(name));
        b->setText(caption);
        b->setAccessibleName(caption);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus); // the symbol commands look at the box that has the focus
        // Inserting before the bar's last item keeps that item at the end, and the new buttons
        // stand in the order they are created here.
        barLay->insertWidget(barLay->count() - 1, b);
        return b;
    };
    btnPrint = barButton("btnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogContentsView);
    btnDesign = barButton("btnDesign", QStringLiteral("修改打印"), QStyle::SP_FileDialogDetailedView);
    btnPhrases = barButton("btnPhrases", QStringLiteral("插入专业术语"), QStyle::SP_FileDialogListView);
    btnToothSymbol = barButton("btnToothSymbol", QStringLiteral("插入牙位图"), QStyle::SP_FileDialogNewFolder,
                               QStringLiteral("添加方位符"));
    btnBabyToothSymbol = barButton("btnBabyToothSymbol", QStringLiteral("插入乳牙图"), QStyle::SP_FileDialogNewFolder,
                                   QStringLiteral("添加方位符"));
    connect(btnPrint, &QToolButton::clicked, this, &TfmFuZheng::printClicked);
    connect(btnDesign, &QToolButton::clicked, this, &TfmFuZheng::designClicked);
    connect(btnPhrases, &QToolButton::clicked, this, &TfmFuZheng::showPhrasePanel);
    connect(btnToothSymbol, &QToolButton::clicked, this, [this] { insertToothSymbol(false); });
    connect(btnBabyToothSymbol, &QToolButton::clicked, this, [this] { insertToothSymbol(true); });
}

void TfmFuZheng::buildPatientRow()
{
    edtSearch = NewControl<QLineEdit>(pnlData, QStringLiteral("edtSearch"));
    edtSearch->setAccessibleName(QStringLiteral("姓名/首拼查询"));
    edtSearch->setPlaceholderText(QStringLiteral("输入姓名或首拼"));
    lblSearch = addField(0, 0, QStringLiteral("姓名/首拼查询&F"), edtSearch);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    edtPatient = NewControl<QLineEdit>(pnlData, QStringLiteral("edtPatient"));
    edtPatient->setReadOnly(true);
    addField(0, 1, QStringLiteral("患者姓名"), edtPatient);
    dtVisit = NewControl<DateBox>(pnlData, QStringLiteral("dtVisit"));
    addField(0, 2, QStringLiteral("日期"), dtVisit);
    edtNumber = NewControl<QLineEdit>(pnlData, QStringLiteral("edtNumber"));
    edtNumber->setMaximumWidth(70);
    addField(0, 3, QStringLiteral("次数"), edtNumber);
    // textEdited reports typing only, so setting the text from code does not open the search
    // panel.
    connect(edtSearch, &QLineEdit::textEdited, this, &TfmFuZheng::searchTyped);

    // The label blinks red so that the way to a patient is seen at once.
    m_blink = new QTimer(this);
    m_blink->setInterval(600);
    // The label's "dim" property holds the phase. It is unset at the first tick and reads as
    // false, so the label turns pale first and red 600 ms later, a full cycle taking 1.2 seconds.
    connect(m_blink, &QTimer::timeout, this, [this] {
        const bool on = lblSearch->property("dim").toBool();
        lblSearch->setProperty("dim", !on);
        lblSearch->setStyleSheet(on ? QStringLiteral("color: #d0021b; font-weight: bold;")
                                    : QStringLiteral("color: #f2b8c0; font-weight: bold;"));
    });
    m_blink->start();
}

void TfmFuZheng::buildStrip()
{
    lvVisits = NewControl<QListWidget>(pnlData, QStringLiteral("lvVisits"));
    lvVisits->setAccessibleName(QStringLiteral("就诊次数"));
    lvVisits->setViewMode(QListView::IconMode);
    lvVisits->setFlow(QListView::LeftToRight);
    lvVisits->setWrapping(false);
    lvVisits->setMovement(QListView::Static);
    lvVisits->setIconSize(QSize(33, 35));
    // Leaves 6 pixels more than the 33 × 35 icon each way, enough to keep neighbouring buttons
    // apart.
    lvVisits->setGridSize(QSize(39, 41));
    lvVisits->setFixedHeight(60);
    lvVisits->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    addField(1, 0, QStringLiteral("就诊次数"), lvVisits, 4);
    // Handles a click or arrow key in the strip. Row -1, meaning no selection, is ignored, and so
    // is the row already shown; code that changes the strip itself blocks this signal.
    connect(lvVisits, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != ADOQueryMaster->currentRow())
            showVisit(row);
    });
}

// Each call adds one tab and one entry to m_rich. As the story page is tab 0, the box on tab i is
// m_rich[i - 1], which pageChanged() depends on.
QTextEdit *TfmFuZheng::makeRichBox(const QString &name, const QString &caption)
{
    // Created without a parent; addTab() below hands it to the tab widget, which then owns it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ts") + name);
    auto *box = NewControl<RichNoteEdit>(page, QStringLiteral("re") + name);
    box->setAccessibleName(caption.trimmed());
    box->setAcceptRichText(true);
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(box);
    pcPages->addTab(page, caption);
    m_rich << box;
    tbRich->follow(box);
    return box;
}

QPlainTextEdit *TfmFuZheng::makeMemo(const QString &name, const QString &caption)
{
    // Has no parent yet: buildPages() puts it into the story page's layout, and that makes the
    // page its owner.
    auto *memo = NewControl<QPlainTextEdit>(nullptr, QStringLiteral("mm") + name);
    memo->setAccessibleName(caption);
    m_memos << memo;
    return memo;
}

void TfmFuZheng::buildPages()
{
    pcPages = NewControl<QTabWidget>(pnlData, QStringLiteral("pcPages"));
    auto *story = new QWidget;
    story->setObjectName(QStringLiteral("tsStory"));
    auto *storyLay = new QGridLayout(story);
    mmZhushu = makeMemo(QStringLiteral("Zhushu"), QStringLiteral("主诉"));
    mmXianbingshi = makeMemo(QStringLiteral("Xianbingshi"), QStringLiteral("现病史"));
    mmJiwangshi = makeMemo(QStringLiteral("Jiwangshi"), QStringLiteral("既往史"));
    int row = 0;
    for (QPlainTextEdit *m : {mmZhushu, mmXianbingshi, mmJiwangshi}) {
        auto *label = new QLabel(m->accessibleName(), story);
        label->setBuddy(m);
        storyLay->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignRight);
        storyLay->addWidget(m, row++, 1);
    }
    // Must be the first tab, since index 0 is treated as the page with the plain memos.
    pcPages->addTab(story, QStringLiteral("患者陈述"));
    reJieCha = makeRichBox(QStringLiteral("JieCha"), QStringLiteral(" 检查 "));
    reXguange = makeRichBox(QStringLiteral("Xguange"), QStringLiteral("X光检查"));
    reZhenDuan = makeRichBox(QStringLiteral("ZhenDuan"), QStringLiteral(" 诊断 "));
    reZhiLiao = makeRichBox(QStringLiteral("ZhiLiao"), QStringLiteral(" 治疗 "));
    reZhiLiaoJihua = makeRichBox(QStringLiteral("ZhiLiaoJihua"), QStringLiteral("治疗计划"));
    reYizhu = makeRichBox(QStringLiteral("Yizhu"), QStringLiteral("医生嘱咐"));
    form()->addWidget(tbRich, 2, 0, 1, 8);
    form()->addWidget(pcPages, 3, 0, 1, 8);
    form()->setRowStretch(3, 1);
    // Connected after the tabs are in place, because adding the first tab already emits
    // currentChanged and would run pageChanged() on a half-built window.
    connect(pcPages, &QTabWidget::currentChanged, this, &TfmFuZheng::pageChanged);
}

void TfmFuZheng::buildPicturePanel()
{
    auto *box = NewControl<QGroupBox>(this, QStringLiteral("gbPictures"));
    box->setTitle(QStringLiteral("图片数据"));
    box->setFixedWidth(kThumbWidth + 48);
    // A visit's photos come straight from the camera: each thumbnail is decoded
    // at thumbnail size, once the list first paints it, and kept while the
    // window shows the patient.
    m_pictures = new PictureListModel([this](qint64 id) { return m_records.picture(id); },
                                      [](qint64) { return QByteArray(); }, this);
    m_pictures->setThumbnailSize(QSize(kThumbWidth, kThumbHeight));
    lvPictures = NewControl<QListView>(box, QStringLiteral("lvPictures"));
    lvPictures->setAccessibleName(QStringLiteral("图片数据"));
    lvPictures->setViewMode(QListView::IconMode);
    lvPictures->setFlow(QListView::TopToBottom);
    lvPictures->setWrapping(false);
    lvPictures->setMovement(QListView::Static);
    // Not uniform: a row is laid out before its thumbnail is made, and a size
    // kept from then would show the thumbnail as a speck.
    lvPictures->setIconSize(QSize(kThumbWidth, kThumbHeight));
    lvPictures->setGridSize(QSize(kThumbWidth + 8, kThumbHeight + 26));
    lvPictures->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPictures->setModel(m_pictures);
    lvPictures->setContextMenuPolicy(Qt::CustomContextMenu);
    btnLoadPicture = NewControl<QPushButton>(box, QStringLiteral("btnLoadPicture"));
    btnLoadPicture->setText(QStringLiteral("载入图片"));
    pmPictures = NewControl<QMenu>(this, QStringLiteral("pmPictures"));
    nDeletePicture = pmPictures->addAction(QStringLiteral("删除图片"));
    nDeletePicture->setObjectName(QStringLiteral("nDeletePicture"));
    auto *lay = new QVBoxLayout(box);
    lay->addWidget(lvPictures, 1);
    lay->addWidget(btnLoadPicture);
    body()->addWidget(box);

    connect(btnLoadPicture, &QPushButton::clicked, this, &TfmFuZheng::loadPicture);
    connect(nDeletePicture, &QAction::triggered, this, &TfmFuZheng::deletePicture);
    // The clicked picture is made current before the menu opens, because deletePicture() acts on
    // the current one. A click on empty space opens no menu.
    connect(lvPictures, &QListView::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex i = lvPictures->indexAt(at);
        if (i.isValid()) {
            lvPictures->setCurrentIndex(i);
            pmPictures->popup(lvPictures->viewport()->mapToGlobal(at));
        }
    });
    connect(lvPictures, &QListView::doubleClicked, this, [this](const QModelIndex &i) { showBigPicture(i.row()); });
}

// Builds the floating list of patients found. It has its own record set, so searching does not
// touch the visits on screen until a row is double-clicked.
void TfmFuZheng::buildSearchPanel()
{
    pnlSearch = new FloatingPanel(QStringLiteral(" 患者查询选择"), this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->resize(330, 280);
    qyPatients = new RecordSet(ctx(), this);
    qyPatients->setObjectName(QStringLiteral("qyPatients"));
    m_patientRows = new PatientListRows(ctx(), qyPatients, this);
    grdPatients = NewControl<GridView>(pnlSearch, QStringLiteral("grdPatients"));
    grdPatients->setRecordSet(qyPatients);
    grdPatients->setColumns({GridColumn(QStringLiteral("hz_Name"), QStringLiteral("姓名")).countAll(QStringLiteral("共: ")),
                             GridColumn(QStringLiteral("hz_sex"), QStringLiteral("性别")).wide(44),
                             GridColumn(QStringLiteral("hz_Moblie"), QStringLiteral("手机")).wide(110)});
    grdPatients->setFooterVisible(true);
    grdPatients->setMinimumSize(310, 220);
    pnlSearch->body()->addWidget(grdPatients);
    pnlSearch->hide();
    connect(grdPatients, &GridView::recordDoubleClicked, this, [this](int record) {
        const QVariant id = qyPatients->value(record, kId);
        if (!id.isNull())
            choosePatient(id.toLongLong());
    });
}

// Builds the hidden panel for one enlarged picture. Its prior and next buttons step from
// m_bigPosition, which showBigPicture() sets.
void TfmFuZheng::buildBigPicturePanel()
{
    pnlBigPicture = new FloatingPanel(QStringLiteral("大图显示"), this);
    pnlBigPicture->setObjectName(QStringLiteral("pnlBigPicture"));
    imgBig = NewControl<PictureView>(pnlBigPicture, QStringLiteral("imgBig"));
    imgBig->setMinimumSize(640, 460);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = NewControl<QPushButton>(pnlBigPicture, QString::fromLatin1(name));
        b->setText(caption);
        return b;
    };
    btnActualSize = button("btnActualSize", QStringLiteral("实际大小"));
    btnFitSize = button("btnFitSize", QStringLiteral("适合窗口"));
    btnPriorPicture = button("btnPriorPicture", QStringLiteral("上一张"));
    btnNextPicture = button("btnNextPicture", QStringLiteral("下一张"));
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {btnActualSize, btnFitSize, btnPriorPicture, btnNextPicture})
        row->addWidget(b);
    row->addStretch();
    pnlBigPicture->body()->addWidget(imgBig, 1);
    pnlBigPicture->body()->addLayout(row);
    pnlBigPicture->hide();
    connect(btnActualSize, &QPushButton::clicked, this, [this] { imgBig->setZoom(1.0); });
    connect(btnFitSize, &QPushButton::clicked, this, [this] { imgBig->fitToWindow(); });
    connect(btnPriorPicture, &QPushButton::clicked, this, [this] { stepBigPicture(-1); });
    connect(btnNextPicture, &QPushButton::clicked, this, [this] { stepBigPicture(1); });
}

// Gives one entry for each tab of the window, seven in all: the story page and six notes.
// pageChanged() matches them by index, so a new or moved tab needs the same change here.
QList<PhrasePanel::Page> TfmFuZheng::phrasePages()
{
    // Expands a prefix to four column names: "X光_" gives "X光_1" to "X光_4".
    auto four = [](const QString &prefix) {
        return QStringList{prefix + QStringLiteral("1"), prefix + QStringLiteral("2"), prefix + QStringLiteral("3"),
                           prefix + QStringLiteral("4")};
    };
    // In the order of the window's pages.
    return {{QStringLiteral("患者陈述"),
             {QStringLiteral("患者主述_部位"), QStringLiteral("患者主述_性质"), QStringLiteral("患者主述_时间"),
              QStringLiteral("患者主述_其它")}},
            PhrasePanel::examPages().at(0),
            {QStringLiteral("X光"), four(QStringLiteral("X光_"))},
            {QStringLiteral("医生诊断"), {QStringLiteral("诊断_内容"), QStringLiteral("诊断_内容2")}},
            {QStringLiteral("治疗"), PhrasePanel::examPages().at(1).columns},
            {QStringLiteral("治疗计划"), four(QStringLiteral("治疗计划_"))},
            {QStringLiteral("医生嘱咐"), {QStringLiteral("医嘱内容")}}};
}

void TfmFuZheng::showPhrasePanel()
{
    // Sized first, as the centring below uses the panel's rectangle. The position is relative to
    // this window, the panel's parent.
    pnlPhrases->adjustSize();
    QRect r = pnlPhrases->rect();
    r.moveCenter(rect().center());
    pnlPhrases->move(r.topLeft());
    pnlPhrases->show();
    pnlPhrases->raise();
}

// --- opening and the patient ------------------------------------------------------------

void TfmFuZheng::prepare()
{
    // Sets the window up from its mode parameter. A malformed parameter or one for another table
    // throws before any visit is read.
    const ModeParamParts mode = ModeParamParts::parse(ModeParam());
    if (!mode.valid || mode.table.compare(kTable, Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("打开窗口的参数不正确: %1").arg(ModeParam()));
    m_modeKey = mode.key;
    // The third part is the patient, not a visit; opened to add, no patient yet.
    if (mode.mode != ModeParamParts::Mode::Add) {
        bool ok = false;
        const qlonglong id = mode.key.toLongLong(&ok);
        // A key that is no number, or is zero or negative, becomes 0, which stands for "no patient
        // chosen" throughout this class.
        m_patientId = ok && id > 0 ? id : 0;
    }
    if (m_patientId > 0)
        m_patientName = m_records.patientName(m_patientId);
    edtPatient->setText(m_patientName);
    // Opened before the strip is filled, because fillStrip() ends by selecting the button of the
    // master's current visit.
    openVisits();
    fillStrip();
    pnlPhrases->reload();
    // Called by hand since no tab has changed yet: it picks the phrase page and the target box for
    // the tab showing at the start.
    pageChanged(pcPages->currentIndex());
    updateButtons();
}

// Reads the visits of m_patientId afresh, so that must be set beforehand. A locateId above 0 moves
// to that visit; otherwise the row stays where open() put it.
void TfmFuZheng::openVisits(qint64 locateId)
{
    ADOQueryMaster->setSql(RevisitRecords::visitsSql(), {m_patientId});
    ADOQueryMaster->open();
    if (locateId > 0)
        ADOQueryMaster->locate(kId, locateId);
}

void TfmFuZheng::searchTyped(const QString &text)
{
    // The panel is a child of this window, so the point is mapped from the search box into window
    // coordinates, 20 pixels below the box's top edge.
    const QPoint at = edtSearch->mapTo(this, QPoint(0, 20));
    pnlSearch->move(at);
    pnlSearch->show();
    pnlSearch->raise();
    runGuarded(ctx().prompter, [&] {
        m_patientRows->search(text, PatientSearchIndex::Initials | PatientSearchIndex::Name);
    });
}

// Switches the window to another patient, or gives a patient to a visit begun without one. Returns
// false only when the user chooses to keep unsaved changes; nothing has been altered by then.
bool TfmFuZheng::choosePatient(qint64 patientId)
{
    RecordSet *rs = ADOQueryMaster;
    if (rs->state() == RecordSet::State::Insert && m_patientId <= 0) {
        // A visit begun before any patient was chosen goes to the one chosen now.
        m_patientId = patientId;
        m_patientName = m_records.patientName(patientId);
        edtPatient->setText(m_patientName);
        // Runs the defaults a second time: the first run had no patient, so hz_id and CS could not
        // be set until now.
        runGuarded(ctx().prompter, [&] { newVisitDefaults(*rs); });
        pnlSearch->hide();
        updateTitle();
        return true;
    }
    if (rs->isEditing()) {
        // Asks only when something was changed; an untouched edit or new row is dropped without a
        // question.
        if (rs->isModified() && ctx().prompter.MsgAskOKCancel(kUnsaved) != PromptButton::Ok)
            return false;
        rs->cancel();
    }
    // Set before the block below, because openVisits() reads it, and so does newVisitDefaults()
    // when addClicked() begins a first visit.
    m_patientId = patientId;
    runGuarded(ctx().prompter, [&] {
        m_patientName = m_records.patientName(patientId);
        edtPatient->setText(m_patientName);
        openVisits();
        if (rs->isEmpty() && ctx().prompter.MsgAskOKCancel(kAskFirstVisit) == PromptButton::Ok)
            addClicked();
    });
    pnlSearch->hide();
    // Done after the possible new visit. An unsaved visit is not in the database yet, so it gets
    // no button until it is stored.
    fillStrip();
    return true;
}

// Fills a row just begun. Without a patient just the date is set; hz_id stays empty, and
// checkBeforePost() refuses the row for that reason.
void TfmFuZheng::newVisitDefaults(RecordSet &rs)
{
    if (m_patientId <= 0) {
        // The row is still begun; it cannot be saved until a patient is chosen.
        ctx().prompter.MsgWarn(kNeedPatient);
        rs.setValue(QStringLiteral("fz_date"), ctx().clock.now());
        return;
    }
    const QVariantMap values = m_records.newVisitValues(m_patientId, ctx().clock.now());
    for (auto it = values.begin(); it != values.end(); ++it)
        rs.setValue(it.key(), it.value());
}

// --- the visit strip and the visit shown ----------------------------------------------------

void TfmFuZheng::fillStrip()
{
    // Rebuilds the strip from the database. Signals are blocked so that clearing and refilling it
    // does not call showVisit() and move the master.
    const QSignalBlocker block(lvVisits);
    lvVisits->clear();
    if (m_patientId > 0) {
        runGuarded(ctx().prompter, [&] {
            const QList<RevisitRecords::Visit> visits = m_records.visits(m_patientId);
            for (int k = 1; k <= visits.size(); ++k) {
                // The picture shows the visit's position while the tooltip shows its stored
                // number. The third visit, if numbered 5 by hand, has button 3 and the tip
                // "第5次复诊".
                auto *item = new QListWidgetItem(
                    QIcon(QPixmap::fromImage(RevisitRecords::visitButtonPicture(ctx().folder.path(), k))), QString(), lvVisits);
                // The ID kept here is what showVisit() and syncStrip() use to match a button to a
                // row.
                item->setData(Qt::UserRole, visits.at(k - 1).id);
                item->setToolTip(QStringLiteral("第%1次复诊").arg(visits.at(k - 1).number));
            }
        });
    }
    syncStrip();
}

// Selects the button of the master's current visit, with signals blocked so the selection does not
// travel back to the master. A visit with no button, such as an unsaved one, clears the selection.
void TfmFuZheng::syncStrip()
{
    const QSignalBlocker block(lvVisits);
    const qint64 id = ADOQueryMaster->currentId();
    for (int i = 0; i < lvVisits->count(); ++i)
        if (lvVisits->item(i)->data(Qt::UserRole).toLongLong() == id) {
            lvVisits->setCurrentRow(i);
            return;
        }
    lvVisits->setCurrentRow(-1);
}

// Moves the master to the visit behind a strip button. On success the row change triggers
// rowShown(), which does the rest; when the move is refused, the strip is set back to the visit
// still on screen.
bool TfmFuZheng::showVisit(int position)
{
    if (position < 0 || position >= lvVisits->count())
        return false;
    const qint64 id = lvVisits->item(position)->data(Qt::UserRole).toLongLong();
    if (!ADOQueryMaster->locate(kId, id)) {
        syncStrip(); // refused while a visit is being changed
        return false;
    }
    return true;
}

void TfmFuZheng::rowShown()
{
    loadPictures();
    syncStrip();
    updateTitle();
    updateCommands();
}

void TfmFuZheng::updateTitle()
{
    const RecordSet *rs = ADOQueryMaster;
    // Without a visit or a patient there is nothing to name, so the plain title is used. Otherwise
    // a visit with CS 3 gives a title ending in "3次复诊!".
    if (rs->currentRow() < 0 || m_patientId <= 0) {
        setWindowTitle(kTitle);
        return;
    }
    setWindowTitle(ctx().login.CurrentCompanyName + QStringLiteral("患者【") + m_patientName + QStringLiteral("】")
                   + rs->value(QStringLiteral("CS")).toString() + QStringLiteral("次复诊!"));
}

void TfmFuZheng::updateCommands()
{
    const RecordSet *rs = ADOQueryMaster;
    // Printing reads the visit from the database, so it is allowed only while no change is open.
    // The picture commands need just a current row, as addPictureFile() deals with an unsaved
    // visit itself.
    const bool shown = rs->state() == RecordSet::State::Browse && rs->currentRow() >= 0;
    btnPrint->setEnabled(shown);
    btnDesign->setEnabled(shown);
    btnLoadPicture->setEnabled(rs->currentRow() >= 0);
    nDeletePicture->setEnabled(rs->currentRow() >= 0);
}

QWidget *TfmFuZheng::firstField() const
{
    return mmZhushu;
}

bool TfmFuZheng::checkBeforePost()
{
    const QVariant patient = ADOQueryMaster->value(QStringLiteral("hz_id"));
    // Both the name shown and the row's own hz_id are tested: a visit begun before a patient was
    // chosen has a null hz_id, and a value of 0 or less is refused too.
    if (edtPatient->text().trimmed().isEmpty() || patient.isNull() || patient.toLongLong() <= 0) {
        ctx().prompter.MsgWarn(kChoosePatient);
        edtSearch->setFocus();
        return false;
    }
    return true;
}

void TfmFuZheng::afterSave()
{
    // A visit just added gets its button at once.
    const qint64 id = ADOQueryMaster->currentId();
    // A differing count means a visit was added, so the strip is rebuilt. After a plain edit the
    // counts agree and just the selection is brought in line.
    if (lvVisits->count() != ADOQueryMaster->rowCount())
        fillStrip();
    if (id >= 0)
        syncStrip();
}

// --- pages, target boxes and phrases ---------------------------------------------------------

bool TfmFuZheng::eventFilter(QObject *watched, QEvent *event)
{
    // Remembers which note box last had the focus, because using the phrase panel can take the
    // focus away. The event is only observed and goes on to the base class.
    if (event->type() == QEvent::FocusIn) {
        if (auto *r = qobject_cast<QTextEdit *>(watched); r && m_rich.contains(r)) {
            m_lastRich = r;
            m_lastMemo = nullptr;
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(watched); m && m_memos.contains(m)) {
            // m_lastRich can stay set here, since the phrase target prefers the memo.
            m_lastMemo = m;
        }
    }
    return TfmDataEdit::eventFilter(watched, event);
}

void TfmFuZheng::pageChanged(int index)
{
    QWidget *page = pcPages->widget(index);
    if (!page || !pnlPhrases)
        return;
    // Shows just the phrase page with the same index as the window's page and hides the others.
    for (int i = 0; i < pnlPhrases->pcPhrases->count(); ++i)
        pnlPhrases->pcPhrases->setTabVisible(i, i == index);
    pnlPhrases->pcPhrases->setCurrentIndex(index);
    if (index == 0) {
        // Focus is moved only in a visible window, but the target is set in any case, so phrases
        // have a place to go even before the first click.
        if (isVisible())
            mmZhushu->setFocus();
        m_lastMemo = mmZhushu;
    } else if (QTextEdit *box = m_rich.value(index - 1)) {
        if (isVisible())
            box->setFocus();
        m_lastRich = box;
        m_lastMemo = nullptr;
    }
}

bool TfmFuZheng::insertPhrase(const QString &phrase)
{
    return pnlPhrases->choosePhrase(phrase);
}

// Needs a rich-text box to hold the focus right now, not merely to have been used last. This works
// from the command bar because its buttons do not take the focus when clicked.
bool TfmFuZheng::insertToothSymbol(bool deciduous)
{
    auto *focused = qobject_cast<QTextEdit *>(QApplication::focusWidget());
    if (!focused || !m_rich.contains(focused)) {
        ctx().prompter.MsgWarn(kNoSymbolHere);
        return false;
    }
    m_lastRich = focused;
    tbRich->setTarget(focused);
    return tbRich->insertTeeth(deciduous);
}

// Unlike insertToothSymbol(), this uses the rich box remembered last, whether or not it has the
// focus. It refuses when there is none, when it is read-only, or when the symbol is empty.
bool TfmFuZheng::insertSymbolPicture(const QImage &symbol)
{
    auto *box = qobject_cast<RichNoteEdit *>(m_lastRich.data());
    if (!box || box->isReadOnly() || symbol.isNull())
        return false;
    box->insertPicture(symbol);
    return true;
}

// --- pictures of a visit -----------------------------------------------------------------

void TfmFuZheng::loadPictures()
{
    // Lists the pictures of the current visit. A visit not yet stored has a negative ID, which
    // leaves the list empty.
    const qint64 visit = ADOQueryMaster->currentId();
    std::vector<PictureRow> rows;
    if (visit >= 0) {
        runGuarded(ctx().prompter, [&] {
            const QList<qint64> ids = m_records.pictureIds(visit);
            for (int i = 0; i < ids.size(); ++i)
                rows.push_back({ids.at(i), QStringLiteral("%1/%2").arg(i + 1).arg(ids.size()), false});
        });
    }
    // Thumbnails made for this patient are kept: going back to a visit decodes nothing again.
    m_pictures->setRows(std::move(rows), m_thumbsPatient == m_patientId);
    // Updated after setRows(), whose argument compares the old value with the current patient to
    // decide whether the thumbnails may stay.
    m_thumbsPatient = m_patientId;
    // Closes the big picture when its position no longer exists: at position 2 with two pictures
    // left, the valid positions are 0 and 1.
    if (visit < 0 || m_bigPosition >= m_pictures->rowCount())
        pnlBigPicture->hide();
}

bool TfmFuZheng::loadPicture()
{
    const QString file = ctx().prompter.OpenFileName(
        QStringLiteral("载入图片"),
        QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp);;所有文件 (*)"));
    if (file.isEmpty())
        return false;
    return addPictureFile(file);
}

// Adds a file to the current visit, keeping its bytes as read; the decoded thumbnail serves only
// as a test. A stored visit gets the picture straight away, while a new one must first be saved
// together with it.
bool TfmFuZheng::addPictureFile(const QString &file)
{
    RecordSet *rs = ADOQueryMaster;
    if (rs->currentRow() < 0) {
        ctx().prompter.MsgWarn(kNoVisit);
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ctx().prompter.ShowError(f.errorString());
        return false;
    }
    // Checked by its header and a decode at thumbnail size: a camera's photo is
    // never decoded whole, and a picture too big to decode is refused.
    const QByteArray bytes = f.readAll();
    if (PatientPictures::thumbnail(bytes, QSize(kThumbWidth, kThumbHeight)).isNull()) {
        ctx().prompter.MsgWarn(kNotAPicture);
        return false;
    }
    // A visit still being added has no ID a picture could refer to, so the user is asked to save
    // it first.
    if (rs->state() == RecordSet::State::Insert) {
        if (ctx().prompter.MsgAskOKCancel(kAskSaveFirst) != PromptButton::Ok)
            return false;
        return storeNewVisitWith(bytes);
    }
    try {
        m_records.addPicture(rs->currentId(), bytes);
    } catch (const DbError &e) {
        ctx().prompter.ShowError(e.message());
        // Reloaded after a failure as well, so the list shows what the database really holds, for
        // instance when the visit has been deleted elsewhere.
        loadPictures();
        return false;
    }
    ctx().prompter.MsgWarn(kPictureDone);
    loadPictures();
    return true;
}

// Saves the new visit on screen through insertVisit() instead of the master's own post, since only
// there do the visit and its picture share one transaction.
bool TfmFuZheng::storeNewVisitWith(const QByteArray &picture)
{
    RecordSet *rs = ADOQueryMaster;
    if (!checkBeforePost())
        return false;
    binder->commitPending(); // the notes as they stand, the last keys included
    // The visit and its picture are stored together: a failure leaves neither,
    // and the visit stays on screen to be saved again.
    QVariantMap values;
    for (int f = 0; f < rs->fieldCount(); ++f) {
        const FieldDef &def = rs->field(f);
        // Only stored data columns are taken, and ID is left for the database to assign. Null
        // values are left out below, so those columns get the database's default.
        if (def.kind != FieldDef::Kind::Data || !def.stored || def.name.compare(kId, Qt::CaseInsensitive) == 0)
            continue;
        const QVariant v = rs->value(def.name);
        if (!v.isNull())
            values.insert(def.name, v);
    }
    qint64 id = -1;
    // On failure the row is still open for adding with its contents untouched, so the user can try
    // again.
    if (!runGuarded(ctx().prompter, [&] { id = m_records.insertVisit(values, {picture}); }))
        return false;
    // The visit is already in the database, so the row on screen is dropped; posting it too would
    // store the visit twice. The reopening below then moves to the stored one by its ID.
    rs->cancel();
    runGuarded(ctx().prompter, [&] { openVisits(id); });
    fillStrip();
    ctx().prompter.MsgWarn(kPictureDone);
    return true;
}

bool TfmFuZheng::deletePicture()
{
    // A negative ID means no picture is selected, and nothing is done.
    const qint64 id = m_pictures->idAt(lvPictures->currentIndex().row());
    if (id < 0)
        return false;
    if (!runGuarded(ctx().prompter, [&] { m_records.deletePicture(id); }))
        return false;
    // Taken out of the model only after the database has deleted it. The reload below then
    // renumbers the captions, so 1/3 becomes 1/2.
    m_pictures->remove(id);
    ctx().prompter.MsgWarn(kPictureDeleted);
    loadPictures();
    return true;
}

// Shows the picture at a list position in the floating panel. The position and selection change
// only after the read went through, so a store error leaves the panel as it was.
bool TfmFuZheng::showBigPicture(int position)
{
    if (position < 0 || position >= m_pictures->rowCount())
        return false;
    QImage img;
    if (!runGuarded(ctx().prompter, [&] {
        // At most a large screen's size: a camera's photo is not held whole.
        img = ReadPictureFitted(m_records.picture(m_pictures->idAt(position)), kBigPictureBox);
    }))
        return false;
    m_bigPosition = position;
    lvPictures->setCurrentIndex(m_pictures->index(position));
    imgBig->setImage(img);
    pnlBigPicture->popUp();
    // Fitted last, once the picture is set and the panel is up, so the zoom follows the view as it
    // is shown.
    imgBig->fitToWindow();
    return true;
}

// Steps from the picture shown last and stops at either end instead of wrapping round. With three
// pictures, a step of 1 from position 2 gives 3, which equals the count and brings the
// last-picture message.
bool TfmFuZheng::stepBigPicture(int step)
{
    const int to = m_bigPosition + step;
    if (to < 0) {
        ctx().prompter.MsgWarn(kFirstPicture);
        return false;
    }
    if (to >= m_pictures->rowCount()) {
        ctx().prompter.MsgWarn(kLastPicture);
        return false;
    }
    return showBigPicture(to);
}

// --- printing -----------------------------------------------------------------------------

std::unique_ptr<Report> TfmFuZheng::visitReport()
{
    // The function passed in fills the report for the visit ID it is given. It reads the stored
    // visit, not the boxes on screen, which is why the print commands are disabled during a
    // change.
    return recordReport(Report::kRevisitRecord, [this](Report &report, qint64 id) {
        const RevisitRecords::Printout p = m_records.printout(id);
        report.setDataset(Report::kMaster, p.master);
        report.setDataset(Report::kCompany, PatientRecord::companyForReport(ctx().db));
        report.setVariable(QStringLiteral("Title"), QString(ctx().login.CurrentCompanyName + QStringLiteral("诊所病历")));
        report.setVariable(QStringLiteral("BLH"), p.recordNumber);
        report.setVariable(QStringLiteral("YinSheng"), p.doctor);
    });
}

bool TfmFuZheng::printClicked()
{
    // Hands over a way to build the report, not a finished one; designClicked() uses the same and
    // differs only in opening it for design.
    return showRecordReport(RecordReportUse::Preview, [this] { return visitReport(); });
}

bool TfmFuZheng::designClicked()
{
    return showRecordReport(RecordReportUse::Design, [this] { return visitReport(); });
}

// --- keys -----------------------------------------------------------------------------------

bool TfmFuZheng::previewKey(QKeyEvent *event)
{
    // Enter makes new lines in the notes and the record keys stay free for typing;
    // only F12 closes, as in every other window.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The keypad flag is masked out before the comparison, while Shift, Ctrl or Alt with F12 do
    // not close the window. Returning false leaves the key to its usual handling.
    if (event->key() == Qt::Key_F12 && mods == Qt::NoModifier) {
        close();
        return true;
    }
    return false;
}
