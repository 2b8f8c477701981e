#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads one value from INI text ("[Section]" lines, "key=value" lines), the way
// Windows reads its profile files: names ignore case, blanks around names and
// values are dropped, ";" and "#" start comment lines. UTF-8 (with or without
// BOM) is expected; the updater's files are plain ASCII in practice.
namespace IniText {

std::optional<QString> value(const QByteArray &text, const QString &section, const QString &key);

// The value from a file; nothing when the file, section or key is missing.
std::optional<QString> fileValue(const QString &path, const QString &section, const QString &key);

} // namespace IniText
