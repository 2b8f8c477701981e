// Writes the program's icon as hicolor PNGs: clinic_icons DIR NAME SIZE...
#include "common/AppIcon.h"

#include <QDir>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name, DIR, NAME and at least one size make four.
    if (args.size() < 4)
        return 2;
    for (int i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        // For size 48 this gives DIR/hicolor/48x48/apps.
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(args[1]).arg(size);
        // A size that is not a number reads as 0 and ends the run.
        if (size <= 0 || !QDir().mkpath(dir) || !AppIcon::image(size).save(dir + QLatin1Char('/') + args[2] + ".png"))
            return 1;
    }
    return 0;
}
