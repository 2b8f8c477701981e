#include "updater/MessageBoxUi.h"

#include <QApplication>
#include <QLabel>

void MessageBoxUi::status(const QString &text)
{
    if (m_status) {
        m_status->setText(text);
        m_status->repaint();
    }
}

namespace {

// A message box under the busy cursor would look as if it were still working.
struct NormalCursor {
    bool had = QApplication::overrideCursor() != nullptr;
    NormalCursor()
    {
        if (had)
            QApplication::restoreOverrideCursor();
    }
    ~NormalCursor()
    {
        if (had)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
};

} // namespace

void MessageBoxUi::message(const QString &text)
{
    // A plain message is titled with the application's name, as Windows does.
    NormalCursor normal;
    m_prompter.ShowMessage(text);
}

void MessageBoxUi::information(const QString &text, const QString &title)
{
    NormalCursor normal;
    m_prompter.MsgWarn(text, title);
}

void MessageBoxUi::error(const QString &text)
{
    NormalCursor normal;
    m_prompter.ShowError(text);
}
