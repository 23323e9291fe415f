// platform/posix/cp932_iconv.cpp - the system's code page 932 converter through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/cp932/system_converter.h"

namespace bermwise::platform {
namespace {

/// One conversion direction of iconv.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open reports failure as -1 cast to iconv_t, not as null. Throwing here skips the
        // destructor, so iconv_close never gets that value.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("the system cannot convert ") + from + " to " +
                                     to + ": " + std::strerror(errno));
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    /// Converts the whole input; false when the converter refuses any of it. out holds what
    /// was produced.
    bool Convert(const void* input, std::size_t size, unsigned char* out, std::size_t capacity,
                 std::size_t& produced) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state every time
        char* in = static_cast<char*>(const_cast<void*>(input));
        std::size_t inLeft = size;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = capacity;
        const std::size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        // iconv lowers outLeft as it writes, so the difference is the byte count; it is set before
        // the refusal check and so is valid on failure too.
        produced = capacity - outLeft;
        if (result == static_cast<std::size_t>(-1) || inLeft != 0) return false;
        // Flush any pending state so that a trailing partial character counts as refused.
        return iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    }

private:
    iconv_t cd_;
};

}  // namespace

struct SystemCp932::State {
    // The explicit LE fixes the byte order that Decode and Encode assemble by hand, and keeps a
    // byte order mark out of the output.
    Converter decoder{"UTF-32LE", "CP932"};
    Converter encoder{"CP932", "UTF-32LE"};
};

SystemCp932::SystemCp932() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it.
SystemCp932::~SystemCp932() = default;

std::optional<char32_t> SystemCp932::Decode(const unsigned char* bytes, std::size_t size) {
    unsigned char out[16];
    std::size_t produced = 0;
    // Four bytes are exactly one UTF-32 code point; an empty or longer result counts as no
    // character.
    if (!state_->decoder.Convert(bytes, size, out, sizeof out, produced) || produced != 4) {
        return std::nullopt;
    }
    // Lowest byte first: 0x82 0xA0 decodes to 42 30 00 00, giving 0x3042. The casts come before
    // the shifts to keep them unsigned.
    return static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
           static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
}

std::uint16_t SystemCp932::Encode(char32_t codePoint) {
    const unsigned char in[4] = {
        static_cast<unsigned char>(codePoint), static_cast<unsigned char>(codePoint >> 8),
        static_cast<unsigned char>(codePoint >> 16), static_cast<unsigned char>(codePoint >> 24)};
    unsigned char out[8];
    std::size_t produced = 0;
    // 0 means refused, but U+0000 also yields 0, so callers cannot tell the two apart.
    if (!state_->encoder.Convert(in, sizeof in, out, sizeof out, produced)) return 0;
    if (produced == 1) return out[0];
    // Lead byte high: 0x3042 gives 0x82 0xA0, returned as 0x82A0.
    if (produced == 2) return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    return 0;
}

}  // namespace bermwise::platform
