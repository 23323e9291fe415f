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

}  // namespace bermwise::platform::win32
