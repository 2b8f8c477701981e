#include "common/AppLook.h"

#include "common/AccessibleNames.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace AppLook {

namespace {

// Texts Qt's own Chinese catalogue lacks (the file dialog's type column named a
// folder "Folder").
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char *source;
            const char *text;
        } texts[] = {{"Folder", "文件夹"}, {"Drive", "驱动器"}, {"Unknown", "未知"},
                     {"Shortcut", "快捷方式"}, {"Alias", "替身"}};
        for (const auto &t : texts)
            if (qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.text);
        return {};
    }
};

} // namespace

void prepareLocale()
{
    // LC_ALL would outrank it; a clinic that sets LC_ALL chose its own.
    if (qEnvironmentVariableIsEmpty("LC_ALL"))
        qputenv("LC_TIME", "zh_CN.UTF-8");
}

void install(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *qtbase = new QTranslator(&app);
    if (qtbase->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtbase);
    // Installed last, so asked first; it answers only what the catalogue lacks.
    app.installTranslator(new MissingQtTexts(&app));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei")});
    font.setPointSize(10);
    app.setFont(font);
    AccessibleNames::install(app);
}

} // namespace AppLook
