// The end-to-end harness on POSIX systems.
#include "harness.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const bool onWindows = false;

bool runProcess(const std::string &program, const std::string &dir, const std::string &inPath,
                const std::string &outPath, const std::string &errPath, long fileSizeLimit,
                int *status) {
    pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        int in = open(inPath.empty() ? "/dev/null" : inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        if (fileSizeLimit >= 0) {
            struct rlimit limit;
            limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
            limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
            signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(127);
            }
        }
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) != pid) {
        return false;
    }
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return true;
}

bool makeFifo(const std::string &path) {
    return mkfifo(path.c_str(), 0644) == 0;
}

bool makeSymlink(const std::string &target, const std::string &path) {
    return symlink(target.c_str(), path.c_str()) == 0;
}

bool setAttributes(const std::string &, unsigned) {
    return false;
}

bool removeTree(const std::string &dir) {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    return !error;
}
