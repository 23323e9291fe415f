// platform/cp932/cp932_text_files.h - what the host's text files are on every system: code page
// 932 decoded into lines, written back whole through a sink, and measured in its bytes (private
// to the platform backends, which read the bytes and place the replacements).
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

#include "platform/cp932/cp932.h"
#include "platform/parallel.h"
#include "platform/text_files.h"

namespace bermwise::platform {

/// A file's bytes in a block that is filled without being cleared first: a project of 94 MB is
/// written into memory once, by the read itself.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    [[nodiscard]] std::string_view View() const noexcept { return {data.get(), size}; }
};

/// Room for a file's bytes, not cleared: the system's plain allocation.
inline std::unique_ptr<char[]> NewBytes(std::size_t size) {
    return std::unique_ptr<char[]>(new char[size]);
}

/// Reads a file of about `expected` bytes, up to maxBytes, through readAt(buffer, room, offset),
/// which gives the number of bytes it read at that offset, 0 at the end of the file or -1 when
/// reading failed, into room that allocate(size) gives (a backend may ask the system for large
/// pages there). The size is a hint only: a file that grows or shrinks while it is read is read
/// as it is. A large file is read in parts on several threads at once (the copying from the
/// system's cache is most of the time of reading a project of a hundred megabytes).
template <class ReadAt, class Allocate = decltype(&NewBytes)>
std::optional<FileBytes> ReadGrowing(std::size_t expected, std::size_t maxBytes, ReadAt&& readAt,
                                     Allocate&& allocate = NewBytes) {
    FileBytes bytes;
    // One byte beyond the expected size, so that the end of the file is found without growing.
    std::size_t room = std::min(maxBytes, expected + 1);
    bytes.data = allocate(room);
    // Reads [offset, offset + size) whole; the bytes read, which are fewer only at the end.
    auto readRange = [&](std::size_t offset, std::size_t size) -> long long {
        std::size_t have = 0;
        while (have < size) {
            const long long got =
                readAt(bytes.data.get() + offset + have, size - have, offset + have);
            if (got < 0) return -1;
            if (got == 0) break;
            have += static_cast<std::size_t>(got);
        }
        return static_cast<long long>(have);
    };
    constexpr std::size_t kPartSize = std::size_t{8} << 20;
    const std::size_t known = std::min(expected, room);
    if (known >= 2 * kPartSize) {
        const std::size_t parts = (known + kPartSize - 1) / kPartSize;
        std::atomic<bool> failed{false}, shrunk{false};
        ForEachInParallel(parts, WorkerThreads(parts), [&](std::size_t part, unsigned) {
            const std::size_t offset = part * kPartSize;
            const std::size_t size = std::min(kPartSize, known - offset);
            const long long got = readRange(offset, size);
            if (got < 0) failed = true;
            if (got >= 0 && static_cast<std::size_t>(got) < size) shrunk = true;
        });
        if (failed) return std::nullopt;
        // A file cut short while its parts were read: read again from the start, in one go.
        bytes.size = shrunk ? 0 : known;
    }
    for (;;) {
        if (bytes.size == room) {
            if (room >= maxBytes) break;
            const std::size_t grown = std::min(maxBytes, room < 4096 ? 4096 : room * 2);
            std::unique_ptr<char[]> larger = allocate(grown);
            std::copy_n(bytes.data.get(), bytes.size, larger.get());
            bytes.data = std::move(larger);
            room = grown;
        }
        const long long got = readAt(bytes.data.get() + bytes.size, room - bytes.size, bytes.size);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.size += static_cast<std::size_t>(got);
    }
    return bytes;
}

/// TextFiles over a backend's ReadBytes and CreateReplacement.
class Cp932TextFiles : public TextFiles {
public:
    std::optional<std::vector<std::string>> ReadLines(const std::string& path) final {
        const std::optional<FileBytes> bytes = ReadBytes(path, SIZE_MAX);
        if (!bytes) return std::nullopt;
        return Cp932::Instance().DecodeLines(bytes->View());
    }

    std::optional<TextLines> ReadTextLines(const std::string& path) final {
        std::optional<FileBytes> bytes = ReadBytes(path, SIZE_MAX);
        if (!bytes) return std::nullopt;
        return Cp932::Instance().DecodeLineViews(std::move(bytes->data), bytes->size);
    }

    std::optional<std::string> ReadPrefix(const std::string& path, std::size_t maxBytes) final {
        const std::optional<FileBytes> bytes = ReadBytes(path, maxBytes);
        if (!bytes) return std::nullopt;
        return std::string(bytes->View());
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

protected:
    /// Up to maxBytes raw bytes from the start of the file; nullopt when it cannot be opened or
    /// read (a folder is no file).
    virtual std::optional<FileBytes> ReadBytes(const std::string& path, std::size_t maxBytes) = 0;
};

}  // namespace bermwise::platform
