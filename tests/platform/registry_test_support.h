// tests/platform/registry_test_support.h - what the registry store tests share: a scratch
// folder and the code-page measure the store asks for.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace bermwise::test {

/// Counts code-page 932 bytes the way the host does: one for ASCII and half-width katakana,
/// two for every other character. The other operations are not used by the registry store.
class CodePageLength final : public platform::TextFiles {
  public:
    std::optional<std::vector<std::string>> ReadLines(const std::string&) override { return {}; }
    std::optional<std::string> ReadPrefix(const std::string&, std::size_t) override { return {}; }
    std::string DecodeAnsi(std::string_view bytes) override { return std::string(bytes); }
    std::unique_ptr<platform::TextSink> CreateReplacement(const std::string&) override {
        return nullptr;
    }
    bool ReplaceLines(const std::string&, std::span<const std::string>) override { return false; }
    int AnsiByteLength(std::string_view text) override {
        int bytes = 0;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t code = size == 1 ? lead : lead & (0x3F >> (size - 1));
            for (std::size_t k = 1; k < size && i + k < text.size(); ++k) {
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
            bytes += (code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F)) ? 1 : 2;
            i += size;
        }
        return bytes;
    }
};

/// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bermwise-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const {
        return (path_ / name).string();
    }

  private:
    std::filesystem::path path_;
};

/// The whole file as bytes ("" when it cannot be read).
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace bermwise::test
