#pragma once

#include <QByteArray>
#include <QString>

// Reads the RTF that the Windows rich-edit control wrote into note columns of
// older installations.
namespace RtfReader {

// The RTF as HTML; pictures come as data: URIs.
QString toHtml(const QByteArray &rtf);

} // namespace RtfReader
