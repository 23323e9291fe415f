// platform/cp932/system_converter.h - the system's own code page 932 converter, asked one
// character at a time while the tables of cp932.h are built (private to the platform backends:
// iconv on POSIX, MultiByteToWideChar and WideCharToMultiByte on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace bermwise::platform {

class SystemCp932 {
public:
    /// Throws std::runtime_error when the system has no code page 932.
    SystemCp932();
    ~SystemCp932();
    SystemCp932(const SystemCp932&) = delete;
    SystemCp932& operator=(const SystemCp932&) = delete;

    /// The one code point that these bytes decode to; nullopt when the converter refuses them
    /// or gives more or less than one character.
    std::optional<char32_t> Decode(const unsigned char* bytes, std::size_t size);
    /// The converter's bytes for one code point: 0 when it cannot hold it (or only by a
    /// substitute), a value below 0x100 for one byte, lead << 8 | trail for two.
    std::uint16_t Encode(char32_t codePoint);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace bermwise::platform
