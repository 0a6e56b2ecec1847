// The WEB command: an address handed to the desktop's browser. Only http
// and https addresses are accepted, and the address reaches the opener as
// its one argument, never through a shell.
#pragma once

#include <string>
#include <string_view>

namespace qarn {

struct Engine;

// "http://" or "https://" (letters in any case) and at least one more
// byte, every byte printable ASCII other than the blank.
bool isWebAddress(std::string_view address);

// Starts "xdg-open" from PATH with the address as its only argument; the
// opener is not waited for. False when it cannot be started.
bool launchWebBrowser(const std::string& address);

// WEB: refuses (and reports) any other address; records the address in the
// interpreter state, and outside headless mode starts the browser.
void openWebAddress(Engine& engine, const std::string& addressSjis);

} // namespace qarn
