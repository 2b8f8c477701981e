#pragma once

#include <QString>

class QApplication;

// What both update programs set up first: their names (the message boxes are
// titled with the display name "软件升级") and the Chinese texts of Qt's own
// dialogs.
void SetUpUpdaterApp(QApplication &app, const QString &name);
