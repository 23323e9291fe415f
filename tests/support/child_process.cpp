// tests/support/child_process.cpp - fork, exec, collect standard error, wait.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with fork and execve, reads its standard error through a pipe until that
// closes, then waits for it and turns its status into a ChildOutcome. The strings for arguments
// and environment live in RunChild, and Pointers lays over them the null-terminated arrays that
// execve takes. A refused folder change or execve shows to the caller only as exit code 125 or
// 126.
extern char** environ;

namespace bermwise::test {
namespace {

// The pointers reach into texts, which must therefore outlive them and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildOptions& options) {
    int errorPipe[2];
    if (::pipe(errorPipe) != 0) return {};
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> env = options.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp = Pointers(env);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errorPipe[1], 2);
        ::close(errorPipe[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(125);
        // An ignored signal stays ignored across execve, so the program sees a failed write
        // instead of being ended.
        if (options.fileLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{options.fileLimit, options.fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.addressSpaceLimit > 0) {
            const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(argv[0], argv.data(), options.environment ? envp.data() : environ);
        ::_exit(126);
    }
    ::close(errorPipe[1]);
    ChildOutcome outcome;
    char buffer[4096];
    // Draining comes before waitpid, because a child blocked on a full pipe would not exit. The
    // end of the pipe shows only because the parent closed its own write end.
    for (ssize_t n; (n = ::read(errorPipe[0], buffer, sizeof buffer)) > 0;) {
        outcome.errors.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(errorPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace bermwise::test
