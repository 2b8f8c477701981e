/*
 * Builds the fixed-size update window and runs the preparation from its button. prepareUpdate()
 * waits for m_preparation.run(), during which a close may arrive; m_running tells closeEvent() to
 * set m_cancel and keep the window, and prepareUpdate() closes it once the run has returned. Texts
 * go through m_ui, either the caller's object or a MessageBoxUi owned here.
 */
#include "updater/TF_OnLineUpdate.h"
#include "updater/MessageBoxUi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkInformation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TF_OnLineUpdate::TF_OnLineUpdate(UpdateSettings settings, bool connected, UpdatePreparation::Launcher launcher,
                                 UpdateUi *ui, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_preparation(settings, std::move(launcher))
{
    setObjectName(QStringLiteral("TF_OnLineUpdate"));
    setWindowTitle(QStringLiteral("软件在线升级"));

    auto *heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("pnlHead"));
    heading->setAutoFillBackground(true);
    QPalette pal = heading->palette();
    pal.setColor(QPalette::Window, QColor(0x2b, 0x6c, 0xb0));
    pal.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(pal);
    auto *title = new QLabel(QStringLiteral("澄穗牙科软件"), heading);
    title->setObjectName(QStringLiteral("lblProduct"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    pnlVer = new QLabel(QStringLiteral("版本:"), heading);
    pnlVer->setObjectName(QStringLiteral("pnlVer"));
    auto *headLayout = new QHBoxLayout(heading);
    headLayout->setContentsMargins(14, 10, 14, 10);
    headLayout->addWidget(title);
    headLayout->addStretch();
    headLayout->addWidget(pnlVer);

    rlINfo = new QLabel(this);
    rlINfo->setObjectName(QStringLiteral("rlINfo"));
    rlINfo->setAccessibleName(QStringLiteral("状态"));
    btnUpdate = new QPushButton(QStringLiteral("准备升级"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnUpdate->setAccessibleName(btnUpdate->text());
    btnUpdate->setMinimumWidth(100);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(14, 12, 14, 14);
    bottom->addWidget(rlINfo, 1);
    bottom->addWidget(btnUpdate);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addStretch();
    layout->addLayout(bottom);
    setFixedSize(360, 130);

    // A ui passed in is only borrowed and must outlive the window. The window's own one needs
    // rlINfo, so this comes after the label is made.
    if (ui) {
        m_ui = ui;
    } else {
        m_ownUi = std::make_unique<MessageBoxUi>(rlINfo);
        m_ui = m_ownUi.get();
    }
    connect(btnUpdate, &QPushButton::clicked, this, &TF_OnLineUpdate::prepareUpdate);

    // The initialiser passed settings on without std::move, so it can still be read here. With no
    // version read, the label shows just its caption.
    const std::optional<QString> local = readVersionFile(settings.file(UpdateFiles::kVersion));
    pnlVer->setText(QStringLiteral("当前版本:") + local.value_or(QString()));
    // Posted to the event loop, because a message box opened here would hold up the constructor
    // before the window could be shown.
    if (!connected) {
        // The window opens all the same; the version fetch will say what fails.
        QTimer::singleShot(0, this, [this] { m_ui->message(QStringLiteral("您当前没有连接上互联网!")); });
    }
}

// Defined here because destroying m_ownUi needs the complete UpdateUi, which the header only
// forward-declares.
TF_OnLineUpdate::~TF_OnLineUpdate() = default;

// Leaves 15 pixels at the right and 30 at the bottom. An area of 1920x1040 at (0, 0) and a frame
// of 376x169 give (1529, 841); adding the area's own origin keeps this right on a second screen.
QPoint TF_OnLineUpdate::placement(const QRect &available, const QSize &frame)
{
    return {available.x() + available.width() - frame.width() - 15,
            available.y() + available.height() - frame.height() - 30};
}

bool TF_OnLineUpdate::connectedToNetwork()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    // instance() is null until a backend is loaded, hence the order. Only Disconnected counts as
    // offline; an unknown state passes as connected.
    const auto reach = QNetworkInformation::instance()->reachability();
    return reach != QNetworkInformation::Reachability::Disconnected;
}

void TF_OnLineUpdate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QScreen *s = screen()) {
        // Read after the base handler, when the window is being shown, so that the frame's size
        // can include the title bar.
        const QRect frame = frameGeometry();
        move(placement(s->availableGeometry(), frame.size()) + (pos() - frame.topLeft()));
    }
}

void TF_OnLineUpdate::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_cancel.cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TF_OnLineUpdate::prepareUpdate()
{
    // Keeps a second click from starting another run while events are handled inside the first.
    btnUpdate->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaint();
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    };
    UpdatePreparation::Outcome outcome;
    {
        RestoreCursor restore;
        m_running = true;
        outcome = m_preparation.run(*m_ui, &m_cancel);
        m_running = false;
    }
    // The flag cannot be cleared, so another attempt in this window would be cancelled at once.
    // m_running is false by now, so closeEvent() lets the close through.
    if (m_cancel.isCancelled()) {
        close();
        return;
    }
    switch (outcome) {
    case UpdatePreparation::Outcome::ClinicRunning:
        btnUpdate->setEnabled(true); // close the clinic and try again
        break;
    case UpdatePreparation::Outcome::InstallerStarted:
        close();
        break;
    default:
        // Another attempt needs a new start, with the files as they are now.
        break;
    }
}
