#pragma once

class QApplication;
class QString;
class QWidget;

// A control a person operates is heard by what a person reads: its own text,
// the label beside or above it, its hint or tooltip, or the title of the box it
// stands alone in. Controls without a name set get one the first time they show.
namespace AccessibleNames {
void install(QApplication &app);
// The name a control would be given; empty when nothing around it says.
QString derive(QWidget *control);
// A control placed with a caption is named by it, unless named already; a
// label showing a value keeps the value as its name and takes the caption as
// its description, so a screen reader says both.
void giveCaption(QWidget *control, const QString &caption);
}
