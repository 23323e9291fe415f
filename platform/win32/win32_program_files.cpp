// platform/win32/win32_program_files.cpp - a program file through a temporary and a move.
#include "platform/win32/file_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {

bool Win32ProgramFiles::WriteProgram(const std::string& path,
                                     std::span<const unsigned char> bytes) {
    if (bytes.empty() || path.empty()) return false;
    return ReplaceWhole(WidePath(path), bytes.data(), bytes.size());
}

bool Win32ProgramFiles::InUse(const std::string& path) {
    if (path.empty()) return false;
    // A running program keeps its own file open without write sharing: asking to write it
    // meets a sharing violation, where a free file opens and a missing one is not found.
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

}  // namespace bermwise::platform::win32
