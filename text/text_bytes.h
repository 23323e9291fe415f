// text/text_bytes.h - the text of a file a user saved with any editor: UTF-8 with or without a
// byte-order mark, or the host's code page 932, told apart by the bytes; and its lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bermwise::text {

/// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
/// U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::string_view bytes) noexcept;

/// The text of a file's bytes as its writer meant it: a UTF-8 byte-order mark removed, bytes
/// that are well-formed UTF-8 taken as they are, anything else decoded by decodeAnsi (the
/// platform's code page 932, which keeps every byte). Plain ASCII reads the same either way.
[[nodiscard]] std::string DecodeUtf8OrAnsi(
    std::string_view bytes, const std::function<std::string(std::string_view)>& decodeAnsi);

/// Lines split at CR LF, a lone CR or a lone LF; a final line end adds no empty line.
[[nodiscard]] std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace bermwise::text
