// platform/cp932/cp932_text_files.h - what the host's text files are on every system: code page
// 932 decoded into lines, written back whole through a sink, and measured in its bytes (private
// to the platform backends, which read the bytes and place the replacements).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

/// Reads [offset, offset + size) of a file into buffer through readAt (as ReadGrowing takes it):
/// the bytes read, fewer only where the file ends, or -1 when reading failed. A large span is
/// read in parts on several threads at once (the copying from the system's cache is most of the
/// time of reading a project of a hundred megabytes).
template <class ReadAt>
long long ReadSpan(char* buffer, std::size_t size, std::size_t offset, ReadAt&& readAt) {
    // Reads [at, at + count) whole; the bytes read, which are fewer only at the end.
    auto readRange = [&](std::size_t at, std::size_t count) -> long long {
        std::size_t have = 0;
        while (have < count) {
            const long long got = readAt(buffer + at + have, count - have, offset + at + have);
            if (got < 0) return -1;
            if (got == 0) break;
            have += static_cast<std::size_t>(got);
        }
        return static_cast<long long>(have);
    };
    constexpr std::size_t kPartSize = std::size_t{8} << 20;
    if (size < 2 * kPartSize) return readRange(0, size);
    const std::size_t parts = (size + kPartSize - 1) / kPartSize;
    std::vector<long long> got(parts);
    ForEachInParallel(parts, WorkerThreads(parts), [&](std::size_t part, unsigned) {
        const std::size_t at = part * kPartSize;
        got[part] = readRange(at, std::min(kPartSize, size - at));
    });
    if (std::find(got.begin(), got.end(), -1) != got.end()) return -1;
    std::size_t have = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        have += static_cast<std::size_t>(got[part]);
        if (have < std::min(size, (part + 1) * kPartSize)) {
            // The file ends here, or was cut short while its parts were read: what follows is
            // read again, in one go, as the file is now.
            const long long rest = readRange(have, size - have);
            return rest < 0 ? -1 : static_cast<long long>(have) + rest;
        }
    }
    return static_cast<long long>(have);
}

/// Reads a file of about `expected` bytes, up to maxBytes, through readAt(buffer, room, offset),
/// which gives the number of bytes it read at that offset, 0 at the end of the file or -1 when
/// reading failed, into room that allocate(size) gives (a backend may ask the system for large
/// pages there). The size is a hint only: a file that grows or shrinks while it is read is read
/// as it is. A large file is read in parts on several threads at once (ReadSpan).
template <class ReadAt, class Allocate = decltype(&NewBytes)>
std::optional<FileBytes> ReadGrowing(std::size_t expected, std::size_t maxBytes, ReadAt&& readAt,
                                     Allocate&& allocate = NewBytes) {
    FileBytes bytes;
    // One byte beyond the expected size, so that the end of the file is found without growing.
    std::size_t room = std::min(maxBytes, expected + 1);
    bytes.data = allocate(room);
    const std::size_t known = std::min(expected, room);
    const long long first = ReadSpan(bytes.data.get(), known, 0, readAt);
    if (first < 0) return std::nullopt;
    bytes.size = static_cast<std::size_t>(first);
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

/// A file open for reading at any offset, from several threads at once.
class FileReading {
public:
    /// size: the file's size when it was opened.
    explicit FileReading(std::size_t size) noexcept : size_(size) {}
    virtual ~FileReading() = default;
    /// The file's size when it was opened: a hint only, it may change while it is read.
    [[nodiscard]] std::size_t ExpectedSize() const noexcept { return size_; }
    /// Reads up to room bytes at offset into buffer: the number read, 0 at the end of the file,
    /// -1 when reading failed.
    virtual long long ReadAt(char* buffer, std::size_t room, std::size_t offset) = 0;

private:
    std::size_t size_;
};

/// Room for a file's bytes, as a backend gives it.
using NewRoom = std::function<std::unique_ptr<char[]>(std::size_t)>;

/// The file's lines in parts of about partBytes (TextParts), each part's bytes read through
/// file (ReadSpan) into room that allocate gives, split at its last line end and decoded as
/// DecodeLineViews decodes a whole file. The room of a part is no larger than what the file's
/// ExpectedSize leaves to read, and one byte: a small file is read in one small part.
std::unique_ptr<TextParts> ReadCp932Parts(std::unique_ptr<FileReading> file, std::size_t partBytes,
                                          NewRoom allocate = NewBytes);

/// TextFiles over a backend's ReadBytes and CreateReplacement.
class Cp932TextFiles : public TextFiles {
public:
    std::optional<std::vector<std::string>> ReadLines(const std::string& path) final {
        const std::optional<FileBytes> bytes = ReadBytes(path, SIZE_MAX);
        if (!bytes) return std::nullopt;
        return Cp932::Instance().DecodeLines(bytes->View());
    }

    std::unique_ptr<TextParts> ReadTextParts(const std::string& path, std::size_t partBytes) final {
        std::unique_ptr<FileReading> file = OpenForReading(path);
        if (!file) return nullptr;
        return ReadCp932Parts(std::move(file), partBytes,
                              [this](std::size_t size) { return NewFileRoom(size); });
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
    /// The file at path open for reading; nullptr when it cannot be opened (a folder is no
    /// file).
    virtual std::unique_ptr<FileReading> OpenForReading(const std::string& path) = 0;
    /// Room for a file's bytes, not cleared.
    virtual std::unique_ptr<char[]> NewFileRoom(std::size_t size) { return NewBytes(size); }

private:
    /// Up to maxBytes raw bytes from the start of the file; nullopt when it cannot be opened or
    /// read.
    std::optional<FileBytes> ReadBytes(const std::string& path, std::size_t maxBytes) {
        const std::unique_ptr<FileReading> file = OpenForReading(path);
        if (!file) return std::nullopt;
        return ReadGrowing(
            file->ExpectedSize(), maxBytes,
            [&](char* buffer, std::size_t room, std::size_t offset) {
                return file->ReadAt(buffer, room, offset);
            },
            [this](std::size_t size) { return NewFileRoom(size); });
    }
};

}  // namespace bermwise::platform
