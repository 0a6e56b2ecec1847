// Runs a program with arguments and extra environment variables, capturing
// its exit code, standard output and standard error.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qarn::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out, err;
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

// Starts a program in the background; returns its pid (waitProcess reaps it).
int startProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {});
int waitProcess(int pid);

} // namespace qarn::test
