// platform/text_files.h - the host's text files (code page 932, CR LF) as we see them: UTF-8 lines
// read whole, written whole through a sink, and measured in code-page bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace bermwise::platform {

/// A text file being written in the host's code page (932) with CR LF line ends. It replaces the
/// file at its path only when Commit() succeeds; destroyed without a successful Commit() it
/// leaves the old file as it was and removes its temporary.
class TextSink {
public:
    virtual ~TextSink() = default;
    /// Appends one line (UTF-8, without line end); the sink adds CR LF. Private-use code points
    /// that stand for undecodable bytes are written back as those bytes; characters the code
    /// page cannot hold (and malformed UTF-8 bytes) are written as "?". Lines written after a
    /// failed write or after Commit() are dropped.
    virtual void WriteLine(std::string_view line) = 0;
    /// Appends whole lines at once: lines holds each line followed by CR LF, and is written as
    /// WriteLine of each line would write it. For writers that form large blocks of lines
    /// (result tables); this default splits the block and calls WriteLine, a backend writes the
    /// block in one piece. A last line without its CR LF is written as a line all the same.
    virtual void WriteLines(std::string_view lines);
    /// Flushes everything to disk and renames the temporary over the target. False when any
    /// write, the flush or the rename failed; the old file is then untouched.
    [[nodiscard]] virtual bool Commit() = 0;
    /// Before Commit(): the replacement need not survive a crash of the system, because the
    /// caller replaces the file again soon (a goal seek's calculations before its last one).
    /// Commit() then renames the temporary over the target as soon as every byte has been
    /// handed to the system, without waiting for the disk (no flush of the file or its
    /// folder); a failed write or close still fails it and leaves the old file. A killed
    /// process still leaves the old file or the new one whole; only a crash of the system
    /// itself may leave less. This default keeps the flush.
    virtual void SkipSync() {}
};

/// A text file's lines decoded to UTF-8 and held in as few blocks as the file allows: the ASCII
/// lines stand in the file's own bytes, the others in one block of decoded text. A line is a view
/// that stays valid as long as its TextLines does, moves included; reading a file of a million
/// lines costs no allocation per line.
class TextLines {
public:
    TextLines() = default;
    /// Lines held as strings of their own (for text made in memory).
    explicit TextLines(std::vector<std::string> lines);
    /// Lines that are views into bytes or decoded, which the TextLines keeps.
    TextLines(std::unique_ptr<char[]> bytes, std::unique_ptr<std::string> decoded,
              std::vector<std::string_view> lines) noexcept
        : bytes_(std::move(bytes)), decoded_(std::move(decoded)), lines_(std::move(lines)) {}

    [[nodiscard]] std::size_t size() const noexcept { return lines_.size(); }
    [[nodiscard]] bool empty() const noexcept { return lines_.empty(); }
    [[nodiscard]] std::string_view operator[](std::size_t i) const noexcept { return lines_[i]; }
    [[nodiscard]] std::span<const std::string_view> Lines() const noexcept { return lines_; }
    /// Copies of the lines, for readers that keep them.
    [[nodiscard]] std::vector<std::string> Strings() const;
    /// Puts copies of lines in front of these (the start of a logical line that an earlier part
    /// of the file left unfinished).
    void PutInFront(std::span<const std::string> lines);

private:
    std::unique_ptr<char[]> bytes_;         // the file as read
    std::unique_ptr<std::string> decoded_;  // on the heap: a move must not move its characters
    std::vector<std::string> owned_;
    std::vector<std::unique_ptr<std::string>> inFront_;  // the text of PutInFront, each call's
    std::vector<std::string_view> lines_;
};

/// How many bytes of a large file a reader of parts holds at once, about: large enough that the
/// threads a part is read, decoded and converted on have work that pays for their start, small
/// against the files of a calculation with many output steps (a gigabyte).
inline constexpr std::size_t kTextPartBytes = std::size_t{32} << 20;

/// A text file read a part at a time, so that the whole file is never held at once. Each part is
/// whole lines, split and decoded as ReadTextLines splits and decodes the whole file: the parts'
/// lines one after the other are ReadTextLines' lines.
class TextParts {
public:
    virtual ~TextParts() = default;
    /// The next part's lines (possibly none); nullopt when the file could not be read on.
    [[nodiscard]] virtual std::optional<TextLines> Next() = 0;
    /// Whether the part last given was the file's last (false before the first).
    [[nodiscard]] virtual bool AtEnd() const = 0;
};

/// The host's text files (code page 932, CR LF), seen by us as UTF-8 lines.
struct TextFiles {
    virtual ~TextFiles() = default;
    /// The file's lines decoded to UTF-8, split at CR LF, lone CR or lone LF; a line end at the
    /// very end adds no empty line. Bytes that are not code page 932 come back as private-use
    /// code points that every writer here turns back into the same bytes. nullopt when the file
    /// cannot be read.
    virtual std::optional<std::vector<std::string>> ReadLines(const std::string& path) = 0;
    /// The lines of ReadLines, by the same rules, as views (for files of a million lines).
    virtual std::optional<TextLines> ReadTextLines(const std::string& path) {
        std::optional<std::vector<std::string>> lines = ReadLines(path);
        if (!lines) return std::nullopt;
        return TextLines(std::move(*lines));
    }
    /// The lines of ReadTextLines in parts of about partBytes bytes each (a part holds at least
    /// one line however long it is); nullptr when the file cannot be opened. This default reads
    /// the file whole and hands its lines out in parts.
    virtual std::unique_ptr<TextParts> ReadTextParts(const std::string& path,
                                                     std::size_t partBytes);
    /// Up to maxBytes raw bytes from the start of the file; nullopt when it cannot be opened.
    virtual std::optional<std::string> ReadPrefix(const std::string& path,
                                                  std::size_t maxBytes) = 0;
    /// Decodes raw code-page bytes to UTF-8 by the same rules as ReadLines (no line splitting).
    virtual std::string DecodeAnsi(std::string_view bytes) = 0;
    /// Starts the replacement of the file at path: a temporary file in the same folder. nullptr
    /// when the temporary cannot be created (missing folder, no write access), and when the file
    /// exists and is read-only (POSIX: the owner's write bit is clear or the user has no write
    /// access; Windows: the read-only attribute or no write access): a rename would replace it
    /// all the same, so it is refused before any temporary is made. A file of several names
    /// (hard links) is refused the same way: a rename would leave its other names on the old
    /// content. Temporaries carry a name a later run recognises (a fixed prefix and the
    /// target's name); those a killed run left of the same target are removed here, never one
    /// that a live run still writes (the writer holds it: a lock on POSIX, a handle shared
    /// with no one on Windows).
    virtual std::unique_ptr<TextSink> CreateReplacement(const std::string& path) = 0;
    /// Replaces the file whole with these lines (CreateReplacement, WriteLine each, Commit).
    /// False leaves the old file untouched.
    [[nodiscard]] virtual bool ReplaceLines(const std::string& path,
                                            std::span<const std::string> lines) = 0;
    /// Replaces the file whole with this UTF-8 text exactly as given: no code-page conversion,
    /// no line ends added or changed (for files whose format is UTF-8 itself, such as an SVG
    /// picture). Same safety as CreateReplacement: a temporary beside the target, renamed over
    /// it only when every byte reached the disk; false (missing folder, no write access, disk
    /// full) leaves an existing file untouched and no temporary behind. A backend that does not
    /// write such files keeps this default, which writes nothing and gives false.
    [[nodiscard]] virtual bool ReplaceUtf8(const std::string& path, std::string_view text) {
        static_cast<void>(path);
        static_cast<void>(text);
        return false;
    }
    /// Length of the UTF-8 text in code-page bytes: 2 for a full-width character, 1 for ASCII and
    /// half-width katakana (and for a private-use code point that stands for one raw byte, and
    /// for the "?" that a character the code page cannot hold is written as).
    virtual int AnsiByteLength(std::string_view text) = 0;
};

}  // namespace bermwise::platform
