// tests/support/fakes.h - in-memory stand-ins for the platform interfaces, for tests of every
// layer. Each fake can fail on demand; FakePlatform bundles one of each and installs them for
// its lifetime.
//
//   FakePlatform os;                                   // installed until os goes out of scope
//   os.text.Put("/p/site.kvp", "[property]\ngw=9.8\n");
//   os.text.Fail(WriteFault::RenameRefused, "/p/site.kvp");
//   EXPECT_FALSE(WriteProject(...));                   // and the old lines are still there:
//   EXPECT_EQ(os.text.Text("/p/site.kvp"), "[property]\ngw=9.8\n");
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "platform/services.h"
#include "platform/text_files.h"

namespace bermwise::test {

/// How a replacement made by FakeTextFiles fails.
enum class WriteFault {
    CannotCreate,   ///< CreateReplacement gives nullptr (missing folder, no write access)
    RenameRefused,  ///< every line is accepted, Commit gives false
    DiskFull,       ///< lines beyond the first N are lost, Commit gives false
};

/// Text files as path -> UTF-8 lines. The fake's "code page" is UTF-8 itself: ReadPrefix gives
/// the lines as UTF-8 bytes with CR LF after each, DecodeAnsi returns its bytes unchanged.
/// AnsiByteLength counts 1 for ASCII and half-width katakana (U+FF61-U+FF9F) and 2 for every
/// other code point, as the code page would. A failed replacement leaves the old lines (or the
/// absence of the file) exactly as they were.
class FakeTextFiles final : public platform::TextFiles {
public:
    /// Stores a file from text: lines split at CR LF, lone CR or lone LF; a final line end adds
    /// no empty line (as ReadLines of a real file would give them).
    void Put(const std::string& path, std::string_view text);
    void PutLines(const std::string& path, std::vector<std::string> lines);
    void Remove(const std::string& path);
    [[nodiscard]] bool Has(const std::string& path) const;
    /// The stored lines; empty when there is no such file.
    [[nodiscard]] std::vector<std::string> Lines(const std::string& path) const;
    /// The stored lines each followed by "\n"; "" when there is no such file.
    [[nodiscard]] std::string Text(const std::string& path) const;
    /// Every stored path, sorted.
    [[nodiscard]] std::vector<std::string> Paths() const;

    /// Makes every later replacement of path (of any path when path is empty) fail this way
    /// until ClearFaults(). For DiskFull the first linesBeforeFull lines are still written.
    void Fail(WriteFault fault, const std::string& path = {}, std::size_t linesBeforeFull = 0);
    void ClearFaults();
    /// Makes ReadLines and ReadPrefix of path give nullopt (an unreadable file).
    void MakeUnreadable(const std::string& path);
    /// Makes a reading of path in parts (ReadTextParts) fail at the first part that would go
    /// beyond its first `lines` lines (a disk that fails half-way through a file).
    void MakeUnreadableAfter(const std::string& path, std::size_t lines);

    /// Paths of the successful commits, in order (one entry per replacement).
    std::vector<std::string> committed;
    /// Paths of the successful commits whose sink was told SkipSync(), in order.
    std::vector<std::string> unsynced;

    std::optional<std::vector<std::string>> ReadLines(const std::string& path) override;
    std::optional<std::string> ReadPrefix(const std::string& path, std::size_t maxBytes) override;
    std::string DecodeAnsi(std::string_view bytes) override;
    std::unique_ptr<platform::TextParts> ReadTextParts(const std::string& path,
                                                       std::size_t partBytes) override;
    std::unique_ptr<platform::TextSink> CreateReplacement(const std::string& path) override;
    [[nodiscard]] bool ReplaceLines(const std::string& path,
                                    std::span<const std::string> lines) override;
    /// Stores the text as the file's lines (so Text() and ReadLines() see it) and its exact
    /// bytes for Utf8(); the faults of Fail() apply as to a replacement (DiskFull writes
    /// nothing); a success is recorded in `committed`.
    [[nodiscard]] bool ReplaceUtf8(const std::string& path, std::string_view text) override;
    /// The bytes of the last ReplaceUtf8 of path that is still there; "" otherwise.
    [[nodiscard]] std::string Utf8(const std::string& path) const;
    int AnsiByteLength(std::string_view text) override;

private:
    struct Fault {
        WriteFault kind;
        std::size_t linesBeforeFull;
    };
    [[nodiscard]] std::optional<Fault> FaultFor(const std::string& path) const;
    friend class FakeTextSink;

    std::map<std::string, std::vector<std::string>> files_;
    std::map<std::string, std::string> utf8_;  // the exact bytes of ReplaceUtf8
    std::map<std::string, Fault> faults_;      // "" applies to every path
    std::set<std::string> unreadable_;
    std::map<std::string, std::size_t> readableLines_;  // of MakeUnreadableAfter
};

/// Files by name: the FakeTextFiles' files (when given one) and the names added here.
/// Forbidden names (empty, a double quote, "*" or "?") never exist, as on the host.
class FakeFileSystem final : public platform::FileSystem {
public:
    explicit FakeFileSystem(FakeTextFiles* text = nullptr) : text_(text) {}
    void Add(const std::string& path) { extra_.insert(path); }
    /// Makes RemoveFile of path fail although the file exists.
    void MakeUndeletable(const std::string& path) { undeletable_.insert(path); }
    /// Paths RemoveFile removed, in order.
    std::vector<std::string> deleted;

    /// Paths SyncFile flushed, in order.
    std::vector<std::string> synced;
    /// Makes SyncFile of path fail (a disk that reports a write error at the flush).
    void MakeUnsyncable(const std::string& path) { unsyncable_.insert(path); }
    /// Makes InUse of path true (another program holds it) until Release(path).
    void Hold(const std::string& path) { held_.insert(path); }
    void Release(const std::string& path) { held_.erase(path); }

    bool FileExists(const std::string& path) override;
    [[nodiscard]] bool RemoveFile(const std::string& path) override;
    [[nodiscard]] bool InUse(const std::string& path) override { return held_.count(path) != 0; }
    /// True (and recorded in `synced`) for a file that exists and is not unsyncable.
    [[nodiscard]] bool SyncFile(const std::string& path) override;
    /// Folders made, in order; every one is made.
    std::vector<std::string> madeFolders;
    [[nodiscard]] bool MakeFolder(const std::string& path) override {
        madeFolders.push_back(path);
        return !path.empty();
    }

private:
    FakeTextFiles* text_;
    std::set<std::string> extra_;
    std::set<std::string> undeletable_;
    std::set<std::string> held_;
    std::set<std::string> unsyncable_;
};

/// The running program as a test sets it.
class FakeProcess final : public platform::Process {
public:
    std::string commandLine;
    std::string programFolder = "/opt/kolvane/addin";
    char folderSeparator = '/';

    std::string CommandLine() override { return commandLine; }
    std::string ProgramFolder() override { return programFolder; }
    char FolderSeparator() override { return folderSeparator; }
};

/// A clock that always shows the same moment.
class FakeClock final : public platform::Clock {
public:
    std::string now = "2024/05/17 09:30:00";
    std::string NowGeneralDate() override { return now; }
};

/// Message boxes recorded in the order shown; each is answered at once.
class FakeDialogs final : public platform::Dialogs {
public:
    struct Message {
        std::string title;
        std::string text;
        platform::MessageIcon icon;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;

    void ShowMessage(const std::string& title, const std::string& text,
                     platform::MessageIcon icon) override {
        messages.push_back({title, text, icon});
    }
};

/// Update locks and stamps over a FakeTextFiles. A lock is refused while busy holds its path
/// (another run has it) or while an earlier lock of the path lives; the stamp of a file is its
/// size and a hash of its lines, so any change of its content changes the stamp.
class FakeFileLocks final : public platform::FileLocks {
public:
    explicit FakeFileLocks(FakeTextFiles& text) : text_(text) {}
    std::set<std::string> busy;
    /// Paths locked, in order (one entry per successful LockForUpdate).
    std::vector<std::string> locked;
    /// Runs on every Stamp call before it looks: a test changes the file "meanwhile" here.
    std::function<void(const std::string&)> beforeStamp;

    [[nodiscard]] std::unique_ptr<platform::FileLock> LockForUpdate(
        const std::string& path, std::chrono::milliseconds wait) override;
    std::optional<platform::FileStamp> Stamp(const std::string& path) override;
    [[nodiscard]] bool Held(const std::string& path) const { return held_.count(path) != 0; }

private:
    friend class FakeFileLock;
    FakeTextFiles& text_;
    std::set<std::string> held_;
};

/// One of each fake, installed as the process-wide set while it lives (registry and window
/// list stay as they were installed before).
class FakePlatform {
public:
    FakePlatform() : scope_(services()) {}
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    [[nodiscard]] platform::Services services() noexcept;

    FakeTextFiles text;
    FakeFileSystem files{&text};
    FakeProcess process;
    FakeClock clock;
    FakeDialogs dialogs;
    FakeFileLocks locks{text};

private:
    platform::ScopedServices scope_;  // last: installs the members above
};

}  // namespace bermwise::test
