#pragma once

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
    TfmInstall(UpdateSettings settings, QByteArray publicKey, QWidget *parent = nullptr);
    ~TfmInstall() override;

    bool succeeded() const { return m_ok; }
    QLabel *rlINfo = nullptr;

public slots:
    void install();

private:
    UpdateInstaller m_installer;
    std::unique_ptr<UpdateUi> m_ui;
    bool m_ok = false;
};
