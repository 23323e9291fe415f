// platform/cp932/cp932_text_files.h - what the host's text files are on every system: code page
// 932 decoded into lines, written back whole through a sink, and measured in its bytes (private
// to the platform backends, which read the bytes and place the replacements).
#pragma once

#include <climits>
#include <cstdint>

#include "platform/cp932/cp932.h"
#include "platform/platform.h"

namespace bermwise::platform {

/// TextFiles over a backend's ReadPrefix and CreateReplacement.
class Cp932TextFiles : public TextFiles {
  public:
    std::optional<std::vector<std::string>> ReadLines(const std::string& path) final {
        const std::optional<std::string> bytes = ReadPrefix(path, SIZE_MAX);
        if (!bytes) return std::nullopt;
        return Cp932::Instance().DecodeLines(*bytes);
    }

    std::string DecodeAnsi(std::string_view bytes) final {
        std::string text;
        text.reserve(bytes.size());
        Cp932::Instance().Decode(bytes, text);
        return text;
    }

    [[nodiscard]] bool ReplaceLines(const std::string& path,
                                    std::span<const std::string> lines) final {
        std::unique_ptr<TextSink> sink = CreateReplacement(path);
        if (!sink) return false;
        for (const std::string& line : lines) sink->WriteLine(line);
        return sink->Commit();
    }

    int AnsiByteLength(std::string_view text) final {
        const std::size_t length = Cp932::Instance().ByteLength(text);
        return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
    }
};

}  // namespace bermwise::platform
