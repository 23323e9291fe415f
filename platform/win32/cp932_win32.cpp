// platform/win32/cp932_win32.cpp - the system's code page 932 converter through
// MultiByteToWideChar and WideCharToMultiByte, with code page 932 named explicitly: the ANSI code
// page of the machine need not be 932.
#include <windows.h>

#include <stdexcept>

#include "platform/cp932/system_converter.h"

namespace bermwise::platform {
namespace {

constexpr UINT kCodePage = 932;

}  // namespace

struct SystemCp932::State {};

SystemCp932::SystemCp932() {
    if (IsValidCodePage(kCodePage) == 0) {
        throw std::runtime_error("the system has no code page 932");
    }
}
SystemCp932::~SystemCp932() = default;

std::optional<char32_t> SystemCp932::Decode(const unsigned char* bytes, std::size_t size) {
    wchar_t out[4];
    // MB_ERR_INVALID_CHARS: a byte that is no character must be refused, not turned into the
    // default character, or it could not be given back.
    const int produced =
        MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                            static_cast<int>(size), out, 4);
    if (produced == 1) {
        if (out[0] >= 0xD800 && out[0] <= 0xDFFF) return std::nullopt;
        return static_cast<char32_t>(out[0]);
    }
    if (produced == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 &&
        out[1] <= 0xDFFF) {
        return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) +
               (static_cast<char32_t>(out[1]) - 0xDC00);
    }
    return std::nullopt;
}

std::uint16_t SystemCp932::Encode(char32_t codePoint) {
    wchar_t in[2];
    int length = 1;
    if (codePoint >= 0x10000) {
        in[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        in[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        length = 2;
    } else {
        in[0] = static_cast<wchar_t>(codePoint);
    }
    unsigned char out[8];
    BOOL substituted = FALSE;
    // WC_NO_BEST_FIT_CHARS: a character the code page does not hold is not "fitted" to a look-
    // alike (which would not read back as itself); it becomes the default character instead,
    // which substituted reports.
    const int produced =
        WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, in, length,
                            reinterpret_cast<char*>(out), sizeof out, nullptr, &substituted);
    if (substituted != FALSE) return 0;
    if (produced == 1) return out[0];
    if (produced == 2) return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    return 0;
}

}  // namespace bermwise::platform
