#pragma once

#include <QString>

// Puts the text on the clipboard as Unicode text.
void CopyTextToClipboard(const QString &text);

// Body of an HTTP POST (empty form) to the address in dentra.dll [Link_info]
// title. Never fails: anything that goes wrong, or takes longer than
// timeoutMs, gives an empty text.
QString FetchLinkText(const QString &dentraFile, int timeoutMs = 5000);
QString FetchUrlText(const QString &url, int timeoutMs = 5000);
