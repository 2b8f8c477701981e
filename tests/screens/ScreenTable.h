#pragma once

#include "common/AppContext.h"
#include "support/TestEnv.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

// Every window the screenshot tool saves and the fit test opens, each made over
// the demo clinic in a state a person would see it in.
// To add a window: one entry in screens().
struct Screen {
    QString name;
    // Builds the window; it is shown, given a moment to settle, then looked at.
    std::function<QWidget *(AppContext &)> make;
    // Runs after the window is shown (open a panel, pick a row...).
    std::function<void(QWidget *)> afterShow = {};
};

const std::vector<Screen> &screens();

// Runs the event loop for ms milliseconds.
void settle(int ms);

// The demo clinic every screen is made over.
void seedDemoClinic(TestEnv &env);
