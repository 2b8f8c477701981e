/*
 * Shows a small status window and runs the installer when the install() slot is triggered. While
 * m_installer.run() is busy, closeEvent() turns a close into a cancel request through m_cancel;
 * afterwards install() closes the window itself and succeeded() tells the outcome.
 */
#include "updater/TfmInstall.h"
#include "updater/MessageBoxUi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

TfmInstall::TfmInstall(UpdateSettings settings, QByteArray publicKey, UpdateUi *ui, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_installer(std::move(settings), std::move(publicKey))
{
    setObjectName(QStringLiteral("TfmInstall"));
    setWindowTitle(QStringLiteral("软件升级"));
    auto *title = new QLabel(QStringLiteral("澄穗牙科软件"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    rlINfo = new QLabel(QStringLiteral("正在准备升级..."), this);
    rlINfo->setObjectName(QStringLiteral("rlINfo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(title);
    layout->addWidget(rlINfo);
    setFixedSize(380, 100);
    if (ui) {
        m_ui = ui;
    } else {
        // Needs rlINfo, so it follows the building of the labels.
        m_ownUi = std::make_unique<MessageBoxUi>(rlINfo);
        m_ui = m_ownUi.get();
    }
}

// Defined where UpdateUi is complete, as m_ownUi deletes through it.
TfmInstall::~TfmInstall() = default;

void TfmInstall::install()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_running = true;
    const UpdateInstaller::Result r = m_installer.run(*m_ui, &m_cancel);
    // Must be cleared before close() below, or closeEvent() would refuse it and the window would
    // stay open.
    m_running = false;
    QApplication::restoreOverrideCursor();
    m_ok = r.ok;
    close();
}

void TfmInstall::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_cancel.cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
