/*
 * Runs a child program by fork and exec with its streams redirected, and turns its wait status
 * into one number. Both ways of starting share one spawn step: the blocking one sends output to
 * two files, waits, then reads them back, while the background one discards output and returns the
 * pid. The caller must pass that pid to waitProcess, or the ended child stays a zombie.
 */
#include "support/run_process.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace qarn::test {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int spawn(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& env, const std::string& outPath,
          const std::string& errPath) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    // Debug builds report hooks that are not built on standard error; the
    // tests read standard error, so they ask for the report only by name.
    setenv("QARN_LOG_NOT_BUILT", "0", 1);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    if (!outPath.empty()) {
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, and 127 is the code shells use for a command not found.
    _exit(127);
}

} // namespace

int waitProcess(int pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal gives 128 plus the signal number, so SIGKILL (9) reads as 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
    char tmpl[] = "/tmp/qarn-proc-XXXXXX";
    std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::string outPath = dir + "/out", errPath = dir + "/err";
    ProcessResult r;
    r.exitCode = waitProcess(spawn(program, args, env, outPath, errPath));
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

int startProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env) {
    return spawn(program, args, env, "/dev/null", "/dev/null");
}

} // namespace qarn::test
