#include "updater/MessageBoxUi.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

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
    QMessageBox::information(m_owner, QApplication::applicationDisplayName(), text);
}

void MessageBoxUi::information(const QString &text, const QString &title)
{
    NormalCursor normal;
    QMessageBox::information(m_owner, title, text);
}

void MessageBoxUi::error(const QString &text)
{
    NormalCursor normal;
    QMessageBox::critical(m_owner, QApplication::applicationDisplayName(), text);
}
