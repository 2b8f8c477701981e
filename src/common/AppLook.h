#pragma once

class QApplication;

// Chinese everywhere: Qt's own dialogs translated, and a font whose Chinese
// glyphs are the Simplified ones (not the Japanese variants) on screen and in PDFs.
namespace AppLook {
void install(QApplication &app);
}
