/*
 * Checks a web address, records it in the interpreter's state and hands it to the desktop's
 * opener. openWebAddress runs the check first, so a refused address is reported and neither
 * recorded nor launched. The launch itself goes through two processes and returns to the engine
 * without waiting for the opener.
 */
#include "script/interpreter_web.h"

#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "script/interpreter_record.h"
#include "engine.h"

namespace qarn {

bool isWebAddress(std::string_view address) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    size_t scheme = 0;
    for (std::string_view prefix : {std::string_view("https://"), std::string_view("http://")}) {
        if (address.size() < prefix.size()) continue;
        bool same = true;
        for (size_t i = 0; i < prefix.size(); ++i) same = same && lower(address[i]) == prefix[i];
        if (same) {
            scheme = prefix.size();
            break;
        }
    }
    if (scheme == 0 || address.size() == scheme) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

bool launchWebBrowser(const std::string& address) {
    // Find the opener before forking, so that the children only fork, exec
    // and exit.
    std::string opener;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (opener.empty() && !dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // The last entry needs its own case: npos + 1 wraps to 0, which would start the same list
        // again without end.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = dir + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) opener = candidate;
    }
    if (opener.empty()) return false;
    std::string arg0 = "xdg-open", arg1 = address;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    // Two forks: the middle child exits at once, so the opener is adopted
    // by init and never left as a zombie of the engine.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(opener.c_str(), argv);
            // _exit skips the exit handlers and the buffered output copied from the engine.
            _exit(127);
        }
        // The status carries the result of the second fork up to the waiting engine.
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void openWebAddress(Engine& e, const std::string& address) {
    if (!isWebAddress(address)) {
        reportRuntime(e, "WEB: 開けないアドレス ", address);
        return;
    }
    // Recorded before the headless test, so that headless runs keep the request too.
    e.interp.webRequests.push_back(address);
    if (e.options.headless) return;
    if (!launchWebBrowser(address)) reportRuntime(e, "WEB: ブラウザを起動できない ", address);
}

} // namespace qarn
