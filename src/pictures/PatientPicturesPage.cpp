/*
 * Shows a patient's pictures in four panels and a thumbnail list, and runs the commands on them:
 * import, symbol, caption, enlarging, deleting and taking new ones with a camera. The model holds
 * the rows; m_top is the row in the first panel and m_current the chosen one, and panels, list and
 * scroll bar are kept in step by setCurrentRow() and showRows(). A command writes to the store
 * first, then tells the model, then refreshes the panels. Captured frames arrive later by signal
 * and are stored by addCapturedFrame(). setPatient() must name a saved patient before pictures can
 * be added.
 */
#include "pictures/PatientPicturesPage.h"

#include "common/AppContext.h"
#include "common/FloatingPanel.h"
#include "common/WindowRoutines.h"
#include "common/StoreGuard.h"
#include "notation/TfmpicGen.h"
#include "pictures/CameraControl.h"
#include "pictures/PictureListModel.h"
#include "pictures/PictureOps.h"
#include "pictures/ProcessTable.h"
#include "pictures/TfmBigPic.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

constexpr QSize kSymbolSmall{65, 27};
constexpr QSize kSymbolLarge{104, 40};
// The cell size rests on this: the delegate's size hint and the list's grid both add 8 and 30 to
// it, which makes 118 x 112.
constexpr QSize kThumb{110, 82};

// Milliseconds of the monotonic clock (since the machine started, as the tick count was).
qint64 tickCount()
{
    // A timer just started knows its start moment, which is the present, so no timer has to be
    // kept between calls.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

QImage scaledSymbol(const QImage &symbol, QSize box)
{
    return symbol.isNull() ? QImage() : symbol.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The thumbnail strip's cell: the picture, the symbol under it, and the symbol's
// "方位" button, which asks the page to change the symbol.
class ThumbDelegate : public QStyledItemDelegate {
public:
    explicit ThumbDelegate(std::function<void(int)> orientation, QObject *parent)
        : QStyledItemDelegate(parent), m_orientation(std::move(orientation))
    {
    }

    // paint() and editorEvent() both take the button from here, so the area that reacts is the
    // area drawn. For an item of 118 x 112 at the origin, the inset of 2 gives a right edge of 115
    // and a bottom edge of 109, so the button starts at 81, 89.
    static QRect buttonRect(const QRect &cell) { return {cell.right() - 34, cell.bottom() - 20, 32, 18}; }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kThumb.width() + 8, kThumb.height() + 30};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect cell = option.rect.adjusted(2, 2, -2, -2);
        p->save();
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, option.palette.highlight());
        p->setPen(Qt::gray);
        p->drawRect(cell.adjusted(0, 0, -1, -1));
        const QImage thumb = qvariant_cast<QImage>(index.data(Qt::DecorationRole));
        const QRect picArea(cell.left() + 1, cell.top() + 1, cell.width() - 2, kThumb.height());
        if (!thumb.isNull()) {
            const QSize s = thumb.size().scaled(picArea.size(), Qt::KeepAspectRatio);
            p->drawImage(QRect(QPoint(picArea.center().x() - s.width() / 2, picArea.center().y() - s.height() / 2), s), thumb);
        }
        const QImage symbol = qvariant_cast<QImage>(index.data(PictureListModel::OrientationRole));
        if (!symbol.isNull()) {
            // At most 48 wide and starting at the cell's left edge, the symbol ends before the
            // button begins.
            const QSize s = symbol.size().scaled(QSize(48, 18), Qt::KeepAspectRatio);
            p->drawImage(QRect(QPoint(cell.left() + 3, cell.bottom() - 20), s), symbol);
        }
        const QRect b = buttonRect(cell);
        p->setPen(option.palette.color(QPalette::ButtonText));
        p->fillRect(b, option.palette.button());
        p->drawRect(b.adjusted(0, 0, -1, -1));
        p->drawText(b, Qt::AlignCenter, QStringLiteral("方位"));
        p->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *me = static_cast<QMouseEvent *>(event);
        // A release elsewhere in the cell is not consumed, which leaves it to the view's ordinary
        // handling. The inset must be the same as in paint().
        if (!buttonRect(option.rect.adjusted(2, 2, -2, -2)).contains(me->position().toPoint()))
            return false;
        m_orientation(index.row());
        return true;
    }

private:
    std::function<void(int)> m_orientation;
};

} // namespace

// --- the symbol and the panels ------------------------------------------------

OrientationSymbol::OrientationSymbol(QWidget *parent) : QLabel(parent)
{
    setFixedSize(kSymbolSmall);
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setToolTip(QStringLiteral("方位符号,单击放大"));
    // A child of the panel, not of this label, so that it can appear outside the small symbol's
    // own rectangle.
    m_large = new QLabel(parent);
    m_large->setObjectName(QStringLiteral("imgSymbolLarge"));
    m_large->setFixedSize(kSymbolLarge);
    m_large->setFrameShape(QFrame::Box);
    m_large->setAlignment(Qt::AlignCenter);
    m_large->setAutoFillBackground(true);
    m_large->hide();
}

void OrientationSymbol::setSymbol(const QImage &symbol)
{
    m_symbol = symbol;
    // Two pixels less each way leave room for the frame: 65 x 27 gives a box of 63 x 25.
    setPixmap(QPixmap::fromImage(scaledSymbol(symbol, kSymbolSmall - QSize(2, 2))));
    m_large->setPixmap(QPixmap::fromImage(scaledSymbol(symbol, kSymbolLarge - QSize(2, 2))));
    if (symbol.isNull())
        m_large->hide();
}

void OrientationSymbol::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (m_symbol.isNull())
        return;
    // Beside the small one, kept inside the panel: the symbol sits at its bottom edge.
    QRect at(QPoint(geometry().right() + 4, geometry().top() - (kSymbolLarge.height() - kSymbolSmall.height()) / 2),
             kSymbolLarge);
    const QRect room = parentWidget()->rect();
    // The limits at the top and left are applied last, so in a panel too small for the large
    // symbol its top left corner stays visible.
    at.moveBottom(qMin(at.bottom(), room.bottom()));
    at.moveRight(qMin(at.right(), room.right()));
    at.moveTopLeft(QPoint(qMax(at.left(), room.left()), qMax(at.top(), room.top())));
    m_large->move(at.topLeft());
    m_large->show();
    m_large->raise();
}

void OrientationSymbol::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    m_large->hide();
}

CaptionLabel::CaptionLabel(QWidget *parent) : QLabel(parent)
{
    // Together with a minimum width of no more than the margins, this lets a long caption be cut
    // to its panel instead of widening it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize CaptionLabel::sizeHint() const
{
    return minimumSizeHint() + QSize(6 * fontMetrics().averageCharWidth(), 0);
}

QSize CaptionLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

void CaptionLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = contentsRect();
    // simplified() turns line breaks and runs of blanks into single blanks, so the caption stays
    // on one line; the panel puts the whole text in the tooltip.
    const QString shown = fontMetrics().elidedText(text().simplified(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(Qt::AlignLeft | Qt::AlignVCenter), palette(), isEnabled(), shown, foregroundRole());
}

PicturePanel::PicturePanel(int slot, QWidget *parent) : QFrame(parent), m_slot(slot)
{
    setObjectName(QStringLiteral("pnlPicture%1").arg(slot + 1));
    setFrameShape(QFrame::StyledPanel);
    setLineWidth(2);
    imgPicture = NewControl<QLabel>(this, QStringLiteral("imgPicture"));
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setMinimumSize(160, 120);
    // Without Ignored the label's size hint would follow its pixmap, and a picture scaled to the
    // label could in turn push the layout wider.
    imgPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imgPicture->setStyleSheet(QStringLiteral("background: #fdf6ea;"));
    lblCaption = new CaptionLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    imgSymbol = new OrientationSymbol(this);
    imgSymbol->setObjectName(QStringLiteral("imgSymbol"));
    auto tool = [this](const char *name, const QString &caption, const QString &tip) {
        auto *b = NewControl<QToolButton>(this, QString::fromLatin1(name));
        b->setText(caption);
        b->setAccessibleName(caption);
        b->setToolTip(tip);
        return b;
    };
    btnImport = tool("btnImport", QStringLiteral("导入"), PatientPicturesPage::kImportHint);
    btnSymbol = tool("btnSymbol", QStringLiteral("改变方位"), QStringLiteral("改变方位"));
    btnCaption = tool("btnCaption", QStringLiteral("添加文字说明"), QStringLiteral("添加文字说明"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(3);
    lay->addWidget(imgPicture, 1);
    // The caption has a line of its own: beside three buttons it had room for two characters.
    lay->addWidget(lblCaption);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(imgSymbol);
    row->addStretch(1);
    row->addWidget(btnImport);
    row->addWidget(btnSymbol);
    row->addWidget(btnCaption);
    lay->addLayout(row);
    // Starts in the empty state: id -1, and the two buttons that need a row disabled. Import stays
    // enabled, since an empty panel can take a new picture.
    clear();
}

void PicturePanel::showRow(qint64 id, const QImage &picture, const QString &caption, const QImage &symbol)
{
    // showRows() skips a panel whose id already matches its row, so a replaced picture appears
    // only after clear() has reset this id.
    m_id = id;
    m_picture = picture;
    lblCaption->setText(caption);
    lblCaption->setToolTip(caption);
    imgSymbol->setSymbol(symbol);
    btnSymbol->setEnabled(true);
    btnCaption->setEnabled(true);
    showPicture();
}

void PicturePanel::clear()
{
    m_id = -1;
    m_picture = QImage();
    lblCaption->clear();
    imgSymbol->setSymbol({});
    btnSymbol->setEnabled(false);
    btnCaption->setEnabled(false);
    showPicture();
    setCurrent(false);
}

void PicturePanel::setCurrent(bool current)
{
    // The selector names the panel's class, so the border does not spread to the labels and
    // buttons inside it.
    setStyleSheet(current ? QStringLiteral("PicturePanel { border: 2px solid #3a7bd5; }") : QString());
}

void PicturePanel::showPicture()
{
    if (m_picture.isNull()) {
        imgPicture->setPixmap({});
        return;
    }
    // Scaled from the kept image, not from the last pixmap, so repeated resizing adds no blur. The
    // box is in device pixels: a label of 300 x 200 at ratio 1.5 gives 450 x 300, and the ratio
    // set on the pixmap brings it back to 300 x 200 on screen.
    const QSize box = imgPicture->size() * imgPicture->devicePixelRatioF();
    QPixmap pm = QPixmap::fromImage(m_picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(imgPicture->devicePixelRatioF());
    imgPicture->setPixmap(pm);
}

void PicturePanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    showPicture();
}

void PicturePanel::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    emit clicked(m_slot);
}

void PicturePanel::contextMenuEvent(QContextMenuEvent *event)
{
    // clicked goes first, so the row under the mouse is already current when the menu opens and
    // its commands act on that row.
    emit clicked(m_slot);
    emit menuRequested(m_slot, event->globalPos());
}

// --- the page -----------------------------------------------------------------

PatientPicturesPage::PatientPicturesPage(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_pictures(ctx), m_gap(&tickCount)
{
    setObjectName(QStringLiteral("pgPictures"));
    // The model must exist before buildSide(), which hands it to the thumbnail list. It fetches
    // picture and symbol data by row ID through these two functions.
    m_model = new PictureListModel([this](qint64 id) { return m_pictures.picture(id); },
                                   [this](qint64 id) { return m_pictures.orientation(id); }, this);
    m_model->setThumbnailSize(kThumb);
    m_camera = new CameraControl(this);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    auto *host = new QWidget(this);
    buildPanels(host);
    lay->addWidget(host, 1);
    buildSide();
    lay->addWidget(pcSide);
    buildCaptionPanel();
    buildVideoPanel();
    buildCameraSettings();

    keyTimer.setInterval(10);
    testTimer.setInterval(10);
    connect(&keyTimer, &QTimer::timeout, this, &PatientPicturesPage::keyTimerTick);
    connect(&watchTimer, &QTimer::timeout, this, &PatientPicturesPage::watchTimerTick);
    connect(&testTimer, &QTimer::timeout, this, &PatientPicturesPage::testTimerTick);
    m_mediaTimer.setInterval(500);
    connect(&m_mediaTimer, &QTimer::timeout, this, [this] {
        lblMediaTime->setText(QStringLiteral("媒体时间: ") +
                              QTime(0, 0).addMSecs(int(m_recordClock.elapsed())).toString(QStringLiteral("HH:mm:ss")));
    });
    // Frames and failures come by signal, possibly long after the command returned. After a
    // recorder error isRecording() is already false when failed arrives, so updateCameraButtons()
    // settles on the right state.
    connect(m_camera, &CameraControl::frameCaptured, this, &PatientPicturesPage::addCapturedFrame);
    connect(m_camera, &CameraControl::failed, this, [this](const QString &text) {
        m_ctx.prompter.MsgWarn(kCameraFailed + text);
        updateCameraButtons();
    });
    m_settings = CameraSettings::load(m_ctx);
    watchTimer.setInterval(m_settings.watchInterval);
    updateCameraButtons();
    // Comes last because it fills the model, the panels and the scroll bar, which must all be
    // built. It leaves the page empty and disabled until a saved patient is set.
    setPatient(-1);
}

PatientPicturesPage::~PatientPicturesPage()
{
    // No tick should reach the page while its parts are being taken down.
    keyTimer.stop();
    watchTimer.stop();
    testTimer.stop();
}

void PatientPicturesPage::buildPanels(QWidget *host)
{
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    for (int i = 0; i < 4; ++i) {
        auto *p = new PicturePanel(i, host);
        panels[i] = p;
        grid->addWidget(p, i / 2, i % 2);
        connect(p, &PicturePanel::clicked, this, [this](int slot) {
            if (m_top + slot < m_model->rowCount())
                setCurrentRow(m_top + slot);
        });
        connect(p, &PicturePanel::menuRequested, this, &PatientPicturesPage::panelMenu);
        connect(p->btnImport, &QToolButton::clicked, this, [this, i] { importInto(i); });
        // The slot is fixed but m_top is not: it is read at the click, so the button acts on the
        // row shown at that moment.
        connect(p->btnSymbol, &QToolButton::clicked, this, [this, i] { changeOrientation(m_top + i); });
        connect(p->btnCaption, &QToolButton::clicked, this, [this, i] { editCaption(m_top + i); });
    }
    sbRows = NewControl<QScrollBar>(host, QStringLiteral("sbRows"));
    sbRows->setOrientation(Qt::Vertical);
    sbRows->setSingleStep(1);
    // The bar counts lines of two panels, not rows, so a page is the two lines in view.
    sbRows->setPageStep(2);
    grid->addWidget(sbRows, 0, 2, 2, 1);
    // Position 3 puts row 6 in the first panel and shows rows 6 to 9. Each change of m_top made
    // here is followed by showRows(), which scrollToRow() relies on.
    connect(sbRows, &QScrollBar::valueChanged, this, [this](int v) {
        m_top = v * 2;
        showRows();
    });

    pmPicture = NewControl<QMenu>(this, QStringLiteral("pmPicture"));
    nDelete = pmPicture->addAction(QStringLiteral("删除"));
    nDelete->setObjectName(QStringLiteral("nDelete"));
    nBig = pmPicture->addAction(QStringLiteral("大图"));
    nBig->setObjectName(QStringLiteral("nBig"));
    nImport = pmPicture->addAction(QStringLiteral("从外部载入图片"));
    nImport->setObjectName(QStringLiteral("nImport"));
    connect(nDelete, &QAction::triggered, this, &PatientPicturesPage::deleteCurrent);
    connect(nBig, &QAction::triggered, this, &PatientPicturesPage::bigPicture);
    connect(nImport, &QAction::triggered, this, &PatientPicturesPage::importNew);
}

void PatientPicturesPage::buildSide()
{
    pcSide = NewControl<QTabWidget>(this, QStringLiteral("pcSide"));
    pcSide->setTabPosition(QTabWidget::West);
    auto *tabCamera = new QWidget;
    buildCameraTab(tabCamera);
    pcSide->addTab(tabCamera, QStringLiteral("操作区"));
    lvThumbs = NewControl<QListView>(nullptr, QStringLiteral("lvThumbs"));
    lvThumbs->setAccessibleName(QStringLiteral("缩图区"));
    lvThumbs->setViewMode(QListView::IconMode);
    lvThumbs->setFlow(QListView::LeftToRight);
    lvThumbs->setWrapping(true);
    lvThumbs->setResizeMode(QListView::Adjust);
    lvThumbs->setMovement(QListView::Static);
    lvThumbs->setUniformItemSizes(true);
    lvThumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvThumbs->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lvThumbs->setModel(m_model);
    lvThumbs->setItemDelegate(new ThumbDelegate([this](int row) { changeOrientation(row); }, lvThumbs));
    // Has to agree with ThumbDelegate::sizeHint(), or what the delegate draws would not fit the
    // grid, and the fixed width below would no longer hold two cells.
    const QSize cell(kThumb.width() + 8, kThumb.height() + 30);
    lvThumbs->setGridSize(cell);
    // Two thumbnails a row, six rows in view.
    lvThumbs->setFixedWidth(cell.width() * 2 + lvThumbs->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    lvThumbs->setMinimumHeight(cell.height() * 3);
    lvThumbs->setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected after setModel(), which gives the view a new selection model. The test against
    // m_current ends the circle with setCurrentRow(), which sets m_current before it moves the
    // list's own selection.
    connect(lvThumbs->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) {
                if (i.isValid() && i.row() != m_current)
                    setCurrentRow(i.row());
            });
    connect(lvThumbs, &QListView::customContextMenuRequested, this, [this](const QPoint &at) {
        // On the blank area the current row stays as it is, and the menu's commands act on that
        // one.
        const QModelIndex i = lvThumbs->indexAt(at);
        if (i.isValid())
            setCurrentRow(i.row());
        nDelete->setEnabled(m_current >= 0);
        nBig->setEnabled(m_current >= 0);
        pmPicture->popup(lvThumbs->viewport()->mapToGlobal(at));
    });
    pcSide->addTab(lvThumbs, QStringLiteral("缩图区"));
}

void PatientPicturesPage::buildCameraTab(QWidget *tab)
{
    auto button = [tab](const char *name, const QString &caption) { return NewPushButton(tab, caption, QString::fromLatin1(name)); };
    cbCamera = NewControl<QComboBox>(tab, QStringLiteral("cbCamera"));
    cbCamera->setAccessibleName(QStringLiteral("摄像头"));
    // A long device name is cut, not widening the page.
    cbCamera->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbCamera->setMinimumContentsLength(12);
    btnStart = button("btnStart", QStringLiteral("开启设备"));
    btnStop = button("btnStop", QStringLiteral("停止设备"));
    btnCapture = button("btnCapture", QStringLiteral("拍摄"));
    btnRecord = button("btnRecord", QStringLiteral("录像"));
    btnStopRecord = button("btnStopRecord", QStringLiteral("停止录像"));
    btnSettings = button("btnSettings", QStringLiteral("视频设置"));
    chkKeyCapture = NewControl<QCheckBox>(tab, QStringLiteral("chkKeyCapture"));
    chkKeyCapture->setText(QStringLiteral("按键拍摄开关"));
    chkKeyCapture->setToolTip(QStringLiteral("开启则支持按键进行拍摄,完成后建议关掉此开关\n以节省系统资源！"));
    lblMediaTime = NewControl<QLabel>(tab, QStringLiteral("lblMediaTime"));
    lblMediaTime->setText(QStringLiteral("媒体时间: "));
    lblCaptureTime = NewControl<QLabel>(tab, QStringLiteral("lblCaptureTime"));
    lblCaptureTime->setText(QStringLiteral("拍摄耗时:"));
    lblProcess = NewControl<QLabel>(tab, QStringLiteral("lblProcess"));
    lblProcess->setWordWrap(true);
    auto *lay = new QVBoxLayout(tab);
    lay->addWidget(new QLabel(QStringLiteral("摄像头:"), tab));
    lay->addWidget(cbCamera);
    for (QWidget *w : std::initializer_list<QWidget *>{btnStart, btnStop, btnCapture, lblMediaTime, lblCaptureTime,
                                                        btnRecord, btnStopRecord, btnSettings, chkKeyCapture, lblProcess})
        lay->addWidget(w);
    lay->addStretch();
    connect(btnStart, &QPushButton::clicked, this, &PatientPicturesPage::startDevice);
    connect(btnStop, &QPushButton::clicked, this, &PatientPicturesPage::stopDevice);
    connect(btnCapture, &QPushButton::clicked, this, &PatientPicturesPage::captureClicked);
    connect(btnRecord, &QPushButton::clicked, this, &PatientPicturesPage::recordClicked);
    connect(btnStopRecord, &QPushButton::clicked, this, &PatientPicturesPage::stopRecordClicked);
    connect(btnSettings, &QPushButton::clicked, this, &PatientPicturesPage::showCameraSettings);
    connect(chkKeyCapture, &QCheckBox::toggled, this, &PatientPicturesPage::setKeyCapture);
    // activated comes only from a choice by the user, so fillCameras() can refill the box without
    // overwriting the saved device. A running camera is not touched; the choice counts at the next
    // start.
    connect(cbCamera, &QComboBox::activated, this, [this] {
        m_settings.device = cbCamera->currentData().toString();
        m_ctx.setSetting(CameraSettings::kSection, QStringLiteral("device"), m_settings.device);
    });
}

void PatientPicturesPage::buildCaptionPanel()
{
    pnlCaption = new FloatingPanel(QStringLiteral("添加文字说明"), this);
    pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    edtCaption = NewControl<QLineEdit>(pnlCaption, QStringLiteral("edtCaption"));
    edtCaption->setAccessibleName(QStringLiteral("文字说明"));
    // Keeps the text within the length that the store accepts for a caption.
    edtCaption->setMaxLength(50);
    edtCaption->setMinimumWidth(260);
    pnlCaption->body()->addWidget(edtCaption);
    pnlCaption->hide();
    // The panel's own close handling is cut off, so that closing means saving and a failed save
    // can keep the panel open with its text.
    disconnect(pnlCaption->closeButton(), nullptr, pnlCaption, nullptr);
    connect(pnlCaption->closeButton(), &QToolButton::clicked, this, &PatientPicturesPage::saveCaption);
    connect(edtCaption, &QLineEdit::returnPressed, this, &PatientPicturesPage::saveCaption);
}

void PatientPicturesPage::buildVideoPanel()
{
    pnlVideo = new FloatingPanel(QStringLiteral("  视频窗口"), this);
    pnlVideo->setObjectName(QStringLiteral("pnlVideo"));
    videoView = new QVideoWidget(pnlVideo);
    videoView->setObjectName(QStringLiteral("videoView"));
    videoView->setMinimumSize(400, 300);
    pnlVideo->body()->addWidget(videoView);
    pnlVideo->hide();
    // Closing the video window stops the device, as "停止设备" does.
    disconnect(pnlVideo->closeButton(), nullptr, pnlVideo, nullptr);
    connect(pnlVideo->closeButton(), &QToolButton::clicked, this, &PatientPicturesPage::stopDevice);
}

void PatientPicturesPage::buildCameraSettings()
{
    pnlCameraSettings = new FloatingPanel(QStringLiteral("  摄像头拍照综合设置"), this);
    pnlCameraSettings->setObjectName(QStringLiteral("pnlCameraSettings"));
    pcCameraSettings = NewControl<QTabWidget>(pnlCameraSettings, QStringLiteral("pcCameraSettings"));
    auto number = [](QWidget *parent, const char *name, const QString &caption) {
        auto *e = NewControl<QLineEdit>(parent, QString::fromLatin1(name));
        e->setAccessibleName(caption);
        // The limits are the widest that CameraSettings::load() accepts. A validator still lets a
        // field be empty, which is why settingsFromPanel() checks each conversion again.
        e->setValidator(new QIntValidator(0, 600000, e));
        e->setMaximumWidth(80);
        return e;
    };

    auto *test = new QWidget;
    lstTest = NewControl<QListWidget>(test, QStringLiteral("lstTest"));
    btnTest = NewPushButton(test, QStringLiteral("测试"), QStringLiteral("btnTest"));
    btnTestStop = NewPushButton(test, QStringLiteral("停止"), QStringLiteral("btnTestStop"));
    btnTestClear = NewPushButton(test, QStringLiteral("清除"), QStringLiteral("btnTestClear"));
    btnTestStop->setEnabled(false);
    edtTestInterval = number(test, "edtTestInterval", QStringLiteral("测试时间隔"));
    edtTestInterval->setToolTip(QStringLiteral("在测试的过程中如发现列表框中自动\n添加数据则加大该值继续测试!"));
    edtLow = number(test, "edtLow", QStringLiteral("摄像延时范围: >="));
    edtLow->setToolTip(QStringLiteral("这个值尽量不能低于500 !"));
    edtHigh = number(test, "edtHigh", QStringLiteral("<="));
    auto *testLay = new QGridLayout(test);
    testLay->addWidget(lstTest, 0, 0, 5, 1);
    testLay->addWidget(btnTest, 0, 1);
    testLay->addWidget(btnTestStop, 0, 2);
    testLay->addWidget(btnTestClear, 0, 3);
    testLay->addWidget(new QLabel(QStringLiteral("测试时间隔"), test), 1, 1);
    testLay->addWidget(edtTestInterval, 1, 2);
    testLay->addWidget(new QLabel(QStringLiteral("摄像延时范围: >="), test), 2, 1);
    testLay->addWidget(edtLow, 2, 2);
    testLay->addWidget(new QLabel(QStringLiteral("<="), test), 3, 1);
    testLay->addWidget(edtHigh, 3, 2);
    pcCameraSettings->addTab(test, QStringLiteral(" 无驱摄像头测试"));

    auto *driver = new QWidget;
    edtCamFile = NewControl<QLineEdit>(driver, QStringLiteral("edtCamFile"));
    edtCamFile->setAccessibleName(QStringLiteral("拍照窗口名:"));
    edtWatchInterval = number(driver, "edtWatchInterval", QStringLiteral("时间间隔:"));
    btnWatch = NewPushButton(driver, QStringLiteral("开始监听"), QStringLiteral("btnWatch"));
    btnEndProcess = NewPushButton(driver, QStringLiteral("结束进程"), QStringLiteral("btnEndProcess"));
    auto *driverLay = new QGridLayout(driver);
    driverLay->addWidget(new QLabel(QStringLiteral("拍照窗口名:"), driver), 0, 0);
    driverLay->addWidget(edtCamFile, 0, 1, 1, 2);
    driverLay->addWidget(new QLabel(QStringLiteral("时间间隔:"), driver), 1, 0);
    driverLay->addWidget(edtWatchInterval, 1, 1);
    driverLay->addWidget(btnWatch, 2, 1);
    driverLay->addWidget(btnEndProcess, 2, 2);
    driverLay->setRowStretch(3, 1);
    pcCameraSettings->addTab(driver, QStringLiteral("有驱动摄像头设置"));

    auto *type = new QWidget;
    rbWithoutDriver = NewControl<QRadioButton>(type, QStringLiteral("rbWithoutDriver"));
    rbWithoutDriver->setText(kCameraTypeWithout);
    rbWithDriver = NewControl<QRadioButton>(type, QStringLiteral("rbWithDriver"));
    rbWithDriver->setText(kCameraTypeWith);
    edtVideoFolder = NewControl<QLineEdit>(type, QStringLiteral("edtVideoFolder"));
    edtVideoFolder->setAccessibleName(QStringLiteral("录像保存位置:"));
    auto *typeLay = new QGridLayout(type);
    typeLay->addWidget(rbWithoutDriver, 0, 0, 1, 2);
    typeLay->addWidget(rbWithDriver, 1, 0, 1, 2);
    typeLay->addWidget(new QLabel(QStringLiteral("录像保存位置:"), type), 2, 0);
    typeLay->addWidget(edtVideoFolder, 2, 1);
    typeLay->setRowStretch(3, 1);
    pcCameraSettings->addTab(type, QStringLiteral(" 摄像头类型选择设置 "));

    btnSaveCameraSettings = NewPushButton(pnlCameraSettings, QStringLiteral("保存设置"), QStringLiteral("btnSaveCameraSettings"));
    pnlCameraSettings->body()->addWidget(pcCameraSettings);
    pnlCameraSettings->body()->addWidget(btnSaveCameraSettings, 0, Qt::AlignRight);
    pnlCameraSettings->hide();
    // Unlike the caption and video panels, this one keeps its own close handling; the connection
    // only adds that a running test ends with it.
    connect(pnlCameraSettings->closeButton(), &QToolButton::clicked, this, &PatientPicturesPage::stopTestClicked);
    connect(btnSaveCameraSettings, &QPushButton::clicked, this, &PatientPicturesPage::saveCameraSettings);
    connect(btnTest, &QPushButton::clicked, this, &PatientPicturesPage::testClicked);
    connect(btnTestStop, &QPushButton::clicked, this, &PatientPicturesPage::stopTestClicked);
    // Both lists are emptied together. If only the box were cleared, the next test tick would
    // notice the difference and fill it again from m_gap.
    connect(btnTestClear, &QPushButton::clicked, this, [this] {
        m_gap.clearTest();
        lstTest->clear();
    });
    connect(btnWatch, &QPushButton::clicked, this, &PatientPicturesPage::startWatch);
    connect(btnEndProcess, &QPushButton::clicked, this, &PatientPicturesPage::endProcessClicked);
}

// --- rows -------------------------------------------------------------------------

void PatientPicturesPage::setPatient(qint64 patientId)
{
    // IDs of 0 and below all become -1, so the comparisons below know a single value for "no saved
    // patient".
    if (patientId <= 0)
        patientId = -1;
    // m_loaded lets the first call through even if the ID equals the one the page began with, so
    // the constructor's call really sets up the empty state.
    if (m_loaded && patientId == m_patientId)
        return;
    m_loaded = true;
    // Must come before m_patientId changes: stopping the camera drops a frame still awaited, which
    // would otherwise be stored under the new patient.
    if (patientId != m_patientId && m_started)
        stopDevice();
    m_patientId = patientId;
    pnlCaption->hide();
    reload();
}

bool PatientPicturesPage::enter()
{
    if (m_patientId > 0)
        return true;
    m_ctx.prompter.MsgWarn(kNotSaved);
    return false;
}

void PatientPicturesPage::reload()
{
    std::vector<PictureRow> rows;
    if (m_patientId > 0) {
        // If reading fails, rows stays empty, so the page shows no pictures rather than those of
        // the previous patient.
        runGuarded(m_ctx.prompter, [&] { rows = m_pictures.list(m_patientId); });
    }
    m_model->setRows(std::move(rows));
    m_top = 0;
    m_current = -1;
    // With signals on, moving the bar back to 0 would run showRows() in the middle of the reset.
    // The block lasts to the end of the function; the explicit showRows() below does the work
    // once.
    const QSignalBlocker block(sbRows);
    sbRows->setValue(0);
    setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
    showRows();
    setEnabled(m_patientId > 0);
}

qint64 PatientPicturesPage::currentId() const
{
    return m_model->idAt(m_current);
}

void PatientPicturesPage::setCurrentRow(int row)
{
    // Covers the empty model as well: with no rows, any row from 0 up becomes -1, which means that
    // nothing is chosen.
    if (row >= m_model->rowCount())
        row = m_model->rowCount() - 1;
    m_current = row;
    if (row >= 0) {
        // Scrolling changes m_top through the bar's signal, so it has to come before the loop
        // below, which compares m_top with the row to find the panel to frame.
        scrollToRow(row);
        const QModelIndex i = m_model->index(row);
        if (lvThumbs->currentIndex() != i)
            lvThumbs->setCurrentIndex(i);
    }
    for (PicturePanel *p : panels)
        p->setCurrent(row >= 0 && m_top + p->slot() == row);
}

void PatientPicturesPage::scrollToRow(int row)
{
    if (row >= m_top && row < m_top + 4)
        return;
    // Scrolls just far enough. With m_top 0, row 5 gives 5 / 2 - 1 = 1, so rows 2 to 5 are shown
    // and the row is in the lower line. With m_top 4, row 1 gives 0 and comes into the upper line.
    sbRows->setValue(row / 2 - (row >= m_top + 4 ? 1 : 0)); // showRows() follows
}

PicturePanel *PatientPicturesPage::panelOf(int row) const
{
    // A row outside the view, or a negative one, gives nullptr, and the callers then have no panel
    // to refresh.
    const int slot = row - m_top;
    return slot >= 0 && slot < 4 ? panels[slot] : nullptr;
}

QImage PatientPicturesPage::panelPicture(qint64 id)
{
    // Decoded at about the panel's size: a panel never needs the full picture.
    const QSize box = panels[0]->imgPicture->size().expandedTo(QSize(320, 240)) * devicePixelRatioF();
    // The box is at least 320 x 240 before the screen ratio is applied, so a label not yet laid
    // out still gets a usable picture. Each side is raised by itself: a label of 200 x 300 gives
    // 320 x 300.
    return PatientPictures::thumbnail(m_pictures.picture(id), box);
}

void PatientPicturesPage::showRows()
{
    const int rows = m_model->rowCount();
    {
        const QSignalBlocker block(sbRows);
        // Seven rows fill four lines, of which two are in view, so the bar runs from 0 to 2; at 2
        // the panels hold rows 4 to 6 and the last one is empty. Four rows or fewer give 0.
        // Signals are blocked because valueChanged would call this function again.
        sbRows->setRange(0, qMax(0, (rows + 1) / 2 - 2));
        sbRows->setValue(m_top / 2);
    }
    runGuarded(m_ctx.prompter, [&] {
        for (PicturePanel *p : panels) {
            const int row = m_top + p->slot();
            if (row >= rows) {
                p->clear();
                continue;
            }
            const PictureRow &r = m_model->rows()[size_t(row)];
            // Only a panel whose row has changed loads its picture again, so moving the frame
            // within the view costs no decoding.
            if (p->id() != r.id)
                p->showRow(r.id, panelPicture(r.id), r.caption, r.hasOrientation ? m_model->orientation(r.id) : QImage());
            p->setCurrent(row == m_current);
        }
    });
}

void PatientPicturesPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void PatientPicturesPage::panelMenu(int slot, const QPoint &globalPos)
{
    // Importing stays possible from an empty panel; the two other commands need a row.
    const bool onRow = m_top + slot < m_model->rowCount();
    nDelete->setEnabled(onRow);
    nBig->setEnabled(onRow);
    pmPicture->popup(globalPos);
}

// Decides whether a command may change pictures. The order is a saved patient, then the optional
// mayChange, then a chosen row when needsRow is set, and the first refusal ends it. No message is
// added here when mayChange refuses.
bool PatientPicturesPage::pictureAllowed(bool needsRow)
{
    if (m_patientId <= 0) {
        m_ctx.prompter.MsgWarn(kNotSaved);
        return false;
    }
    if (mayChange && !mayChange())
        return false;
    if (needsRow && m_current < 0) {
        m_ctx.prompter.MsgWarn(kNoPictureChosen);
        return false;
    }
    return true;
}

// --- picture commands -------------------------------------------------------------

bool PatientPicturesPage::storeImport(qint64 id, const QString &file)
{
    // The file is read and scaled before the store is touched, so an unusable file leaves the
    // existing picture as it was.
    const PatientPictures::Imported in = PatientPictures::importFile(file);
    if (!in.error.isEmpty()) {
        m_ctx.prompter.MsgWarn(kImportFailed + in.error);
        return false;
    }
    if (!runGuarded(m_ctx.prompter, [&] {
        // A positive id replaces that row's picture; -1 adds a row without caption or symbol. In
        // the second case id takes the new ID, which the lines after the guard use to find the
        // row.
        if (id > 0) {
            m_pictures.setPicture(id, in.jpeg);
            m_model->pictureChanged(id);
            for (PicturePanel *p : panels)
                if (p->id() == id)
                    p->clear(); // shown again below
        } else {
            id = m_pictures.add(m_patientId, in.jpeg);
            m_model->append({id, QString(), false});
        }
    }))
        return false;
    // showRows() has to run first because it extends the bar's range. Going from four rows to five
    // raises the maximum from 0 to 1; without that, the bar would cut setValue(1) to 0 and the new
    // row would stay out of view.
    showRows();
    setCurrentRow(m_model->rowOf(id));
    m_ctx.prompter.MsgWarn(kImported);
    return true;
}

bool PatientPicturesPage::importInto(int slot)
{
    if (!pictureAllowed(false))
        return false;
    const QString file = m_ctx.prompter.OpenFileName(QStringLiteral("导入图片"),
                                                     QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff);;所有文件 (*)"));
    if (file.isEmpty())
        return false;
    // The panel's own picture is replaced; an empty panel gets a new one.
    const qint64 id = m_model->idAt(m_top + slot);
    // Asked only when a stored picture would be lost; adding to an empty panel needs no question.
    if (id > 0 && m_ctx.prompter.MsgAskOKCancel(kAskReplace) != PromptButton::Ok)
        return false;
    return storeImport(id, file);
}

bool PatientPicturesPage::importNew()
{
    if (!pictureAllowed(false))
        return false;
    const QString file = m_ctx.prompter.OpenFileName(QStringLiteral("导入图片"),
                                                     QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff);;所有文件 (*)"));
    if (file.isEmpty())
        return false;
    // With -1 the picture is always added as a new row, whatever row is current.
    return storeImport(-1, file);
}

bool PatientPicturesPage::changeOrientation(int row)
{
    // A row out of range leaves the current one in place, and the command then applies to that.
    if (row >= 0 && row < m_model->rowCount())
        setCurrentRow(row);
    if (!pictureAllowed(true))
        return false;
    // Taken before the dialog runs, so the symbol goes to the row for which it was opened.
    const qint64 id = currentId();
    auto *w = TfmBase::create<TfmpicGen>(m_ctx, this);
    if (!w)
        return false;
    w->exec();
    // The symbol has to be read before the window is deleted.
    const QImage symbol = w->symbol();
    delete w;
    // Closed without choosing: the symbol stays as it was.
    if (symbol.isNull()) {
        m_ctx.prompter.MsgWarn(kNoSymbolChosen);
        return false;
    }
    if (!runGuarded(m_ctx.prompter, [&] { m_pictures.setOrientation(id, PictureOps::toJpeg(symbol)); }))
        return false;
    // The model is told first, because the panel then asks it for the new symbol. A row that is
    // out of view has no panel to update.
    m_model->orientationChanged(id);
    if (PicturePanel *p = panelOf(m_model->rowOf(id)))
        p->imgSymbol->setSymbol(m_model->orientation(id));
    return true;
}

bool PatientPicturesPage::editCaption(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        setCurrentRow(row);
    if (!pictureAllowed(true))
        return false;
    // saveCaption() writes to this ID and not to the current row, so choosing another picture
    // while the panel is open does not move the text to it.
    m_captionId = currentId();
    edtCaption->setText(m_model->rows()[size_t(m_current)].caption);
    pnlCaption->popUp();
    edtCaption->setFocus();
    edtCaption->selectAll();
    return true;
}

bool PatientPicturesPage::saveCaption()
{
    const qint64 id = m_captionId;
    // A negative ID means that no caption is being edited, so there is only the panel to hide.
    if (id < 0) {
        pnlCaption->hide();
        return false;
    }
    const QString caption = edtCaption->text();
    const int row = m_model->rowOf(id);
    // An unchanged caption, or a row no longer in the list, closes the panel without a write, so
    // the row's modification stamp changes only with its text.
    if (row >= 0 && m_model->rows()[size_t(row)].caption != caption) {
        if (!runGuarded(m_ctx.prompter, [&] { m_pictures.setCaption(id, caption); }))
            return false; // the panel stays open with the text
        m_model->captionChanged(id, caption);
        if (PicturePanel *p = panelOf(row)) {
            p->lblCaption->setText(caption);
            p->lblCaption->setToolTip(caption);
        }
    }
    m_captionId = -1;
    pnlCaption->hide();
    return true;
}

bool PatientPicturesPage::deleteCurrent()
{
    if (!pictureAllowed(true))
        return false;
    if (m_ctx.prompter.MsgAskOKCancel(kAskDelete, kDeleteTitle) != PromptButton::Ok)
        return false;
    const qint64 id = currentId();
    if (!runGuarded(m_ctx.prompter, [&] { m_pictures.remove(id); }))
        return false;
    // The old position is kept so that the next row, which moves up into it, becomes current; when
    // the last row was deleted, the one before it does.
    const int row = m_current;
    m_model->remove(id);
    // With m_top 2 and three rows, deleting one leaves rows 0 and 1, so the view goes back to 0
    // instead of showing four empty panels.
    if (m_top >= m_model->rowCount() && m_top > 0)
        m_top = qMax(0, m_top - 2);
    // The rows behind the deleted one have moved up. With their ids reset, the panels are all
    // filled afresh by showRows().
    for (PicturePanel *p : panels)
        p->clear();
    showRows();
    setCurrentRow(qMin(row, m_model->rowCount() - 1));
    return true;
}

bool PatientPicturesPage::bigPicture()
{
    // pictureAllowed() is not used here: looking at a picture needs no permission to change it, so
    // mayChange is asked further down, once there is a changed picture to store.
    if (m_current < 0) {
        m_ctx.prompter.MsgWarn(kNoPictureChosen);
        return false;
    }
    const qint64 id = currentId();
    QByteArray before;
    if (!runGuarded(m_ctx.prompter, [&] { before = m_pictures.picture(id); }))
        return false;
    auto *w = TfmBase::create<TfmBigPic>(m_ctx, this, before);
    if (!w)
        return false;
    w->exec();
    const QImage after = w->picture();
    // Decoded from the same bytes the window was given, for a comparison pixel by pixel.
    // Converting it to the format of the returned image keeps a mere difference in pixel format
    // from counting as a change.
    const QImage original = PictureOps::fromData(before);
    delete w;
    // Only an adjusted picture is stored: showing it changes nothing, and a
    // picture re-encoded for nothing would lose quality each time.
    if (after.isNull() || after == original.convertToFormat(after.format()))
        return true;
    if (mayChange && !mayChange())
        return false;
    if (!runGuarded(m_ctx.prompter, [&] { m_pictures.setPicture(id, PictureOps::toJpeg(after)); }))
        return false;
    // The model learns of the new picture, and clearing the panel resets its id; without that
    // showRows() would take the panel as up to date and leave the old picture.
    m_model->pictureChanged(id);
    if (PicturePanel *p = panelOf(m_model->rowOf(id)))
        p->clear();
    showRows();
    setCurrentRow(m_model->rowOf(id));
    return true;
}

// --- camera -----------------------------------------------------------------------

void PatientPicturesPage::fillCameras()
{
    cbCamera->clear();
    for (const QCameraDevice &d : CameraControl::cameras())
        cbCamera->addItem(d.description(), QString::fromUtf8(d.id()));
    // A saved device that is not connected gives -1, and the box then stays on its first entry.
    const int at = cbCamera->findData(m_settings.device);
    if (at >= 0)
        cbCamera->setCurrentIndex(at);
}

// Needs only a saved patient. mayChange is not asked, since starting the device or recording a
// video writes no picture row; captureClicked() asks it for itself.
bool PatientPicturesPage::cameraAllowed()
{
    if (m_patientId <= 0) {
        m_ctx.prompter.MsgWarn(kNoPatientCamera);
        return false;
    }
    return true;
}

bool PatientPicturesPage::startDevice()
{
    if (!cameraAllowed())
        return false;
    fillCameras();
    if (cbCamera->count() == 0) {
        m_ctx.prompter.MsgWarn(kNoCamera);
        return false;
    }
    // Shown before the start, so the video widget is already on screen when the session gets it as
    // its output. A failed start hides the panel again.
    pnlVideo->popUp(rect(), Qt::AlignLeft | Qt::AlignTop);
    QString error;
    if (!m_camera->start(cbCamera->currentData().toString(), videoView, &error)) {
        pnlVideo->hide();
        m_ctx.prompter.MsgWarn(kCameraFailed + error);
        return false;
    }
    m_started = true;
    updateCameraButtons();
    return true;
}

void PatientPicturesPage::stopDevice()
{
    keyTimer.stop();
    pnlVideo->hide();
    m_mediaTimer.stop();
    // Ends a running recording too, and drops a frame still awaited. The buttons are updated last,
    // as they depend on both m_started and isRecording().
    m_camera->stop();
    m_started = false;
    updateCameraButtons();
}

void PatientPicturesPage::updateCameraButtons()
{
    const bool recording = m_camera->isRecording();
    btnStart->setEnabled(!m_started);
    btnStop->setEnabled(m_started);
    btnCapture->setEnabled(m_started);
    btnRecord->setEnabled(m_started && !recording);
    btnStopRecord->setEnabled(m_started && recording);
    // This is also reached after a recorder error, by way of the failed signal, so the displayed
    // time does not run on without a recording.
    if (!recording)
        m_mediaTimer.stop();
}

bool PatientPicturesPage::captureClicked()
{
    if (m_patientId <= 0) {
        m_ctx.prompter.MsgWarn(kCaptureNeedsPatient);
        return false;
    }
    if (mayChange && !mayChange())
        return false;
    if (!m_started) {
        // Tells a missing camera from one that is connected but not yet started.
        m_ctx.prompter.MsgWarn(CameraControl::cameras().isEmpty() ? kNoCamera : kNotStarted);
        return false;
    }
    pnlVideo->show();
    QString error;
    // Taken before the request. addCapturedFrame() works out the time from it once the picture is
    // stored and shown, so the display covers encoding and writing as well as the camera.
    m_captureStarted = QDateTime::currentMSecsSinceEpoch();
    if (!m_camera->capture(&error)) {
        m_ctx.prompter.MsgWarn(kCameraFailed + error);
        return false;
    }
    return true;
}

bool PatientPicturesPage::addCapturedFrame(const QImage &frame)
{
    if (m_patientId <= 0 || frame.isNull())
        return false;
    const QByteArray jpeg = PictureOps::toJpeg(frame);
    qint64 id = -1;
    // id is filled when this runs, whether saveWithPatient calls it or the guard below does. Both
    // ok and id are checked afterwards, so a callback that reports success without running it adds
    // no row to the model.
    const auto writes = [&] { id = m_pictures.add(m_patientId, jpeg); };
    bool ok = false;
    if (saveWithPatient) {
        ok = saveWithPatient(writes);
    } else {
        runGuarded(m_ctx.prompter, [&] {
            writes();
            ok = true;
        });
    }
    if (!ok || id < 0)
        return false;
    m_model->append({id, QString(), false});
    // As with an import, showRows() extends the bar's range before setCurrentRow() scrolls to the
    // new last row.
    showRows();
    setCurrentRow(m_model->rowOf(id));
    if (m_captureStarted > 0)
        lblCaptureTime->setText(QStringLiteral("拍摄耗时:%1 毫秒").arg(QDateTime::currentMSecsSinceEpoch() - m_captureStarted));
    // Zero marks the time as used, so a later frame shows a duration only after a new
    // captureClicked().
    m_captureStarted = 0;
    return true;
}

bool PatientPicturesPage::recordClicked()
{
    if (!cameraAllowed())
        return false;
    if (!m_started) {
        m_ctx.prompter.MsgWarn(CameraControl::cameras().isEmpty() ? kNoCamera : kNotStarted);
        return false;
    }
    const QString folder = m_settings.recordingFolder();
    // mkpath() also succeeds when the folder already exists, so this fails only when it cannot be
    // made.
    if (!QDir().mkpath(folder)) {
        m_ctx.prompter.MsgWarn(kNoVideoFolder + QDir::toNativeSeparators(folder));
        return false;
    }
    // One file per recording, named after the patient and the moment, so none is overwritten.
    const QString file = QDir(folder).filePath(
        QStringLiteral("患者%1_%2").arg(m_patientId).arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    // Comes before the recording starts, so the message itself takes no time from the video.
    m_ctx.prompter.MsgWarn(kRecordingTo + QDir::toNativeSeparators(folder));
    QString error;
    if (!m_camera->startRecording(file, &error)) {
        m_ctx.prompter.MsgWarn(kCameraFailed + error);
        return false;
    }
    // Started only once the recording has been accepted. m_mediaTimer reads this clock every 500
    // ms for the time shown.
    m_recordClock.start();
    m_mediaTimer.start();
    updateCameraButtons();
    return true;
}

void PatientPicturesPage::stopRecordClicked()
{
    m_camera->stopRecording();
    // The whole device is stopped, not just the recording, which also hides the video window; a
    // further picture needs a new start.
    stopDevice();
}

void PatientPicturesPage::fillCameraSettings(const CameraSettings &s)
{
    edtLow->setText(QString::number(s.low));
    edtHigh->setText(QString::number(s.high));
    edtTestInterval->setText(QString::number(s.testInterval));
    edtCamFile->setText(s.camfile);
    edtWatchInterval->setText(QString::number(s.watchInterval));
    rbWithDriver->setChecked(s.withDriver);
    rbWithoutDriver->setChecked(!s.withDriver);
    // Shows the folder in effect. If none was set, this is the user's video folder, and saving the
    // panel then stores it as an explicit choice.
    edtVideoFolder->setText(QDir::toNativeSeparators(s.recordingFolder()));
}

CameraSettings PatientPicturesPage::settingsFromPanel(bool *ok) const
{
    // Begins as a copy so that the chosen device, which has no field on this panel, survives
    // saving.
    CameraSettings s = m_settings;
    bool a = false, b = false, c = false, d = false;
    s.low = edtLow->text().toInt(&a);
    s.high = edtHigh->text().toInt(&b);
    s.testInterval = edtTestInterval->text().toInt(&c);
    s.watchInterval = edtWatchInterval->text().toInt(&d);
    s.camfile = edtCamFile->text().trimmed();
    s.withDriver = rbWithDriver->isChecked();
    s.videoFolder = QDir::fromNativeSeparators(edtVideoFolder->text().trimmed());
    // An unreadable interval keeps its old value without a message, and so does a watch interval
    // below 10, such as 5. Only the press range decides ok: 700 to 1800 passes, while 1800 to 700
    // or an empty field does not.
    if (!c)
        s.testInterval = m_settings.testInterval;
    if (!d || s.watchInterval < 10)
        s.watchInterval = m_settings.watchInterval;
    *ok = a && b && s.low <= s.high;
    return s;
}

void PatientPicturesPage::showCameraSettings()
{
    // What was saved last time, read back from the settings file.
    m_settings = CameraSettings::load(m_ctx);
    fillCameraSettings(m_settings);
    pnlCameraSettings->popUp();
}

bool PatientPicturesPage::saveCameraSettings()
{
    bool ok = false;
    const CameraSettings s = settingsFromPanel(&ok);
    if (!ok) {
        m_ctx.prompter.MsgWarn(kBadRange);
        return false;
    }
    if (!s.save(m_ctx)) {
        m_ctx.prompter.ShowError(kSettingsNotSaved + m_ctx.folder.dentraFile());
        return false;
    }
    // Taken over only after the file was written, so a failed save leaves the running values as
    // they were.
    m_settings = s;
    watchTimer.setInterval(s.watchInterval);
    m_ctx.prompter.MsgWarn(kSettingsSaved);
    return true;
}

void PatientPicturesPage::setTicks(TickGap::Ticks ticks)
{
    // A new TickGap also forgets the last tick and the lines of the test.
    m_gap = TickGap(std::move(ticks));
}

bool PatientPicturesPage::testClicked()
{
    if (!m_started) {
        m_ctx.prompter.MsgWarn(kNotStarted);
        return false;
    }
    testTimer.start();
    btnTest->setEnabled(false);
    btnTestStop->setEnabled(true);
    return true;
}

void PatientPicturesPage::stopTestClicked()
{
    testTimer.stop();
    btnTest->setEnabled(true);
    btnTestStop->setEnabled(false);
}

void PatientPicturesPage::testTimerTick()
{
    bool ok = false;
    const int interval = edtTestInterval->text().toInt(&ok);
    // The field is read at each tick, so a new interval takes effect during the test without being
    // saved. An empty field falls back to the saved value.
    m_gap.testTick(ok ? interval : m_settings.testInterval);
    // The box is refilled only after a change, as a tick is due every 10 ms. Comparing the count
    // and the last line is enough, because lines are only added at the end or cleared together.
    // The count is tested first, so constLast() is not called on an empty list.
    if (lstTest->count() != m_gap.testLines().size() || (lstTest->count() && lstTest->item(lstTest->count() - 1)->text() != m_gap.testLines().constLast())) {
        lstTest->clear();
        lstTest->addItems(m_gap.testLines());
    }
}

void PatientPicturesPage::setKeyCapture(bool on)
{
    if (chkKeyCapture->isChecked() != on) {
        // Needed when the call does not come from the box itself: its toggled signal would
        // otherwise run this function a second time.
        const QSignalBlocker block(chkKeyCapture);
        chkKeyCapture->setChecked(on);
    }
    // Both timers stop first, so that after a change of the camera type only the one that fits it
    // is started again.
    keyTimer.stop();
    watchTimer.stop();
    if (!on)
        return;
    m_settings = CameraSettings::load(m_ctx);
    watchTimer.setInterval(m_settings.watchInterval);
    if (m_settings.withDriver)
        watchTimer.start();
    else
        keyTimer.start();
}

void PatientPicturesPage::keyTimerTick()
{
    // The gap is measured even while the device is stopped, which keeps the remembered tick
    // current; only the capture is left out.
    m_gap.keyTick(m_settings.low, m_settings.high, [this] {
        if (m_started)
            captureClicked();
    });
}

bool PatientPicturesPage::startWatch()
{
    bool ok = false;
    const CameraSettings s = settingsFromPanel(&ok);
    // Only the window name and the interval are taken over, for this run and without saving them.
    // The press range plays no part in watching, so its check is not consulted.
    m_settings.camfile = s.camfile;
    m_settings.watchInterval = s.watchInterval;
    watchTimer.setInterval(s.watchInterval);
    watchTimer.start();
    return true;
}

void PatientPicturesPage::watchTimerTick()
{
    // A count above zero means that the watched program had appeared, which is taken as the press
    // of the camera's button. The picture is then taken here, provided the device has been
    // started.
    if (ProcessTable::terminateMatching(m_settings.camfile) > 0) {
        lblProcess->setText(kProcessRunning);
        if (m_started)
            captureClicked();
    } else {
        lblProcess->setText(kProcessWatching);
    }
}

void PatientPicturesPage::endProcessClicked()
{
    const QString name = edtCamFile->text().trimmed();
    // Works with the name in the field, which need not be saved yet. The watch ends in either
    // case, so the label is not changed again by a later tick.
    if (ProcessTable::terminateMatching(name) == 0)
        lblProcess->setText(kProcessWatching);
    watchTimer.stop();
}
