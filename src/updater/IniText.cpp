/*
 * Finds a key in one pass over the lines; fileValue() reads the whole file anew on each call and
 * passes its bytes to value(). The first match wins, and a section that occurs twice is searched
 * in both places.
 */
#include "updater/IniText.h"

#include <QFile>
#include <QStringList>

namespace IniText {

std::optional<QString> value(const QByteArray &text, const QString &section, const QString &key)
{
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    bool inSection = false;
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            if (end < 0) {
                // A header without "]" ends the current section, so keys below it are not taken
                // for that section's.
                inSection = false;
                continue;
            }
            inSection = line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        // Splits at the first "=": "a=b=c" gives "b=c", and "a=" gives an empty string, not
        // nullopt.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> fileValue(const QString &path, const QString &section, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return value(f.readAll(), section, key);
}

} // namespace IniText
