#pragma once

#include "access/Rights.h"

#include <QString>
#include <QStringList>
#include <QList>

struct AppContext;

inline const QString kNoRunRightMessage = QStringLiteral("您没有运行该模块的权限,请联系管理员!");

// The check every protected window makes while it is created, with its own
// title as the program name. The administrator holds every right. When Run is
// denied the warning is shown here and run is false: the window must not open.
Rights::Five CheckModuleAuthority(AppContext &ctx, const QString &programName);

// The check made before a command opens a function (navigation buttons, a few
// commands). The administrator passes it too: he keeps every right whatever
// rows say, so he can never lock himself out. Shows the warning and returns
// false when Run is denied.
bool NamedCheck(AppContext &ctx, const QString &programName);

// Whether the user may run the program, asked without a message (to decide
// whether to offer a command at all). The administrator may; a store error
// counts as no.
bool HoldsRunRight(AppContext &ctx, const QString &programName);

// The program name a main-menu caption stands for: the caption up to its first "(".
QString MenuProgramName(const QString &caption);

// The main-menu pass: for each gated caption, whether it stays enabled. The
// administrator keeps everything enabled. A store error ends the pass: the
// captions not yet decided are left out of the result and error is set.
QList<bool> MainMenuPass(AppContext &ctx, const QStringList &gatedCaptions, QString *error = nullptr);
