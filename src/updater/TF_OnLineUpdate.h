#pragma once

#include "updater/HttpClient.h"
#include "updater/UpdatePreparation.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class UpdateUi;

// The updater's one window: the installed version, a status line and "准备升级".
// Sits in the lower right corner of the screen, above the task bar, on top of
// other windows.
class TF_OnLineUpdate : public QWidget {
    Q_OBJECT
public:
    // connected: the result of the connection test at start. ui: where messages go
    // (message boxes over this window when null).
    TF_OnLineUpdate(UpdateSettings settings, bool connected,
                    UpdatePreparation::Launcher launcher = UpdatePreparation::detachedLauncher(),
                    UpdateUi *ui = nullptr, QWidget *parent = nullptr);
    ~TF_OnLineUpdate() override;

    // Where a window of frame size `frame` goes in the screen's available area.
    static QPoint placement(const QRect &available, const QSize &frame);

    // False when the system says no network is up; true when it cannot tell.
    static bool connectedToNetwork();

    QLabel *pnlVer = nullptr;
    QLabel *rlINfo = nullptr;
    QPushButton *btnUpdate = nullptr;

public slots:
    void prepareUpdate();

protected:
    void showEvent(QShowEvent *event) override;
    // During a download closing stops it; the window closes once it has stopped.
    void closeEvent(QCloseEvent *event) override;

private:
    CancelFlag m_cancel;
    bool m_running = false;
    UpdatePreparation m_preparation;
    std::unique_ptr<UpdateUi> m_ownUi;
    UpdateUi *m_ui;
};
