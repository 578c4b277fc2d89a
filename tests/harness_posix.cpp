// The end-to-end harness on POSIX systems.
#include "harness.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

const bool onWindows = false;

bool runProcess(const std::string &program, const std::string &dir, const Launch &launch,
                const std::string &outPath, const std::string &errPath, int *status,
                long long *inputTaken) {
    // Standard input is opened here, so that its offset tells afterwards
    // how much the program took.
    int in = open(launch.inPath.empty() ? "/dev/null" : launch.inPath.c_str(), O_RDONLY);
    if (in < 0) {
        return false;
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : launch.args) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(in);
        return false;
    }
    if (pid == 0) {
        int pipeEnds[2];
        if (launch.inputThroughPipe) {
            // A writer of its own feeds the pipe, however much it holds; it
            // ends when the pipe is drained or the program has gone.
            if (pipe(pipeEnds) != 0) {
                _exit(127);
            }
            pid_t writer = fork();
            if (writer == 0) {
                close(pipeEnds[0]);
                char block[4096];
                ssize_t n;
                while ((n = read(in, block, sizeof block)) > 0) {
                    if (write(pipeEnds[1], block, static_cast<size_t>(n)) != n) {
                        break;
                    }
                }
                _exit(0);
            }
            close(pipeEnds[1]);
            in = pipeEnds[0];
        }
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        if (launch.fileSizeLimit >= 0) {
            struct rlimit limit;
            limit.rlim_cur = static_cast<rlim_t>(launch.fileSizeLimit);
            limit.rlim_max = static_cast<rlim_t>(launch.fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(127);
            }
        }
        // SIGXFSZ at its default, whatever the tests do with it: the program
        // must see to a file size limit itself.
        signal(SIGXFSZ, SIG_DFL);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    pid_t waited = waitpid(pid, &wstatus, 0);
    *inputTaken = launch.inputThroughPipe ? -1 : static_cast<long long>(lseek(in, 0, SEEK_CUR));
    close(in);
    if (waited != pid) {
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

std::filesystem::path fsPath(const std::string &path) {
    return std::filesystem::u8path(path);
}

FILE *openFile(const std::string &path, const char *mode) {
    return fopen(path.c_str(), mode);
}

bool removeTree(const std::string &dir) {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    return !error;
}
