#pragma once

#include <QString>

struct AppContext;
class QWidget;

// "在线升级": starts the separate updater zr_OnLineUpdate from the folder the
// clinic program lies in and does not wait for it.
namespace OnlineUpdate {

QString updaterPath(); // the updater beside this program
void start(AppContext &ctx, QWidget *owner);

} // namespace OnlineUpdate
