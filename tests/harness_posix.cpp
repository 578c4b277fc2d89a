// The end-to-end harness on POSIX systems.
#include "harness.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

const bool onWindows = false;

// Sets a limit of the system's for the process, where value is not -1.
static bool setLimit(int resource, long value) {
    if (value < 0) {
        return true;
    }
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(value);
    limit.rlim_max = static_cast<rlim_t>(value);
    return setrlimit(resource, &limit) == 0;
}

// In the child: standard input through a pipe where the launch asks for
// it, else in itself. The input to give the program, or -1.
static int childInput(const Launch &launch, int in) {
    if (!launch.inputThroughPipe) {
        return in;
    }
    int pipeEnds[2];
    // A writer of its own feeds the pipe, however much it holds; it
    // ends when the pipe is drained or the program has gone.
    if (pipe(pipeEnds) != 0) {
        return -1;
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
    return pipeEnds[0];
}

// In the child: the three standard streams and the folder the program runs
// in.
static bool childStreams(const Launch &launch, int in, const std::string &dir,
                         const std::string &outPath, const std::string &errPath) {
    if (in < 0) {
        return false;
    }
    int out = -1;
    if (launch.outputClosed) {
        // As after "| head -n 3": every write to the pipe fails.
        int outEnds[2];
        if (pipe(outEnds) != 0) {
            return false;
        }
        close(outEnds[0]);
        out = outEnds[1];
    } else {
        out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0) {
        return false;
    }
    for (int fd : {in, out, err}) {
        if (fd > 2) {
            close(fd);
        }
    }
    return true;
}

// In the child: the limits, the user, the signals and the environment the
// launch asks for.
static bool childSettings(const Launch &launch, bool dropPrivileges) {
    // Of the open files, the three standard streams count too.
    // No core file of a run that a signal ends, where none is asked
    // for: it would be left behind.
    struct rlimit core;
    if (!setLimit(RLIMIT_FSIZE, launch.fileSizeLimit) ||
        !setLimit(RLIMIT_NOFILE, launch.openFilesLimit) || getrlimit(RLIMIT_CORE, &core) != 0) {
        return false;
    }
    core.rlim_cur = launch.coreDumps ? core.rlim_max : 0;
    if (setrlimit(RLIMIT_CORE, &core) != 0) {
        return false;
    }
    // The user nobody, with no groups of its own: the folder it runs in
    // was reached as root, the rest is up to the permissions.
    const uid_t nobody = 65534;
    if (dropPrivileges &&
        (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
        return false;
    }
    // SIGXFSZ and SIGPIPE at their defaults, whatever the tests do with
    // them: the program must see to a file size limit and a closed pipe
    // itself. So are the signals that interrupt a run, as a terminal
    // leaves them.
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    for (const Interruption &i : interruptions()) {
        signal(i.signal, SIG_DFL);
    }
    if (launch.ignoredSignal > 0) {
        signal(launch.ignoredSignal, SIG_IGN);
    }
    if (launch.fault.empty() ? unsetenv("ORVMODEL_FAULT") != 0
                             : setenv("ORVMODEL_FAULT", launch.fault.c_str(), 1) != 0) {
        return false;
    }
    if (!launch.home.empty() && setenv("HOME", launch.home.c_str(), 1) != 0) {
        return false;
    }
    if (launch.trace.empty() ? unsetenv("ORVMODEL_TRACE") != 0
                             : setenv("ORVMODEL_TRACE", launch.trace.c_str(), 1) != 0) {
        return false;
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    return true;
}

bool startProcess(const std::string &program, const std::string &dir, const Launch &launch,
                  const std::string &outPath, const std::string &errPath, Running *running) {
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
    bool dropPrivileges = launch.unprivileged && geteuid() == 0;
    pid_t pid = fork();
    if (pid < 0) {
        close(in);
        return false;
    }
    if (pid == 0) {
        if (childStreams(launch, childInput(launch, in), dir, outPath, errPath) &&
            childSettings(launch, dropPrivileges)) {
            execv(program.c_str(), argv.data());
        }
        _exit(127);
    }
    running->id = pid;
    running->input = in;
    running->throughPipe = launch.inputThroughPipe;
    return true;
}

bool waitProcess(Running *running, int *status, int *endSignal, long long *inputTaken) {
    int wstatus = 0;
    pid_t waited = waitpid(static_cast<pid_t>(running->id), &wstatus, 0);
    *inputTaken =
        running->throughPipe ? -1 : static_cast<long long>(lseek(running->input, 0, SEEK_CUR));
    close(running->input);
    running->input = -1;
    if (waited != running->id) {
        return false;
    }
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    *endSignal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    running->coreDumped = WIFSIGNALED(wstatus) && WCOREDUMP(wstatus);
    return true;
}

bool runProcess(const std::string &program, const std::string &dir, const Launch &launch,
                const std::string &outPath, const std::string &errPath, int *status,
                long long *inputTaken) {
    Running running;
    int endSignal = 0;
    return startProcess(program, dir, launch, outPath, errPath, &running) &&
           waitProcess(&running, status, &endSignal, inputTaken);
}

bool signalProcess(const Running &running, int signal) {
    return kill(static_cast<pid_t>(running.id), signal) == 0;
}

std::vector<Interruption> interruptions() {
    std::vector<Interruption> signals = {
        {SIGINT, "SIGINT"},
        {SIGTERM, "SIGTERM"},
        {SIGHUP, "SIGHUP"},
        {SIGQUIT, "SIGQUIT"},
        {SIGUSR1, "SIGUSR1"},
        {SIGUSR2, "SIGUSR2"},
        {SIGALRM, "SIGALRM"},
        {SIGVTALRM, "SIGVTALRM"},
        {SIGPROF, "SIGPROF"},
        {SIGXCPU, "SIGXCPU"},
#ifdef SIGPWR
        {SIGPWR, "SIGPWR"},
#endif
#ifdef SIGSTKFLT
        {SIGSTKFLT, "SIGSTKFLT"},
#endif
#if defined(__linux__) && defined(SIGPOLL)
        {SIGPOLL, "SIGPOLL"},
#endif
        // Sent by another program (kill -SEGV), not by a fault of its own.
        {SIGABRT, "SIGABRT"},
        {SIGSEGV, "SIGSEGV"},
        {SIGBUS, "SIGBUS"},
        {SIGFPE, "SIGFPE"},
        {SIGILL, "SIGILL"},
        {SIGTRAP, "SIGTRAP"},
        {SIGSYS, "SIGSYS"},
    };
#ifdef SIGRTMIN
    signals.push_back({SIGRTMIN, "SIGRTMIN"});
    signals.push_back({SIGRTMAX, "SIGRTMAX"});
#endif
    return signals;
}

bool runningAsRoot() {
    return geteuid() == 0;
}

bool makeFifo(const std::string &path) {
    return mkfifo(path.c_str(), 0644) == 0;
}

bool makeSymlink(const std::string &target, const std::string &path) {
    return symlink(target.c_str(), path.c_str()) == 0;
}

bool makeSocket(const std::string &path) {
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    bool made = bind(fd, reinterpret_cast<struct sockaddr *>(&address), sizeof address) == 0;
    return close(fd) == 0 && made;
}

bool makeNullDevice(const std::string &path) {
    struct stat null;
    return stat("/dev/null", &null) == 0 && mknod(path.c_str(), S_IFCHR | 0666, null.st_rdev) == 0;
}

bool getOwner(const std::string &path, long *uid, long *gid) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        return false;
    }
    *uid = static_cast<long>(st.st_uid);
    *gid = static_cast<long>(st.st_gid);
    return true;
}

bool setOwner(const std::string &path, long uid, long gid) {
    return lchown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0;
}

bool setAttributes(const std::string &, unsigned) {
    return false;
}

// Files here are shared whoever has them open.
bool holdFile(const std::string &, bool) {
    return false;
}

void releaseHeldFiles() {}

bool getAttributes(const std::string &, unsigned *) {
    return false;
}

std::filesystem::path fsPath(const std::string &path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

FILE *openFile(const std::string &path, const char *mode) {
    return fopen(path.c_str(), mode);
}

bool listTree(const std::string &dir, std::vector<std::string> *names) {
    std::error_code error;
    std::filesystem::path root = fsPath(dir);
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::u8string name = it->path().lexically_relative(root).generic_u8string();
        names->push_back(std::string(name.begin(), name.end()));
    }
    return !error;
}

bool removeTree(const std::string &dir) {
    // A folder that may not be written keeps what it holds.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Links are not followed: a link may point nowhere, or to itself.
        if (it->symlink_status(error).type() == std::filesystem::file_type::directory) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(dir, error);
    return !error;
}
