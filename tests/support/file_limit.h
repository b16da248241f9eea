#pragma once
// Running a piece of a test in a child process under a file-size limit, with SIGXFSZ ignored as
// the programs ignore it, so that a write beyond the limit fails with EFBIG.

#include "platform/atomic_file.h"

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvtest {

// The child's exit status (body's result), or 100 + the signal that ended it.
inline int inChildUnderFileLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        plat::ignoreFileSizeSignal();
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace tvtest
