// platform/win32/win32_system.cpp - files by name, the running process, the clock, message
// boxes on standard error, and the exit of a crashed process.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

/// Characters the host's file system cannot hold in a name; wildcards are not matched as
/// patterns, so a name with one never names a file.
bool HoldsForbiddenCharacter(const std::string& path) {
    return path.find_first_of("\"*?") != std::string::npos;
}

/// The host's own file listing shows plain files only: no folders, and neither hidden nor
/// system files.
bool IsListedFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_DEVICE)) == 0;
}

LONG WINAPI ExitWithFixedCode(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception != nullptr && exception->ExceptionRecord != nullptr
                           ? exception->ExceptionRecord->ExceptionCode
                           : 0;
    std::fprintf(stderr, "internal error: the program crashed (exception 0x%08lX)\n",
                 static_cast<unsigned long>(code));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

bool Win32FileSystem::FileExists(const std::string& path) {
    if (path.empty() || HoldsForbiddenCharacter(path)) return false;
    return IsListedFile(WidePath(path));
}

bool Win32FileSystem::SyncFile(const std::string& path) {
    if (path.empty() || HoldsForbiddenCharacter(path)) return false;
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // FlushFileBuffers needs write access; sharing everything, as a reader would.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return flushed;
}

bool Win32FileSystem::MakeFolder(const std::string& path) {
    if (path.empty() || HoldsForbiddenCharacter(path)) return false;
    const auto isFolder = [](const std::wstring& folder) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    // Where the folders start: after "C:\", or after "\\server\share\".
    std::size_t from = 0;
    if (path.size() >= 2 && path[1] == ':') {
        from = 2;
    } else if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        int parts = 0;
        for (from = 2; from < path.size() && parts < 2; ++from) {
            if (separator(path[from])) ++parts;
        }
    }
    for (std::size_t i = from; i <= path.size(); ++i) {
        if (i < path.size() && !separator(path[i])) continue;
        if (i == 0 || separator(path[i - 1])) continue;  // the root, or "\\" inside a path
        const std::wstring folder = WidePath(path.substr(0, i));
        if (!isFolder(folder) && CreateDirectoryW(folder.c_str(), nullptr) == 0 &&
            !isFolder(folder)) {
            return false;
        }
    }
    return isFolder(WidePath(path));
}

bool Win32FileSystem::RemoveFile(const std::string& path) {
    if (path.empty() || HoldsForbiddenCharacter(path)) return false;
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    return DeleteFileW(wide.c_str()) != 0;
}

bool Win32FileSystem::InUse(const std::string& path) {
    if (path.empty()) return false;
    // A running program keeps its own file open without write sharing, and so do many other
    // programs with the files they show: asking to write it meets a sharing violation, where a
    // free file opens and a missing one is not found.
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::wstring ArgumentsOf(std::wstring_view commandLine) {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && commandLine[i] != L' ' && commandLine[i] != L'\t') ++i;
    }
    while (i < commandLine.size() && (commandLine[i] == L' ' || commandLine[i] == L'\t')) ++i;
    return std::wstring(commandLine.substr(i));
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(argv[i] != nullptr ? Narrow(argv[i]) : "");
    return arguments;
}

std::string Win32Process::CommandLine() {
    const wchar_t* line = GetCommandLineW();
    return line == nullptr ? std::string() : Narrow(ArgumentsOf(line));
}

std::string Win32Process::ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // the name was cut off: try a larger buffer
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return Narrow(std::wstring_view(path).substr(0, slash));
}

std::string Win32Clock::NowGeneralDate() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", local.wYear, local.wMonth,
                      local.wDay, local.wHour, local.wMinute, local.wSecond);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

void ExitOnCrash() noexcept {
    // No "program has stopped working" box either: a crash of a batch run must not wait for a
    // user who is not there.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(ExitWithFixedCode);
    // An exception that leaves a thread ends in std::terminate, which would abort with a code
    // of the runtime's choosing.
    std::set_terminate([] {
        std::fputs("internal error: an exception was not handled\n", stderr);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    });
}

}  // namespace bermwise::platform::win32
