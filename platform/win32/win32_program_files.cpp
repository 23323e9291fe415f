// platform/win32/win32_program_files.cpp - a program file through a temporary and a move.
#include "platform/win32/file_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_text.h"

namespace bermwise::platform::win32 {

bool Win32ProgramFiles::WriteProgram(const std::string& path,
                                     std::span<const unsigned char> bytes) {
    if (bytes.empty() || path.empty()) return false;
    const std::wstring target = WidePath(path);
    std::optional<Temporary> temporary = Temporary::Beside(target);
    // Every byte must arrive, or the whole placement fails and the temporary goes.
    return temporary && temporary->Write(bytes.data(), bytes.size()) &&
           temporary->ReplaceTarget(target);
}

}  // namespace bermwise::platform::win32
