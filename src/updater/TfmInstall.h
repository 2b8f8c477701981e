#pragma once

#include "updater/HttpClient.h"
#include "updater/UpdateInstaller.h"

#include <QWidget>
#include <memory>

class QLabel;
class UpdateUi;

// The installer's window: says what it is doing, runs once it is shown, and
// closes after its closing message.
class TfmInstall : public QWidget {
    Q_OBJECT
public:
    // ui: where messages go (message boxes over this window when null).
    TfmInstall(UpdateSettings settings, QByteArray publicKey, UpdateUi *ui = nullptr, QWidget *parent = nullptr);
    ~TfmInstall() override;

    bool succeeded() const { return m_ok; }
    QLabel *rlINfo = nullptr;

public slots:
    void install();

protected:
    // While files come in, closing stops the download and replaces nothing.
    void closeEvent(QCloseEvent *event) override;

private:
    CancelFlag m_cancel;
    bool m_running = false;
    UpdateInstaller m_installer;
    std::unique_ptr<UpdateUi> m_ownUi;
    UpdateUi *m_ui;
    bool m_ok = false;
};
