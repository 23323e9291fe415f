// platform/cp932/cp932_text_parts.cpp - a code page 932 file read a part at a time: each part
// whole lines, cut at the last line end its bytes hold, the bytes after it carried over to the
// next part.
#include <algorithm>
#include <utility>

#include "platform/cp932/cp932_text_files.h"

namespace bermwise::platform {
namespace {

/// The length of bytes[0, size) up to and with its last line end, 0 when it holds none. A CR
/// at the very end does not count: the LF of a CR LF may follow in the next part, and the two
/// are one line end.
std::size_t AfterLastLineEnd(const char* bytes, std::size_t size) {
    for (std::size_t i = size; i > 0; --i) {
        const char c = bytes[i - 1];
        if (c == '\n' || (c == '\r' && i < size)) return i;
    }
    return 0;
}

class Cp932Parts final : public TextParts {
public:
    Cp932Parts(std::unique_ptr<FileReading> file, std::size_t partBytes, NewRoom allocate)
        : file_(std::move(file)),
          partBytes_(std::max<std::size_t>(partBytes, 1)),
          allocate_(std::move(allocate)) {}

    std::optional<TextLines> Next() override {
        if (atEnd_) return TextLines{};
        std::size_t room = carried_.size() + RoomToRead();
        std::unique_ptr<char[]> bytes = allocate_(room);
        std::copy(carried_.begin(), carried_.end(), bytes.get());
        std::size_t size = carried_.size();
        std::size_t cut = 0;
        for (;;) {
            const long long got =
                ReadSpan(bytes.get() + size, room - size, offset_,
                         [&](char* buffer, std::size_t count, std::size_t offset) {
                             return file_->ReadAt(buffer, count, offset);
                         });
            if (got < 0) return std::nullopt;
            size += static_cast<std::size_t>(got);
            offset_ += static_cast<std::size_t>(got);
            if (size < room) {  // the file ends in this part
                atEnd_ = true;
                cut = size;
                break;
            }
            cut = AfterLastLineEnd(bytes.get(), size);
            if (cut > 0) break;
            // A line longer than the part: the part grows until the line ends.
            const std::size_t grown = 2 * room;
            std::unique_ptr<char[]> larger = allocate_(grown);
            std::copy_n(bytes.get(), size, larger.get());
            bytes = std::move(larger);
            room = grown;
        }
        carried_.assign(bytes.get() + cut, size - cut);
        return Cp932::Instance().DecodeLineViews(std::move(bytes), cut);
    }

    [[nodiscard]] bool AtEnd() const override { return atEnd_; }

private:
    /// The bytes a part reads past what it carries over: partBytes_, or what the file is still
    /// expected to hold if that is less, and one byte more, so that the end of the file is found
    /// in the same read. A file of a few kilobytes is then read into a few kilobytes, on this
    /// thread, not into room for a whole part on several. The size is a hint only: a file that
    /// has grown since it was opened fills the room, and the part ends at its last line end (or
    /// grows) as any full part does, and the next part reads on.
    [[nodiscard]] std::size_t RoomToRead() const noexcept {
        const std::size_t expected = file_->ExpectedSize();
        if (offset_ > expected) return partBytes_;  // grown past the hint: its size is unknown
        const std::size_t rest = expected - offset_;
        return rest < partBytes_ ? rest + 1 : partBytes_;
    }

    std::unique_ptr<FileReading> file_;
    std::size_t partBytes_;
    NewRoom allocate_;
    std::size_t offset_ = 0;  // the file's bytes read so far
    std::string carried_;     // read after the last part's last line end: the next part's start
    bool atEnd_ = false;
};

}  // namespace

std::unique_ptr<TextParts> ReadCp932Parts(std::unique_ptr<FileReading> file, std::size_t partBytes,
                                          NewRoom allocate) {
    return std::make_unique<Cp932Parts>(std::move(file), partBytes, std::move(allocate));
}

}  // namespace bermwise::platform
