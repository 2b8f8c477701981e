// clinic_screens <outdir> [window names...]
// Builds windows over a demo clinic in a temporary folder and saves each as
// <outdir>/<name>.png. Without names it saves every window it knows.

#include "ScreenTable.h"

#include "common/AppLook.h"
#include "common/DateFormats.h"
#include "common/Startup.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <algorithm>
#include <memory>

int main(int argc, char **argv)
{
    // Has to come before the QApplication is created; the calls after it set up the existing
    // application.
    AppLook::prepareLocale();
    QApplication app(argc, argv);
    Startup::nameApplication();
    AppLook::install(app);
    DateFormats::install();
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    // A first argument with a leading dash, such as --help, also ends here, so it can't become a
    // folder name.
    if (args.isEmpty() || args.first().startsWith(u'-')) {
        err << "usage: clinic_screens <outdir> [window names...]\nwindows:";
        for (const Screen &s : screens())
            err << ' ' << s.name;
        err << '\n';
        return 2;
    }
    const QDir out(args.first());
    QDir().mkpath(out.path());
    QStringList wanted = args.mid(1);
    // Names are checked before the clinic is generated, so a typo ends the run before any picture
    // is saved.
    for (const QString &n : wanted)
        if (std::none_of(screens().begin(), screens().end(), [&](const Screen &s) { return s.name == n; })) {
            err << "unknown window: " << n << '\n';
            return 2;
        }

    TestEnv::Options o;
    o.forceSqlite = true;
    TestEnv env(o);
    seedDemoClinic(env);

    int failures = 0;
    // Pictures come in table order, whatever the order of the names given.
    for (const Screen &s : screens()) {
        if (!wanted.isEmpty() && !wanted.contains(s.name))
            continue;
        // Repeated for each window because a maker may change the login, as the login window's
        // does.
        env.loginAsAdministrator();
        std::unique_ptr<QWidget> w(s.make(env.context()));
        w->show();
        settle(300);
        if (s.afterShow) {
            s.afterShow(w.get());
            settle(300);
        }
        const QString file = out.filePath(s.name + QStringLiteral(".png"));
        // grab renders the widget itself, so windows covering it don't matter. A failed save is
        // counted and the run goes on.
        if (w->grab().save(file)) {
            QTextStream(stdout) << file << '\n';
        } else {
            err << "could not write " << file << '\n';
            ++failures;
        }
        w->hide();
    }
    return failures ? 1 : 0;
}
