// The end-to-end harness on Windows. Names are UTF-8 here as in the
// program; every call that takes one is the wide one.
#include "harness.h"

#include <filesystem>
#include <windows.h>

// Runs the program under test and prepares and inspects its files through wide Win32 calls. Paths
// pass through fsPath, which makes them absolute and puts them in the "\\?\" form, so deep folders
// work; text is converted at the edges by widened and narrowed. runProcess starts one process,
// waits for it and hands back its exit code. Operations the harness does not offer on this
// platform return false or an empty list. Handles taken by holdFile stay open in heldFiles until
// releaseHeldFiles closes them.
const bool onWindows = true;

// The first call asks for the length, the second converts. With -1 the count takes in the closing
// NUL, so "ab" gives n = 3 and the result is cut to 2. A failed conversion gives an empty string,
// the same as empty input.
static std::wstring widened(const std::string &text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n <= 0 || MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], n) != n) {
        return L"";
    }
    wide.resize(static_cast<size_t>(n) - 1);
    return wide;
}

// The "\\?\" form turns off the system's own tidying of a path, so GetFullPathNameW must first
// resolve relative parts and forward slashes. The first call counts the closing NUL and the second
// does not: for C:\a they return 5 and 4, hence the test against n - 1. On failure the path comes
// back as given, only widened.
std::filesystem::path fsPath(const std::string &path) {
    std::wstring wide = widened(path);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    if (n == 0 || GetFullPathNameW(wide.c_str(), n, &full[0], nullptr) != n - 1) {
        return wide;
    }
    full.resize(n - 1);
    // A share such as \\host\dir becomes \\?\UNC\host\dir, without its own two leading
    // backslashes; a drive path just gets the prefix.
    if (full.compare(0, 2, L"\\\\") == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

FILE *openFile(const std::string &path, const char *mode) {
    return _wfopen(fsPath(path).c_str(), widened(mode).c_str());
}

// One argument of a command line, quoted by the rules the program's C
// runtime splits it by: backslashes are doubled only before a quote.
static std::wstring quoted(const std::string &arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : widened(arg)) {
        if (c == L'\\') {
            slashes++;
            continue;
        }
        // Before a quote the run is doubled and one more backslash escapes the quote, so one
        // backslash and a quote become three and a quote. Before another character the run goes
        // out unchanged.
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        out += c;
        slashes = 0;
    }
    out.append(2 * slashes, L'\\');
    return out + L"\"";
}

static HANDLE openInherited(const std::wstring &path, bool write) {
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool runProcess(const std::string &program, const std::string &dir, const Launch &launch,
                const std::string &outPath, const std::string &errPath, int *status,
                long long *inputTaken) {
    *inputTaken = -1;
    // Launch conditions not supported here are refused before any file is created, with inputTaken
    // at -1 and status untouched.
    if (launch.fileSizeLimit >= 0 || launch.inputThroughPipe || launch.openFilesLimit >= 0 ||
        launch.unprivileged || launch.outputClosed || launch.ignoredSignal > 0) {
        return false;
    }
    // The program inherits the environment, ORVMODEL_FAULT as launch says.
    if (!SetEnvironmentVariableW(L"ORVMODEL_FAULT",
                                 launch.fault.empty() ? nullptr : widened(launch.fault).c_str())) {
        // Removing a variable that is not set can fail too, so a failure counts only when a fault
        // was to be set.
        if (!launch.fault.empty()) {
            return false;
        }
    }
    HANDLE in =
        openInherited(launch.inPath.empty() ? L"NUL" : fsPath(launch.inPath).wstring(), false);
    HANDLE out = openInherited(fsPath(outPath).wstring(), true);
    HANDLE err = openInherited(fsPath(errPath).wstring(), true);
    bool ran = false;
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOW start;
        ZeroMemory(&start, sizeof start);
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = in;
        start.hStdOutput = out;
        start.hStdError = err;
        PROCESS_INFORMATION process;
        // The arguments go wide, as a Windows shell passes them.
        std::wstring commandLine = quoted(program);
        for (const std::string &a : launch.args) {
            commandLine += L" " + quoted(a);
        }
        // CreateProcessW may write into the command line, so it gets the string's own buffer.
        // Inheritance must be TRUE for the three handles to reach the child.
        if (CreateProcessW(widened(program).c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0,
                           nullptr, widened(dir).c_str(), &start, &process)) {
            DWORD code = 0;
            // The program has 120000 milliseconds, two minutes; after that it is ended and ran
            // stays false.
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

static std::vector<HANDLE> heldFiles;

bool holdFile(const std::string &path, bool sharingAll) {
    // With no sharing, another open of the file fails while the handle is held; with the three
    // flags others may read, write and delete it.
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(fsPath(path).c_str(), GENERIC_READ, sharingAll ? all : 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    heldFiles.push_back(file);
    return true;
}

void releaseHeldFiles() {
    for (HANDLE file : heldFiles) {
        CloseHandle(file);
    }
    heldFiles.clear();
}

bool setAttributes(const std::string &path, unsigned attributes) {
    return SetFileAttributesW(fsPath(path).c_str(), attributes) != 0;
}

bool getAttributes(const std::string &path, unsigned *attributes) {
    DWORD found = GetFileAttributesW(fsPath(path).c_str());
    *attributes = found;
    return found != INVALID_FILE_ATTRIBUTES;
}

// Removes what the folder holds, then the folder; names go in the "\\?\"
// form, which the standard library's removal does not take everywhere.
static bool removeAll(const std::wstring &dir) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    bool removed = search != INVALID_HANDLE_VALUE;
    for (bool more = removed; more; more = FindNextFileW(search, &found) != 0) {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        std::wstring path = dir + L"\\" + name;
        // Read-only, hidden and system files cannot be deleted as they are.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // The &= does not stop at a failure, so the remaining entries are still tried.
        removed &= (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                       ? removeAll(path)
                       : DeleteFileW(path.c_str()) != 0;
    }
    if (search != INVALID_HANDLE_VALUE) {
        // An open search keeps the folder in use, so it is closed before RemoveDirectoryW.
        FindClose(search);
    }
    return RemoveDirectoryW(dir.c_str()) != 0 && removed;
}

bool removeTree(const std::string &dir) {
    return removeAll(fsPath(dir).wstring());
}

static std::string narrowed(const std::wstring &wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n <= 0 ||
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], n, nullptr, nullptr) != n) {
        return "";
    }
    text.resize(static_cast<size_t>(n) - 1);
    return text;
}

// The entries of the folder dir and below, by the system's own search, which
// takes the "\\?\" form of a folder's path however deep it lies (the
// standard library's does not, in both widths), their names after prefix.
static bool listAll(const std::wstring &dir, const std::string &prefix,
                    std::vector<std::string> *names) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool listed = true;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        names->push_back(prefix + narrowed(name));
        // A folder that is a reparse point, such as a junction, is listed but not entered, so a
        // link back to a parent cannot make the walk endless.
        const DWORD folder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((found.dwFileAttributes & folder) == FILE_ATTRIBUTE_DIRECTORY) {
            listed &= listAll(dir + L"\\" + name, names->back() + "/", names);
        }
    } while (FindNextFileW(search, &found) != 0);
    // Read before FindClose, which could change the last error; anything but the plain end of the
    // listing makes the result false.
    listed &= GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return listed;
}

bool listTree(const std::string &dir, std::vector<std::string> *names) {
    std::wstring root = fsPath(dir).wstring();
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) {
        root.pop_back(); // a "\\?\" path takes no separator twice
    }
    return listAll(root, "", names);
}
