#include "platform/quit_signal.h"

#include <csignal>
#include <initializer_list>

namespace qarn {
namespace {

// The one process-wide value of the engine: a signal handler has nowhere
// else to put what it saw.
volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int sig) {
    if (quitSignal) {
        // Only async-signal-safe calls here.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    quitSignal = sig;
}

} // namespace

void installQuitSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool quitSignalReceived() { return quitSignal != 0; }

} // namespace qarn
