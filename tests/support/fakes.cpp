// tests/support/fakes.cpp - the in-memory platform fakes.
#include "tests/support/fakes.h"

#include <utility>

namespace bermwise::test {

/// A replacement in the making: lines collect here and reach the files only on a good Commit.
class FakeTextSink final : public platform::TextSink {
public:
    FakeTextSink(FakeTextFiles& files, std::string path, std::optional<FakeTextFiles::Fault> fault)
        : files_(files), path_(std::move(path)), fault_(fault) {}

    void WriteLine(std::string_view line) override {
        // With linesBeforeFull 2, the third line finds two stored, is dropped and sets full_. A
        // replacement of exactly two lines never gets here with a full disk, so its Commit
        // succeeds.
        if (fault_ && fault_->kind == WriteFault::DiskFull &&
            lines_.size() >= fault_->linesBeforeFull) {
            full_ = true;
            return;
        }
        lines_.emplace_back(line);
    }

    bool Commit() override {
        // A sink commits at most once. done_ is set before the faults are looked at, so a refused
        // Commit cannot be retried, and lines_ is not stored again after it was moved out.
        if (done_) return false;
        done_ = true;
        if (full_ || (fault_ && fault_->kind == WriteFault::RenameRefused)) return false;
        files_.files_[path_] = std::move(lines_);
        // The bytes kept for Utf8() belong to the content just replaced.
        files_.utf8_.erase(path_);
        files_.committed.push_back(path_);
        // SkipSync counts only when it is called before Commit.
        if (!durable_) files_.unsynced.push_back(path_);
        return true;
    }

    void SkipSync() override { durable_ = false; }

private:
    FakeTextFiles& files_;
    std::string path_;
    // Copied when the sink is made, so a later Fail or ClearFaults does not change a replacement
    // already under way.
    std::optional<FakeTextFiles::Fault> fault_;
    std::vector<std::string> lines_;
    bool full_ = false;
    bool done_ = false;
    bool durable_ = true;
};

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end;
        // The comparison itself steps over the line end, and a CR directly followed by LF takes
        // both as one. "a", CR LF, LF, "b" gives "a", "" and "b"; a text that stops after a line
        // end leaves the loop without an extra empty line.
        if (start < text.size() && text[start++] == '\r' && start < text.size() &&
            text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

}  // namespace

void FakeTextFiles::Put(const std::string& path, std::string_view text) {
    files_[path] = SplitLines(text);
    utf8_.erase(path);
}

void FakeTextFiles::PutLines(const std::string& path, std::vector<std::string> lines) {
    files_[path] = std::move(lines);
    utf8_.erase(path);
}

// Only the content goes: faults and unreadable marks of the path stay and apply again to a file
// stored there later.
void FakeTextFiles::Remove(const std::string& path) {
    files_.erase(path);
    utf8_.erase(path);
}

bool FakeTextFiles::Has(const std::string& path) const { return files_.count(path) != 0; }

std::vector<std::string> FakeTextFiles::Lines(const std::string& path) const {
    const auto found = files_.find(path);
    return found == files_.end() ? std::vector<std::string>{} : found->second;
}

// The last line gets its "\n" too, so a file put as "a" reads back as "a\n".
std::string FakeTextFiles::Text(const std::string& path) const {
    std::string text;
    for (const std::string& line : Lines(path)) text.append(line).push_back('\n');
    return text;
}

std::vector<std::string> FakeTextFiles::Paths() const {
    std::vector<std::string> paths;
    for (const auto& [path, lines] : files_) paths.push_back(path);
    return paths;
}

void FakeTextFiles::Fail(WriteFault fault, const std::string& path, std::size_t linesBeforeFull) {
    // One fault per path: a second Fail for the same path replaces the first.
    faults_[path] = Fault{fault, linesBeforeFull};
}

// Leaves the marks of MakeUnreadable and MakeUnreadableAfter in place.
void FakeTextFiles::ClearFaults() { faults_.clear(); }

void FakeTextFiles::MakeUnreadable(const std::string& path) { unreadable_.insert(path); }

void FakeTextFiles::MakeUnreadableAfter(const std::string& path, std::size_t lines) {
    readableLines_[path] = lines;
}

namespace {

/// Parts of a file that fail once they would go beyond its readable lines.
class FailingParts final : public platform::TextParts {
public:
    FailingParts(std::unique_ptr<platform::TextParts> parts, std::size_t readable)
        : parts_(std::move(parts)), readable_(readable) {}

    std::optional<platform::TextLines> Next() override {
        std::optional<platform::TextLines> part = parts_->Next();
        // Counts the part before handing it out, so one that crosses the limit is withheld whole.
        // With 5 readable lines and parts of 3, the first part passes and the second makes 6 and
        // fails. given_ never goes down, so later calls fail as well.
        given_ += part ? part->size() : 0;
        if (given_ > readable_) return std::nullopt;
        return part;
    }
    [[nodiscard]] bool AtEnd() const override { return parts_->AtEnd(); }

private:
    std::unique_ptr<platform::TextParts> parts_;
    std::size_t readable_;
    std::size_t given_ = 0;
};

}  // namespace

std::unique_ptr<platform::TextParts> FakeTextFiles::ReadTextParts(const std::string& path,
                                                                  std::size_t partBytes) {
    // The qualified name runs the base class's reading; an unqualified call would come back to
    // this override without end.
    std::unique_ptr<platform::TextParts> parts = TextFiles::ReadTextParts(path, partBytes);
    const auto readable = readableLines_.find(path);
    if (!parts || readable == readableLines_.end()) return parts;
    return std::make_unique<FailingParts>(std::move(parts), readable->second);
}

std::optional<FakeTextFiles::Fault> FakeTextFiles::FaultFor(const std::string& path) const {
    // A fault of the path itself wins over the one for all paths, so one file can fail differently
    // from the rest.
    if (const auto own = faults_.find(path); own != faults_.end()) return own->second;
    if (const auto any = faults_.find(std::string()); any != faults_.end()) return any->second;
    return std::nullopt;
}

std::optional<std::vector<std::string>> FakeTextFiles::ReadLines(const std::string& path) {
    const auto found = files_.find(path);
    // Has, Lines and Text ignore the unreadable mark, so a test can still look at the content.
    if (found == files_.end() || unreadable_.count(path) != 0) return std::nullopt;
    return found->second;
}

std::optional<std::string> FakeTextFiles::ReadPrefix(const std::string& path,
                                                     std::size_t maxBytes) {
    const auto found = files_.find(path);
    if (found == files_.end() || unreadable_.count(path) != 0) return std::nullopt;
    std::string bytes;
    for (const std::string& line : found->second) {
        // Whole lines are added until there is enough, then the surplus is cut, even inside a line
        // end: "ab" and "cd" with maxBytes 3 give "ab" and a lone CR.
        if (bytes.size() >= maxBytes) break;
        bytes.append(line).append("\r\n");
    }
    if (bytes.size() > maxBytes) bytes.resize(maxBytes);
    return bytes;
}

std::string FakeTextFiles::DecodeAnsi(std::string_view bytes) { return std::string(bytes); }

std::unique_ptr<platform::TextSink> FakeTextFiles::CreateReplacement(const std::string& path) {
    const std::optional<Fault> fault = FaultFor(path);
    if (path.empty() || (fault && fault->kind == WriteFault::CannotCreate)) return nullptr;
    // The sink keeps a reference to this object, which must outlive it.
    return std::make_unique<FakeTextSink>(*this, path, fault);
}

bool FakeTextFiles::ReplaceLines(const std::string& path, std::span<const std::string> lines) {
    // Going through the sink applies the faults as in a line-by-line replacement, and Commit
    // records the path.
    std::unique_ptr<platform::TextSink> sink = CreateReplacement(path);
    if (!sink) return false;
    for (const std::string& line : lines) sink->WriteLine(line);
    return sink->Commit();
}

bool FakeTextFiles::ReplaceUtf8(const std::string& path, std::string_view text) {
    // Any fault refuses the text here, whatever its kind; linesBeforeFull is not consulted.
    if (path.empty() || FaultFor(path)) return false;
    files_[path] = SplitLines(text);
    utf8_[path] = std::string(text);
    committed.push_back(path);
    return true;
}

std::string FakeTextFiles::Utf8(const std::string& path) const {
    const auto found = utf8_.find(path);
    return found == utf8_.end() ? std::string() : found->second;
}

int FakeTextFiles::AnsiByteLength(std::string_view text) {
    int length = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++length;
            ++i;
            continue;
        }
        // The lead byte gives the length of the sequence; a stray continuation byte is stepped
        // over alone and counts 2. "a", U+FF71 and U+3042 add 1, 1 and 2, together 4.
        const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Half-width katakana U+FF61-U+FF9F: EF BD A1-BF and EF BE 80-9F.
        const bool halfWidth = size == 3 && i + 2 < text.size() && lead == 0xEF &&
                               ((static_cast<unsigned char>(text[i + 1]) == 0xBD &&
                                 static_cast<unsigned char>(text[i + 2]) >= 0xA1) ||
                                (static_cast<unsigned char>(text[i + 1]) == 0xBE &&
                                 static_cast<unsigned char>(text[i + 2]) <= 0x9F));
        length += halfWidth ? 1 : 2;
        // A sequence cut off at the end of the text may carry i past the size, which the loop
        // condition allows for.
        i += size;
    }
    return length;
}

bool FakeFileSystem::FileExists(const std::string& path) {
    // Tested before the lookups, so even a name given to Add does not exist when it has one of
    // these characters.
    if (path.empty() || path.find_first_of("\"*?") != std::string::npos) return false;
    return extra_.count(path) != 0 || (text_ != nullptr && text_->Has(path));
}

bool FakeFileSystem::RemoveFile(const std::string& path) {
    if (!FileExists(path) || undeletable_.count(path) != 0) return false;
    // The name may be in extra_, in the text files or in both, and must leave both or FileExists
    // would still find it. Hold does not prevent removal; it only affects InUse.
    extra_.erase(path);
    if (text_ != nullptr) text_->Remove(path);
    deleted.push_back(path);
    return true;
}

bool FakeFileSystem::SyncFile(const std::string& path) {
    if (!FileExists(path) || unsyncable_.count(path) != 0) return false;
    synced.push_back(path);
    return true;
}

// The path is in the owner's held_ exactly as long as this object lives, so dropping the pointer
// releases the lock. The owner must outlive it.
class FakeFileLock final : public platform::FileLock {
public:
    FakeFileLock(FakeFileLocks& owner, std::string path) : owner_(owner), path_(std::move(path)) {
        owner_.held_.insert(path_);
    }
    ~FakeFileLock() override { owner_.held_.erase(path_); }

private:
    FakeFileLocks& owner_;
    std::string path_;
};

std::unique_ptr<platform::FileLock> FakeFileLocks::LockForUpdate(const std::string& path,
                                                                 std::chrono::milliseconds) {
    // The wait is ignored: a taken path is refused at once. The file need not exist to be locked.
    if (busy.count(path) != 0 || held_.count(path) != 0) return nullptr;
    locked.push_back(path);
    return std::make_unique<FakeFileLock>(*this, path);
}

std::optional<platform::FileStamp> FakeFileLocks::Stamp(const std::string& path) {
    // Runs before the lookup, so a file it changes or removes already shows in this stamp.
    if (beforeStamp) beforeStamp(path);
    if (!text_.Has(path)) return std::nullopt;
    const std::string content = text_.Text(path);
    platform::FileStamp stamp;
    stamp.size = content.size();
    // A hash in place of a time, so stamps can be compared for equality but not for which is
    // newer. Storing the same lines again gives the same stamp.
    stamp.modified = static_cast<std::int64_t>(std::hash<std::string>{}(content));
    return stamp;
}

// The set points at this object's members, so it is valid only while the FakePlatform lives. The
// constructor calls this for scope_, which is declared last, when the members are already built.
platform::Services FakePlatform::services() noexcept {
    platform::Services set;
    set.text = &text;
    set.files = &files;
    set.process = &process;
    set.clock = &clock;
    set.dialogs = &dialogs;
    set.locks = &locks;
    return set;
}

}  // namespace bermwise::test
