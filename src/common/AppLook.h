#pragma once

class QApplication;

// Chinese everywhere: Qt's own dialogs translated, dates and day names in the
// Chinese (China) locale, and a font whose Chinese glyphs are the Simplified ones
// (not the Japanese variants) on screen and in PDFs.
namespace AppLook {
// Before the application object: Qt reads the system locale, which its file
// dialogs use for dates ("14 Dec 2026" under a C locale), from the environment once.
void prepareLocale();
void install(QApplication &app);
}
