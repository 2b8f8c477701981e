#pragma once

#include "prompt/QtPrompter.h"
#include "updater/UpdateUi.h"

#include <QPointer>
#include <QString>

class QLabel;

// Shows the texts through the same message boxes as the clinic program (QtPrompter,
// compiled into the updater on its own) and the status in a window's label.
class MessageBoxUi : public UpdateUi {
public:
    explicit MessageBoxUi(QLabel *statusLabel) : m_status(statusLabel) {}
    void status(const QString &text) override;
    void message(const QString &text) override;
    void information(const QString &text, const QString &title) override;
    void error(const QString &text) override;

private:
    QtPrompter m_prompter;
    QPointer<QLabel> m_status;
};
