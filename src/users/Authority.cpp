/*
 * Decides what the logged-in user may do with a program, by turning its name into an ID, reading
 * the user's rights string for it and testing that string for single rights. Administrators pass
 * before the store is asked. One entry fills a set of flags for a module, one gives yes or no, and
 * one checks the whole menu without prompting.
 */
#include "users/Authority.h"
#include "common/AppContext.h"
#include "users/Rights.h"

namespace {

QString rightsFor(AppContext &ctx, const QString &programName)
{
    const LoginContext &l = ctx.login;
    return GetUserRights(ctx.db, GetProgramID(ctx.db, programName), l.CurrentUserID, l.CurrentCompanyID);
}

} // namespace

ModuleRights CheckModuleAuthority(AppContext &ctx, const QString &programName)
{
    ModuleRights r;
    if (ctx.login.isAdministrator())
        return r;
    QString rights;
    try {
        rights = rightsFor(ctx, programName);
    } catch (const DbError &e) {
        ctx.prompter.ShowError(e.message());
        r.CanRun = false;
        return r;
    }
    if (!Rights::grants(rights, Rights::Run)) {
        ctx.prompter.MsgWarn(kNoRunRightMessage);
        r.CanRun = false;
        return r;
    }
    r.CanAppend = Rights::grants(rights, Rights::Append);
    r.CanEdit = Rights::grants(rights, Rights::Edit);
    r.CanDelete = Rights::grants(rights, Rights::Delete);
    r.CanPrint = Rights::grants(rights, Rights::Print);
    return r;
}

bool NamedCheck(AppContext &ctx, const QString &programName)
{
    if (ctx.login.isAdministrator())
        return true;
    try {
        if (Rights::grants(rightsFor(ctx, programName), Rights::Run))
            return true;
    } catch (const DbError &e) {
        ctx.prompter.ShowError(e.message());
        return false;
    }
    ctx.prompter.MsgWarn(kNoRunRightMessage);
    return false;
}

// Cuts the caption at its first bracket: "用户(U)" gives "用户", and a caption without one comes back
// whole.
QString MenuProgramName(const QString &caption)
{
    const int p = caption.indexOf(u'(');
    return p < 0 ? caption : caption.left(p);
}

QList<bool> MainMenuPass(AppContext &ctx, const QStringList &gatedCaptions, QString *error)
{
    QList<bool> out;
    if (ctx.login.isAdministrator()) {
        for (int i = 0; i < gatedCaptions.size(); ++i)
            out << true;
        return out;
    }
    try {
        for (const QString &c : gatedCaptions)
            out << Rights::grants(rightsFor(ctx, MenuProgramName(c)), Rights::Run);
    } catch (const DbError &e) {
        // Results already gathered stay in the list: if the third caption fails, two entries come
        // back and error, when given, is set.
        if (error)
            *error = e.message();
    }
    return out;
}
