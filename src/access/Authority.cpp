/*
 * Turns the stored rights of the logged-in user into answers for windows, commands and the main
 * menu. The checks share rightsFor, which finds the program's ID by its name and then the user's
 * row for it. They differ in how a refusal or a store error comes out: as a message, as a quiet no
 * or as a shorter list.
 */
#include "access/Authority.h"
#include "access/Rights.h"
#include "common/AppContext.h"
#include "common/StoreGuard.h"

namespace {

// The administrator holds every right whatever the rows say, so he can never
// lock himself out; he is not looked up.
QString rightsFor(AppContext &ctx, const QString &programName)
{
    const LoginContext &l = ctx.login;
    if (l.isAdministrator())
        return Rights::kAll;
    return GetUserRights(ctx.db, GetProgramID(ctx.db, programName), l.CurrentUserID, l.CurrentCompanyID);
}

} // namespace

Rights::Five CheckModuleAuthority(AppContext &ctx, const QString &programName)
{
    Rights::Five r;
    QString rights;
    try {
        rights = rightsFor(ctx, programName);
    } catch (const DbError &e) {
        ctx.prompter.ShowError(e.message());
        // Only run is set here, so callers must look at it before the other four.
        r.run = false;
        return r;
    }
    if (!Rights::grants(rights, Rights::Run)) {
        ctx.prompter.MsgWarn(kNoRunRightMessage);
        r.run = false;
        return r;
    }
    r.run = true;
    r.append = Rights::grants(rights, Rights::Append);
    r.edit = Rights::grants(rights, Rights::Edit);
    r.del = Rights::grants(rights, Rights::Delete);
    r.print = Rights::grants(rights, Rights::Print);
    return r;
}

bool NamedCheck(AppContext &ctx, const QString &programName)
{
    bool granted = false;
    // A store error ends the check here, without the warning about a missing right.
    if (!runGuarded(ctx.prompter, [&] { granted = Rights::grants(rightsFor(ctx, programName), Rights::Run); }))
        return false;
    if (granted)
        return true;
    ctx.prompter.MsgWarn(kNoRunRightMessage);
    return false;
}

bool HoldsRunRight(AppContext &ctx, const QString &programName)
{
    try {
        return Rights::grants(rightsFor(ctx, programName), Rights::Run);
    } catch (const DbError &) {
        return false;
    }
}

QString MenuProgramName(const QString &caption)
{
    // "Bills(B)" gives "Bills"; a caption without a bracket is used whole.
    const int p = caption.indexOf(u'(');
    return p < 0 ? caption : caption.left(p);
}

QList<bool> MainMenuPass(AppContext &ctx, const QStringList &gatedCaptions, QString *error)
{
    QList<bool> out;
    try {
        for (const QString &c : gatedCaptions)
            out << Rights::grants(rightsFor(ctx, MenuProgramName(c)), Rights::Run);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
    }
    // Answers match the captions by position: a failure at the third of five leaves two.
    return out;
}
