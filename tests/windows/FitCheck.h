#pragma once

#include <QStringList>

class QWidget;

// What a person could not read in a shown window: text that does not fit where
// it is drawn (labels, buttons, group titles, tabs, header sections, footer
// cells, number and date cells), and controls whose accessible name is missing
// or is their object name. One line per finding, empty when all is well.
namespace FitCheck {
QStringList problems(QWidget *window);
}
