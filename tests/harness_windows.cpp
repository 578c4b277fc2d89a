// The end-to-end harness on Windows.
#include "harness.h"

#include <filesystem>
#include <windows.h>

const bool onWindows = true;

static HANDLE openInherited(const std::string &path, bool write) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool runProcess(const std::string &program, const std::string &dir, const Launch &launch,
                const std::string &outPath, const std::string &errPath, int *status,
                long long *inputTaken) {
    *inputTaken = -1;
    if (launch.fileSizeLimit >= 0 || launch.inputThroughPipe || launch.openFilesLimit >= 0 ||
        launch.unprivileged || launch.outputClosed) {
        return false;
    }
    HANDLE in = openInherited(launch.inPath.empty() ? "NUL" : launch.inPath, false);
    HANDLE out = openInherited(outPath, true);
    HANDLE err = openInherited(errPath, true);
    bool ran = false;
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOA start;
        ZeroMemory(&start, sizeof start);
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = in;
        start.hStdOutput = out;
        start.hStdError = err;
        PROCESS_INFORMATION process;
        std::string commandLine = "\"" + program + "\"";
        for (const std::string &a : launch.args) {
            commandLine += " \"" + a + "\"";
        }
        if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                           dir.c_str(), &start, &process)) {
            DWORD code = 0;
            if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(process.hProcess, &code)) {
                *status = static_cast<int>(code);
                ran = true;
                // The handle shares the program's file position.
                LARGE_INTEGER zero = {};
                LARGE_INTEGER at;
                if (!launch.inPath.empty() && SetFilePointerEx(in, zero, &at, FILE_CURRENT)) {
                    *inputTaken = at.QuadPart;
                }
            } else {
                TerminateProcess(process.hProcess, 255);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
    return ran;
}

bool startProcess(const std::string &, const std::string &, const Launch &, const std::string &,
                  const std::string &, Running *) {
    return false;
}

bool waitProcess(Running *, int *, int *, long long *) {
    return false;
}

bool signalProcess(const Running &, int) {
    return false;
}

std::vector<Interruption> interruptions() {
    return {};
}

bool runningAsRoot() {
    return false;
}

bool makeFifo(const std::string &) {
    return false;
}

bool makeSymlink(const std::string &, const std::string &) {
    return false;
}

bool makeSocket(const std::string &) {
    return false;
}

bool makeNullDevice(const std::string &) {
    return false;
}

bool getOwner(const std::string &, long *, long *) {
    return false;
}

bool setOwner(const std::string &, long, long) {
    return false;
}

bool setAttributes(const std::string &path, unsigned attributes) {
    return SetFileAttributesA(path.c_str(), attributes) != 0;
}

bool removeTree(const std::string &dir) {
    // Read-only, hidden and system files cannot be deleted as they are.
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir, error)) {
        SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(dir, error);
    return !error;
}
