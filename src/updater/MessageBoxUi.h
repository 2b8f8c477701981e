#pragma once

#include "updater/UpdateUi.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

// Shows the texts in message boxes over a window and the status in its label.
class MessageBoxUi : public UpdateUi {
public:
    MessageBoxUi(QWidget *owner, QLabel *statusLabel) : m_owner(owner), m_status(statusLabel) {}
    void status(const QString &text) override;
    void message(const QString &text) override;
    void information(const QString &text, const QString &title) override;
    void error(const QString &text) override;

private:
    QPointer<QWidget> m_owner;
    QPointer<QLabel> m_status;
};
