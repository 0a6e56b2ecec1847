// The message window: text typing, skip and auto modes, the click flag.
#pragma once

#include <cstdint>

namespace qarn {

struct Engine;

struct MessageWindowState {
    int32_t skip = 0;            // skip mode on: click waits pass without input
    int32_t skipHeldByCtrl = 0;  // skip mode is on because Ctrl is held
    int32_t secondSkip = 0;      // the window parts' own skip flag
    int32_t autoMode = 0;        // auto mode on
    int32_t autoCountdown = 0;   // frames until auto mode ends the page
    int32_t typing = 0;          // the page's text is still being typed out
};

// Makes the text being typed appear faster (a click while typing).
void hurryText(Engine& engine);
// Shows the rest of the page's text at once.
void showAllText(Engine& engine);
// Ends the message page: the finished text goes to the backlog.
void endMessagePage(Engine& engine);

} // namespace qarn
