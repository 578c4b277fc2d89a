// The platform layer on Windows, through the Win32 API. Names are UTF-8
// inside the program; every call that takes a name is the wide one, and a
// long path goes to it in its "\\?\" form.
//
// The console is written with WriteConsoleW and read with ReadConsoleW;
// redirected, the streams are UTF-8, and a typed line that is not UTF-8 is
// read in the code page of its writer (a pipe's the console's input code
// page, a file's the ANSI one). A ':' past the drive names a stream inside
// a file, and is refused. The folder is listed by the system and its
// names matched by the program, as dir matches them. The temporary file is
// flushed before it takes the database file's name, and the rename is
// written through. The clock is read in 64 bits.
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// The wide entry of the C runtime (msvcrt), which splits the wide command
// line by the Windows rules; wildcards are left to the program.
struct WideStartInfo {
    int newMode;
};
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int expandWildcards,
                              WideStartInfo *startInfo);

// Seconds since 1970 of a time in 100 ns units since 1601.
static long long unixTime(FILETIME t) {
    unsigned long long ticks =
        (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

// In 64 bits on the 32-bit program too.
long long systemClock() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return unixTime(now);
}

// The longest name the wide calls get: the longest path the program
// handles, or the temporary file's name beside it, in UTF-16 (never more
// units than UTF-8 bytes).
const size_t wideCapacity = pathCapacity + 64;

// The longest full path Windows handles, in UTF-16 units: a relative path
// in a deep folder grows to it.
const size_t fullCapacity = 32768;

// A name as the wide calls take it.
struct WideName {
    wchar_t text[fullCapacity];
};

// UTF-8 to UTF-16; false when text is not UTF-8 or does not fit.
static bool widen(const char *text, wchar_t *wide, size_t size) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide,
                               static_cast<int>(size)) > 0;
}

// UTF-16 to UTF-8; false when it does not fit.
static bool narrow(const wchar_t *wide, char *text, size_t size) {
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, static_cast<int>(size), nullptr,
                               nullptr) > 0;
}

// The name of path for the wide calls. A path whose full form is too long
// for the system's own limit goes in the "\\?\" form of its full path
// ("\\?\UNC\" for a server's share), which has no limit of its own; any
// other path as it is written, so that it means what it means to Windows.
static bool wideName(const char *path, WideName *name) {
    wchar_t written[wideCapacity];
    if (!widen(path, written, wideCapacity)) {
        return false;
    }
    static_assert(fullCapacity > wideCapacity, "a name written fits as it is");
    wchar_t full[fullCapacity - 8];
    DWORD n = GetFullPathNameW(written, fullCapacity - 8, full, nullptr);
    // A folder's own limit is 12 characters below that of a file.
    if (n == 0 || n < MAX_PATH - 12 || wcsncmp(written, L"\\\\?\\", 4) == 0) {
        wcscpy(name->text, written);
        return true;
    }
    if (n >= fullCapacity - 8) {
        return false;
    }
    if (full[0] == L'\\' && full[1] == L'\\') {
        wcscpy(name->text, L"\\\\?\\UNC\\");
        wcscat(name->text, full + 2);
    } else {
        wcscpy(name->text, L"\\\\?\\");
        wcscat(name->text, full);
    }
    return true;
}

bool systemPathName(const char *path, char *name, size_t size) {
    static WideName wide;
    return wideName(path, &wide) && narrow(wide.text, name, size);
}

void takeArguments(int *argc, char ***argv) {
    int count = 0;
    wchar_t **wide = nullptr;
    wchar_t **env = nullptr;
    WideStartInfo start = {0};
    if (__wgetmainargs(&count, &wide, &env, 0, &start) < 0 || wide == nullptr) {
        return; // the arguments as the C runtime gave them
    }
    char **args = static_cast<char **>(calloc(static_cast<size_t>(count) + 1, sizeof *args));
    for (int i = 0; args != nullptr && i < count; i++) {
        int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        args[i] = size > 0 ? static_cast<char *>(malloc(static_cast<size_t>(size))) : nullptr;
        if (args[i] == nullptr || !narrow(wide[i], args[i], static_cast<size_t>(size))) {
            return;
        }
    }
    if (args != nullptr) {
        *argc = count;
        *argv = args;
    }
}

// Standard output and standard error that are the console go to it through
// a pipe: a thread of the program's own takes the UTF-8 text from there and
// writes it with WriteConsoleW, whatever the console's code page.
static HANDLE consoleOut = INVALID_HANDLE_VALUE;
static HANDLE relayIn = INVALID_HANDLE_VALUE;
static HANDLE relayThread = nullptr;
// The descriptor of a stream that goes through the relay; -1: none.
static int relayFd = -1;

// A NUL byte written to the relay is a mark, never shown (the program's own
// text holds none: a name is shown without control characters). The relay
// counts the marks it has passed once everything before them stands in the
// console, and sets markPassed at each.
static volatile LONG marksWritten = 0;
static volatile LONG marksPassed = 0;
static HANDLE markPassed = nullptr;

// The test build's console may be slow, as a busy one is (read before the
// relay starts).
static bool slowConsole = false;

// How many of the len bytes at text are whole UTF-8 sequences: a sequence
// cut by the end of a read waits for the rest.
static size_t wholeUtf8(const unsigned char *text, size_t len) {
    size_t start = len;
    while (start > 0 && len - start < 4 && (text[start - 1] & 0xC0) == 0x80) {
        start--;
    }
    if (start == 0) {
        return len;
    }
    unsigned char lead = text[start - 1];
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return len - (start - 1) < need ? start - 1 : len;
}

// Writes the UTF-8 text of the len bytes at text to the console, up to a
// sequence cut at its end unless all is to go; returns the bytes written.
static size_t writeConsoleText(const unsigned char *text, size_t len, bool all) {
    size_t whole = all ? len : wholeUtf8(text, len);
    wchar_t wide[4096 + 4];
    int count = whole == 0 ? 0
                           : MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char *>(text),
                                                 static_cast<int>(whole), wide, 4096 + 4);
    for (int done = 0; done < count;) {
        if (slowConsole) {
            Sleep(100);
        }
        DWORD written = 0;
        if (!WriteConsoleW(consoleOut, wide + done, static_cast<DWORD>(count - done), &written,
                           nullptr) ||
            written == 0) {
            break;
        }
        done += static_cast<int>(written);
    }
    return whole;
}

static DWORD WINAPI relayToConsole(void *) {
    unsigned char bytes[4096 + 4];
    size_t kept = 0;
    DWORD n = 0;
    while (ReadFile(relayIn, bytes + kept, 4096, &n, nullptr) && n > 0) {
        size_t len = kept + n;
        size_t start = 0;
        for (const void *mark; (mark = memchr(bytes + start, '\0', len - start)) != nullptr;) {
            size_t at = static_cast<size_t>(static_cast<const unsigned char *>(mark) - bytes);
            writeConsoleText(bytes + start, at - start, true);
            start = at + 1;
            InterlockedIncrement(&marksPassed);
            SetEvent(markPassed);
        }
        size_t whole = start + writeConsoleText(bytes + start, len - start, false);
        memmove(bytes, bytes + whole, len - whole);
        kept = len - whole;
    }
    return 0;
}

// Waits until what was written so far stands in the console: a mark goes
// after it, and the relay passes it once the rest is written (for two
// seconds at most, as a console held still by a selection would stop it).
static void drainConsole() {
    fflush(stdout);
    fflush(stderr);
    if (relayFd < 0) {
        return;
    }
    LONG mark = InterlockedIncrement(&marksWritten);
    if (_write(relayFd, "", 1) != 1) {
        return;
    }
    DWORD start = GetTickCount();
    while (marksPassed - mark < 0 && GetTickCount() - start < 2000) {
        WaitForSingleObject(markPassed, 100);
    }
}

// At the end: the last text reaches the console before the program ends.
static void endRelay() {
    fflush(stdout);
    fflush(stderr);
    _close(1);
    _close(2);
    WaitForSingleObject(relayThread, 5000);
}

static bool isConsole(HANDLE handle) {
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

static void startConsoleRelay() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    bool toOut = isConsole(out);
    bool toErr = isConsole(err);
    HANDLE writeEnd = INVALID_HANDLE_VALUE;
    // A handle of the relay's own: the streams' handles close as they move.
    HANDLE self = GetCurrentProcess();
    if ((!toOut && !toErr) || !DuplicateHandle(self, toOut ? out : err, self, &consoleOut, 0, FALSE,
                                               DUPLICATE_SAME_ACCESS)) {
        return;
    }
    slowConsole = faultAt(faultSlowConsole);
    markPassed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (markPassed == nullptr || !CreatePipe(&relayIn, &writeEnd, nullptr, 0)) {
        CloseHandle(consoleOut);
        return;
    }
    // Text mode, as a console stream has: a line ends in CR LF there.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_TEXT | _O_WRONLY);
    relayThread = fd >= 0 ? CreateThread(nullptr, 0, relayToConsole, nullptr, 0, nullptr) : nullptr;
    if (relayThread == nullptr) {
        // Nothing of it is in use: the streams stay as they were.
        fd >= 0 ? _close(fd) : CloseHandle(writeEnd);
        CloseHandle(relayIn);
        return;
    }
    // A stream that cannot be moved stays as it was; the relay ends once
    // no stream writes to it.
    if (toErr && _dup2(fd, 2) == 0) {
        relayFd = 2;
    }
    if (toOut && _dup2(fd, 1) == 0) {
        relayFd = 1;
    }
    _close(fd);
    // Each piece goes out as it is written, in the order of the two streams.
    (void)setvbuf(stdout, nullptr, _IONBF, 0);
    atexit(endRelay);
}

// The temporary file being written, for the handler of Ctrl-C, Ctrl-Break
// and a closed console window.
static WideName tempFile;
static volatile LONG tempFileNoted = 0;

static void noteTempFile(const char *name) {
    InterlockedExchange(&tempFileNoted, 0);
    if (name != nullptr && wideName(name, &tempFile)) {
        InterlockedExchange(&tempFileNoted, 1);
    }
}

// Replacing the database file and the handler take turns: the handler
// either removes the temporary file before it takes its new name, or finds
// it in place and waits until the run has said what it wrote (while
// interruptionsLet is reset).
static CRITICAL_SECTION replacing;
static HANDLE interruptionsLet = nullptr;
static volatile LONG interruptionWaiting = 0;

// The temporary file goes (it was opened to allow that, and is gone once
// its handle closes); then the system ends the program as without it.
static BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    InterlockedExchange(&interruptionWaiting, 1);
    if (interruptionsLet != nullptr) {
        EnterCriticalSection(&replacing);
    }
    if (InterlockedExchange(&tempFileNoted, 0) != 0) {
        DeleteFileW(tempFile.text);
    }
    if (interruptionsLet != nullptr) {
        LeaveCriticalSection(&replacing);
        WaitForSingleObject(interruptionsLet, INFINITE);
    }
    return FALSE;
}

void releaseInterruptions() {
    if (interruptionsLet == nullptr || WaitForSingleObject(interruptionsLet, 0) == WAIT_OBJECT_0) {
        return;
    }
    // What the run said stands in the console before a handler that waits
    // lets the system end the program.
    drainConsole();
    SetEvent(interruptionsLet);
    // The handler waited: the system ends the program the moment it returns.
    for (int i = 0; i < 100 && interruptionWaiting != 0; i++) {
        Sleep(100);
    }
}

void prepareProcess() {
    // Standard input in binary mode, as on every other system: the
    // program's reader drops CRs and stops at a Ctrl-Z itself, and UTF-16
    // holds bytes that text mode would take for them (U+041A is 1A 04).
    if (_fileno(stdin) >= 0) { // none for a program started without one
        (void)_setmode(_fileno(stdin), _O_BINARY);
    }
    InitializeCriticalSection(&replacing);
    interruptionsLet = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    startConsoleRelay();
}

#ifdef ORVMODEL_FAULTS
// Ctrl-C as the system delivers it: the handler on a thread of its own, then
// the end of the program.
static DWORD WINAPI interruptAsCtrlC(void *) {
    onConsoleEvent(CTRL_C_EVENT);
    ExitProcess(STATUS_CONTROL_C_EXIT);
    return 0;
}

void interruptAt(FaultPoint point) {
    if (!faultAt(point)) {
        return;
    }
    HANDLE thread = CreateThread(nullptr, 0, interruptAsCtrlC, nullptr, 0, nullptr);
    if (thread == nullptr) {
        return;
    }
    // Where nothing is held the program ends with the thread; else it goes
    // on once the handler waits.
    if (point == faultInterruptWriting) {
        WaitForSingleObject(thread, INFINITE);
    }
    while (interruptionWaiting == 0) {
        Sleep(1);
    }
    CloseHandle(thread);
}
#endif

// A stream that holds the len bytes at line and then ends, for the reader
// of the typed line; nullptr when it cannot be made.
static FILE *streamOfLine(const char *line, size_t len) {
    HANDLE readEnd;
    HANDLE writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, static_cast<DWORD>(len + 1))) {
        return nullptr;
    }
    DWORD written = 0;
    bool whole =
        len == 0 ||
        (WriteFile(writeEnd, line, static_cast<DWORD>(len), &written, nullptr) && written == len);
    CloseHandle(writeEnd);
    int fd =
        whole ? _open_osfhandle(reinterpret_cast<intptr_t>(readEnd), _O_RDONLY | _O_BINARY) : -1;
    FILE *stream = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        fd >= 0 ? _close(fd) : CloseHandle(readEnd);
    }
    return stream;
}

// One line from the console, whole: it reaches the reader as UTF-8, and
// what is typed after it stays in the console.
static FILE *consoleLine(HANDLE in) {
    drainConsole();
    // A UTF-16 unit is at most 3 bytes of UTF-8.
    const DWORD units = 1024;
    static char line[pathCapacity * 3];
    size_t len = 0;
    wchar_t wide[units];
    DWORD n = 0;
    while (len + 3 * units <= sizeof line && ReadConsoleW(in, wide, units, &n, nullptr) && n > 0) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), line + len,
                                        static_cast<int>(sizeof line - len), nullptr, nullptr);
        if (bytes <= 0) {
            break;
        }
        len += static_cast<size_t>(bytes);
        if (line[len - 1] == '\n') {
            break;
        }
    }
    return streamOfLine(line, len);
}

// The code page redirected input is in where it is not UTF-8, as its writer
// wrote it: cmd's echo and type write to a pipe in the console's input code
// page (the OEM code page where there is no console), and Notepad saves a
// file as "ANSI" in the ANSI code page.
static UINT codePageOfInput(HANDLE in) {
    if (GetFileType(in) == FILE_TYPE_PIPE) {
        UINT console = GetConsoleCP();
        return console != 0 ? console : GetOEMCP();
    }
    return GetACP();
}

// One line of redirected input into line (room for chars characters, two
// bytes each), taken as the reader would take it, nothing past its line
// end: bytes up to an LF, or after a UTF-16 mark two at a time up to the
// LF's unit. The rest of a line too long for chars characters goes too, up
// to its line end, but no more than a megabyte of it. Returns the bytes
// kept; *utf16 tells whether it is UTF-16.
static size_t takeRedirectedLine(char *line, size_t chars, bool *utf16) {
    size_t len = 0;
    int c = 0;
    while (len < 2 && c != '\n' && (c = getc(stdin)) != EOF) {
        line[len++] = static_cast<char>(c);
    }
    bool big = len == 2 && memcmp(line, "\xFE\xFF", 2) == 0;
    *utf16 = big || (len == 2 && memcmp(line, "\xFF\xFE", 2) == 0);
    const size_t unit = *utf16 ? 2 : 1;
    const size_t size = chars * unit;
    bool ended = !*utf16 && c == '\n';
    for (size_t taken = len; !ended && c != EOF && taken < size + 1024 * 1024; taken += unit) {
        char u[2] = {0, 0};
        size_t got = 0;
        while (got < unit && (c = getc(stdin)) != EOF) {
            u[got++] = static_cast<char>(c);
        }
        ended = unit == 1 ? u[0] == '\n'
                : big     ? u[0] == 0 && u[1] == '\n'
                          : u[0] == '\n' && u[1] == 0;
        if (len + got <= size) {
            memcpy(line + len, u, got);
            len += got;
        }
    }
    return len;
}

// One line of redirected input: UTF-8 text as it is (a mark before it
// included), and so is UTF-16 with its mark, which the reader reads as on
// every system; any other from the code page of its writer.
static FILE *redirectedLine(HANDLE in) {
    // One character more than the reader takes, so that a line too long is
    // one there too; two bytes a character in UTF-16.
    static char line[2 * (pathCapacity + 3)];
    bool utf16 = false;
    size_t len = takeRedirectedLine(line, pathCapacity + 3, &utf16);
    if (len == 0 && ferror(stdin)) {
        return nullptr; // the reader is given standard input, and finds its error
    }
    int count = static_cast<int>(len);
    if (len == 0 || utf16 ||
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line, count, nullptr, 0) > 0) {
        return streamOfLine(line, len);
    }
    static wchar_t wide[sizeof line];
    static char text[3 * sizeof line];
    int units = MultiByteToWideChar(codePageOfInput(in), 0, line, count, wide, count);
    int bytes = units > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, units, text,
                                                static_cast<int>(sizeof text), nullptr, nullptr)
                          : 0;
    return bytes > 0 ? streamOfLine(text, static_cast<size_t>(bytes)) : streamOfLine(line, len);
}

FILE *typedInput() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || in == nullptr) {
        return stdin;
    }
    FILE *line = isConsole(in) ? consoleLine(in) : redirectedLine(in);
    return line != nullptr ? line : stdin;
}

void holdConsoleWindow() {
    DWORD processes[2];
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!consoleWindowIsOwn(GetConsoleProcessList(processes, 2), isConsole(in))) {
        return;
    }
    printf("Press Enter to close this window.");
    fflush(stdout);
    drainConsole();
    // What was typed before the question is not its answer.
    FlushConsoleInputBuffer(in);
    wchar_t c[256];
    DWORD n = 0;
    while (ReadConsoleW(in, c, 256, &n, nullptr) && n > 0 && c[n - 1] != L'\n') {
    }
}

// The volume and file index of an open file: its identity, whatever the
// letter case or the short name it was opened by.
static bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION *info) {
    return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info) != 0;
}

// The identity of the file at path; false when it cannot be told.
static bool identifyPath(const char *path, BY_HANDLE_FILE_INFORMATION *info) {
    WideName name;
    if (!wideName(path, &name)) {
        return false;
    }
    HANDLE file = CreateFileW(name.text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    bool known = identify(file, info);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return known;
}

static bool sameIdentity(const BY_HANDLE_FILE_INFORMATION *a, const BY_HANDLE_FILE_INFORMATION *b) {
    return a->dwVolumeSerialNumber == b->dwVolumeSerialNumber &&
           a->nFileIndexHigh == b->nFileIndexHigh && a->nFileIndexLow == b->nFileIndexLow;
}

bool isSameFile(FILE *stream, const char *path) {
    BY_HANDLE_FILE_INFORMATION open;
    BY_HANDLE_FILE_INFORMATION named;
    return identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &open) &&
           identifyPath(path, &named) && sameIdentity(&open, &named);
}

bool fileIdentity(const char *path, FileId *id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!identifyPath(path, &info)) {
        return false;
    }
    id->device = info.dwVolumeSerialNumber;
    id->file = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// True when the entry found is one the search delivers: a plain file, not
// a folder, hidden or a system file, whose long name matches the pattern as
// dir matches it (the system's own match would also take the short name, so
// that "*.cof" finds "x.coffee", and its '?' differs between versions).
static bool deliverable(const FindHandle *search, const WIN32_FIND_DATAW *found, FindData *entry) {
    const DWORD special = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    return (found->dwFileAttributes & special) == 0 &&
           narrow(found->cFileName, entry->name, sizeof entry->name) &&
           matchesWindowsPattern(search->pattern, entry->name);
}

// Moves on from the entry in found to the first deliverable one.
static int deliverFrom(FindHandle *search, WIN32_FIND_DATAW *found, FindData *entry) {
    HANDLE handle = static_cast<HANDLE>(search->handle);
    while (!deliverable(search, found, entry)) {
        if (!FindNextFileW(handle, found)) {
            return -1;
        }
    }
    return 0;
}

int findFirst(const char *pattern, FindHandle *search, FindData *entry) {
    // The system lists the whole folder; deliverable chooses.
    const char *namePart = baseName(pattern);
    size_t folderLen = static_cast<size_t>(namePart - pattern);
    char everything[pathCapacity + 2];
    WideName name;
    if (strlen(namePart) >= sizeof search->pattern || folderLen + 2 > sizeof everything) {
        return -1;
    }
    memcpy(everything, pattern, folderLen);
    strcpy(everything + folderLen, "*");
    if (!wideName(everything, &name)) {
        return -1;
    }
    strcpy(search->pattern, namePart);

    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileW(name.text, &found);
    if (handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    search->handle = handle;
    if (deliverFrom(search, &found, entry) != 0) {
        findClose(search);
        return -1;
    }
    return 0;
}

int findNext(FindHandle *search, FindData *entry) {
    WIN32_FIND_DATAW found;
    if (!FindNextFileW(static_cast<HANDLE>(search->handle), &found)) {
        return -1;
    }
    return deliverFrom(search, &found, entry);
}

void findClose(FindHandle *search) {
    if (search->handle != nullptr) {
        FindClose(static_cast<HANDLE>(search->handle));
        search->handle = nullptr;
    }
}

bool expandArgument(const char *arg, ArgumentFiles *files) {
    files->paths = nullptr;
    files->next = arg;
    files->left = 1;
    const char *base = baseName(arg);
    if (strpbrk(base, "*?") == nullptr) {
        return true;
    }
    // The matches are taken before any is converted: the database files
    // written meanwhile are not among them.
    files->left = 0;
    size_t folderLen = static_cast<size_t>(base - arg);
    size_t used = 0;
    FindHandle search;
    FindData entry;
    bool opened = findFirst(arg, &search, &entry) == 0;
    bool whole = true;
    for (int found = opened ? 0 : -1; found == 0 && whole; found = findNext(&search, &entry)) {
        size_t len = folderLen + strlen(entry.name) + 1;
        char *grown = static_cast<char *>(realloc(files->paths, used + len));
        whole = grown != nullptr;
        if (whole) {
            files->paths = grown;
            memcpy(files->paths + used, arg, folderLen);
            strcpy(files->paths + used + folderLen, entry.name);
            used += len;
            files->left++;
        }
    }
    if (opened) {
        findClose(&search);
    }
    if (!whole) {
        // Out of memory: not a part of the matches, but none of them.
        free(files->paths);
        files->paths = nullptr;
        files->left = 0;
    }
    files->next = files->paths;
    return files->left > 0;
}

const char *baseName(const char *path) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\' || *p == ':') {
            name = p + 1;
        }
    }
    return name;
}

// A drive's ':' stands after its letter, at the start or after the "\\?\"
// (or "\\.\") that takes a path as it is; a server's share ("\\server",
// "\\?\UNC\server") has none. Every other ':' names a stream.
bool namesFileStream(const char *path) {
    const char *p = path;
    if ((p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/') &&
        (p[2] == '?' || p[2] == '.') && (p[3] == '\\' || p[3] == '/')) {
        p += 4;
    }
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
        p += 2;
    }
    return strchr(p, ':') != nullptr;
}

bool isSystemHelpOption(const char *arg) {
    return strcmp(arg, "/?") == 0;
}

bool quotedPath(const char *line, char *path, size_t size) {
    size_t first = strspn(line, " ");
    size_t last = strlen(line);
    while (last > first && line[last - 1] == ' ') {
        last--;
    }
    if (last - first < 2 || line[first] != '"' || line[last - 1] != '"') {
        return false;
    }
    snprintf(path, size, "%.*s", static_cast<int>(last - first - 2), line + first + 1);
    return true;
}

bool absolutePath(const char *path, char *fullPath, size_t size) {
    char drive = static_cast<char>(path[0] | 0x20);
    bool absolute =
        (drive >= 'a' && drive <= 'z' && path[1] == ':') || path[0] == '\\' || path[0] == '/';
    if (absolute) {
        snprintf(fullPath, size, "%s", path);
    }
    return absolute;
}

QuotesFault typedQuotesFault(const char *line) {
    const char *first = line + strspn(line, " ");
    size_t last = strlen(first);
    while (last > 0 && first[last - 1] == ' ') {
        last--;
    }
    if (first[0] == '"' && (last < 2 || first[last - 1] != '"')) {
        return quoteUnclosed;
    }
    return first[0] == '\'' && strchr(first, ':') != nullptr ? quoteSingle : quotesSound;
}

// The names Windows keeps for its devices in every folder, with or without
// an extension: reading one would wait on a port or the console.
static bool isDeviceName(const char *path) {
    const char *base = baseName(path);
    size_t len = strcspn(base, ".");
    while (len > 0 && base[len - 1] == ' ') {
        len--;
    }
    char stem[8];
    if (len < 3 || len > 7) {
        return false;
    }
    for (size_t i = 0; i < len; i++) {
        char c = base[i];
        stem[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    stem[len] = '\0';
    const char *devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const char *device : devices) {
        if (strcmp(stem, device) == 0) {
            return true;
        }
    }
    return len == 4 && (strncmp(stem, "com", 3) == 0 || strncmp(stem, "lpt", 3) == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// The failure of the system's error code, of an open (creating false) or
// of making a file in a folder (creating true).
static void noteError(DWORD error, bool creating) {
    FileFailure failure = failOther;
    switch (error) {
    case ERROR_ACCESS_DENIED:
        failure = creating ? failFolderDenied : failDenied;
        break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        failure = creating ? failHeld : failInUse;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        failure = failDiskFull;
        break;
    case ERROR_WRITE_PROTECT:
        failure = failReadOnlyDisk;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        failure = failTooLong;
        break;
    }
    noteFailure(failure, static_cast<long>(error));
}

// Why the last openForReading found no file: the system's error code.
static DWORD openError = 0;

// The system finds a name without regard to letter case itself. Only a
// file on a disk is a model file: a device is not opened at all, and what
// else opens (a pipe, the console) is refused.
FILE *openForReading(const char *path) {
    WideName name;
    openError = ERROR_FILE_NOT_FOUND;
    if (isDeviceName(path) || !wideName(path, &name)) {
        return nullptr;
    }
    HANDLE handle = CreateFileW(name.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        openError = GetLastError();
        // A folder is no model file; it is not found as one.
        DWORD attributes = GetFileAttributesW(name.text);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            openError = ERROR_FILE_NOT_FOUND;
        }
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    FILE *file = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        fd >= 0 ? _close(fd) : CloseHandle(handle);
    }
    return file;
}

FILE *openModelFile(const char *path, OpenStatus *status, char *matches, size_t) {
    matches[0] = '\0';
    FILE *file = openForReading(path);
    // What is not there, by any of the names the system tells.
    bool missing = openError == ERROR_FILE_NOT_FOUND || openError == ERROR_PATH_NOT_FOUND ||
                   openError == ERROR_INVALID_NAME || openError == ERROR_INVALID_DRIVE ||
                   openError == ERROR_BAD_NETPATH || openError == ERROR_BAD_NET_NAME ||
                   openError == ERROR_DIRECTORY;
    if (file == nullptr && !missing) {
        noteError(openError, false);
    }
    *status = file != nullptr ? openDone : missing ? openMissing : openRefused;
    return file;
}

bool modelFileIdentity(const char *path, FileId *id) {
    return !isDeviceName(path) && fileIdentity(path, id);
}

bool longBaseName(const char *path, char *name, size_t size) {
    const char *base = baseName(path);
    WideName wide;
    WideName full;
    DWORD n = wideName(path, &wide) ? GetLongPathNameW(wide.text, full.text, fullCapacity) : 0;
    char found[sizeof(FindData::name)];
    if (n > 0 && n < fullCapacity) {
        const wchar_t *last = full.text;
        for (const wchar_t *p = full.text; *p != L'\0'; p++) {
            last = *p == L'\\' || *p == L'/' || *p == L':' ? p + 1 : last;
        }
        // A name that differs from the one written in letter case alone
        // stays as written.
        if (narrow(last, found, sizeof found) && !equalWithoutCase(found, base)) {
            base = found;
        }
    }
    int m = snprintf(name, size, "%s", base);
    return m >= 0 && static_cast<size_t>(m) < size;
}

// Devices are not told apart from files here yet.
bool isSpecialFile(const char *) {
    return false;
}

// Links are rare here, and the system replaces a link itself.
bool resolveLinks(const char *path, char *target, size_t size) {
    if (strlen(path) >= size) {
        noteFailure(failTooLong);
        return false;
    }
    strcpy(target, path);
    return true;
}

// The file may be deleted while it is open, so that an interrupted run can
// remove it.
FILE *createNewFile(const char *name, bool *taken) {
    *taken = false;
    WideName wide;
    if (!wideName(name, &wide)) {
        noteFailure(failTooLong);
        return nullptr;
    }
    HANDLE handle = CreateFileW(wide.text, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        noteError(error, true);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    FILE *file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        fd >= 0 ? _close(fd) : CloseHandle(handle);
        DeleteFileW(wide.text);
    }
    if (file != nullptr) {
        noteTempFile(name);
    }
    return file;
}

// A new file takes the permissions of its folder here; its attributes come
// from the file it replaces in replaceFile.
bool copyPermissions(const char *, FILE *) {
    return !faultAt(faultCopyPermissions);
}

void startWriteback(FILE *) {}

// The same as FlushFileBuffers on the file's handle.
bool syncFile(FILE *stream) {
    interruptAt(faultInterruptWriting);
    return fflush(stream) == 0 && !faultAt(faultSyncFile) && _commit(_fileno(stream)) == 0;
}

// Why a file could not be replaced. The system only says that access was
// denied, but the folder took the temporary file just now, so it may be
// written: where the file may be opened for deletion, another program holds
// it open, letting it be deleted (a backup or a sync tool, an editor, another
// run writing it) or not (an install tool reading it), and it is in use.
// Only a file that may not be deleted at all is the folder's refusal.
static void noteReplaceError(DWORD error, const WideName *path) {
    if (error == ERROR_ACCESS_DENIED) {
        HANDLE file =
            CreateFileW(path->text, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            error = ERROR_SHARING_VIOLATION;
        } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
            error = ERROR_SHARING_VIOLATION;
        }
    }
    noteError(error, true);
}

bool closeFile(FILE *stream) {
    return fclose(stream) == 0 && !faultAt(faultCloseFile);
}

// A read-only file is not replaced, as on POSIX. A hidden or a system file
// stays one, as a file replaced on POSIX keeps its mode.
bool replaceFile(const char *tempName, const char *path) {
    WideName from;
    WideName to;
    if (!wideName(tempName, &from) || !wideName(path, &to)) {
        noteFailure(failTooLong);
        return false;
    }
    DWORD attributes = GetFileAttributesW(to.text);
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        noteFailure((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? failIsFolder : failReadOnly);
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kept) != 0 &&
        SetFileAttributesW(from.text, (attributes & kept) | FILE_ATTRIBUTE_ARCHIVE) == 0) {
        noteError(GetLastError(), true);
        return false;
    }
    // The move is on the disk before the call returns; syncFile put the
    // file's bytes there before.
    if (interruptionsLet != nullptr) {
        EnterCriticalSection(&replacing);
    }
    bool moved =
        MoveFileExW(from.text, to.text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    DWORD error = moved ? ERROR_SUCCESS : GetLastError();
    if (moved) {
        noteTempFile(nullptr);
        if (interruptionsLet != nullptr) {
            ResetEvent(interruptionsLet);
        }
    }
    if (interruptionsLet != nullptr) {
        LeaveCriticalSection(&replacing);
    }
    if (!moved) {
        noteReplaceError(error, &to);
        return false;
    }
    interruptAt(faultInterruptReplaced);
    return true;
}

// Nothing here flushes a folder: the move was written through.
bool openFolder(const char *, FolderHandle *folder) {
    folder->handle = -1;
    return true;
}

bool syncFolder(FolderHandle *) {
    return !faultAt(faultSyncFolder);
}

void closeFolder(FolderHandle *) {}

bool removeTempFile(const char *tempName) {
    noteTempFile(nullptr);
    WideName name;
    return wideName(tempName, &name) && DeleteFileW(name.text) != 0;
}
