// platform/posix/posix_text_files.cpp - the host's text files: whole-file reads split into
// lines, and replacements through a temporary file beside the target.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/cp932/cp932.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/file_replacement.h"
#include "platform/posix/posix_platform.h"

namespace bermwise::platform::posix {
namespace {

/// 0644 less the umask, read without changing it where the system shows it.
mode_t ReadNewFileMode() {
    mode_t mask = 0;
    bool known = false;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned int value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                known = true;
                break;
            }
        }
        std::fclose(status);
    }
    if (!known) {
        mask = ::umask(022);  // set back at once; done once, see NewFileMode
        ::umask(mask);
    }
    return static_cast<mode_t>(0644 & ~mask);
}

/// The mode of new files, found once for the process: files may be replaced from several
/// threads at once, and the umask (where it has to be set to be read) is the process's.
mode_t NewFileMode() {
    static const mode_t mode = ReadNewFileMode();
    return mode;
}

constexpr std::size_t kFlushSize = 1 << 20;

class PosixTextSink final : public TextSink {
public:
    PosixTextSink(int fd, std::string temporary, std::string target)
        : file_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {
        buffer_.reserve(kFlushSize + kFlushSize / 4);
    }

    ~PosixTextSink() override {
        if (!committed_) Discard();
    }

    void WriteLine(std::string_view line) override {
        if (failed_ || finished_) return;  // nothing written after a failure can make it good
        Cp932::Instance().Encode(line, buffer_);
        buffer_.append("\r\n");
        if (buffer_.size() >= kFlushSize) Flush();
    }

    void WriteLines(std::string_view lines) override {
        if (failed_ || finished_) return;
        // CR LF pass the encoder as they are and it takes every other byte on its own merits,
        // so a block encodes exactly as its lines one by one would.
        Cp932::Instance().Encode(lines, buffer_);
        if (!lines.empty() && !lines.ends_with("\r\n")) buffer_.append("\r\n");
        if (buffer_.size() >= kFlushSize) Flush();
    }

    /// Bytes written as they are: a file whose own format is UTF-8.
    void WriteBytes(std::string_view bytes) {
        if (failed_ || finished_) return;
        Flush();
        if (!failed_ && !WriteAll(file_.get(), bytes.data(), bytes.size())) failed_ = true;
        written_ += bytes.size();
    }

    void SkipSync() override { durable_ = false; }

    bool Commit() override {
        if (finished_) return false;
        finished_ = true;
        Flush();
        // The flush is where a disk's write error shows, and without it a crash of the system
        // just after the rename could leave an empty or partial file in the old one's place.
        if (durable_ && !failed_ && ::fsync(file_.get()) != 0) failed_ = true;
        // The temporary's lock stays held through the rename (see CreateTemporary).
        const Descriptor lock(::dup(file_.get()));
        if (!file_.Close()) failed_ = true;
        if (failed_ || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
            Discard();
            return false;
        }
        committed_ = true;
        if (durable_) SyncFolder();
        return true;
    }

private:
    void Flush() {
        // Disk full, quota, I/O error: the old file must stay.
        if (!failed_ && !WriteAll(file_.get(), buffer_.data(), buffer_.size())) failed_ = true;
#ifdef __linux__
        // The disk starts on what is written while the rest is still being formed, so the
        // fsync of Commit() waits only for the last pieces. Only a hint: it promises nothing
        // that the fsync does not check.
        if (durable_ && !failed_ && !buffer_.empty()) {
            ::sync_file_range(file_.get(), static_cast<off_t>(written_),
                              static_cast<off_t>(buffer_.size()), SYNC_FILE_RANGE_WRITE);
        }
#endif
        written_ += buffer_.size();
        buffer_.clear();
    }

    void Discard() noexcept {
        file_.Close();
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
    }

    /// Makes the rename itself durable; a folder that cannot be synced does not undo it.
    void SyncFolder() const {
        Descriptor folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid()) ::fsync(folder.get());
    }

    Descriptor file_;
    std::string temporary_;
    std::string target_;
    std::string buffer_;
    std::size_t written_ = 0;  // bytes in the temporary so far
    bool failed_ = false;
    bool finished_ = false;
    bool committed_ = false;
    bool durable_ = true;
};

}  // namespace

namespace {

/// Room for a file's bytes. Room of megabytes is given in large pages where the system has them:
/// a project of a hundred megabytes then costs a few hundred page faults to fill and to free,
/// not tens of thousands.
std::unique_ptr<char[]> NewFileBytes(std::size_t size) {
    std::unique_ptr<char[]> bytes = NewBytes(size);
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    if (size >= 2 * kLargePage) {
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.get());
        const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
        const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
#ifdef MADV_HUGEPAGE
        // Advice only: without it (or without large pages) the bytes are read all the same.
        if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    }
    return bytes;
}

/// A file open for pread, which takes an offset of its own on every call.
class PosixFileReading final : public FileReading {
public:
    PosixFileReading(Descriptor file, std::size_t size)
        : FileReading(size), file_(std::move(file)) {}

    long long ReadAt(char* buffer, std::size_t room, std::size_t offset) override {
        if (offset > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) return -1;
        for (;;) {
            const ssize_t got = ::pread(file_.get(), buffer, room, static_cast<off_t>(offset));
            if (got >= 0 || errno != EINTR) return got;
        }
    }

private:
    Descriptor file_;
};

}  // namespace

std::unique_ptr<FileReading> PosixTextFiles::OpenForReading(const std::string& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return nullptr;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
    const std::size_t expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return std::make_unique<PosixFileReading>(std::move(file), expected);
}

std::unique_ptr<char[]> PosixTextFiles::NewFileRoom(std::size_t size) { return NewFileBytes(size); }

namespace {

std::unique_ptr<PosixTextSink> OpenReplacement(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string target = ReplacedFile(path);
    // A rename ignores the target's own permissions: a read-only file must be refused here.
    if (WriteRefused(target)) return nullptr;
    // A file of several names keeps none of them on a rename: refused, the file left whole.
    if (HasOtherNames(target)) return nullptr;
    RemoveLeftovers(target);
    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) return nullptr;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (::fchmod(fd, replacing ? (old.st_mode & 07777) : NewFileMode()) != 0 && replacing) {
        // Without the old permissions the new file would silently change who may read it.
        ::close(fd);
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::make_unique<PosixTextSink>(fd, std::move(temporary), target);
}

}  // namespace

std::unique_ptr<TextSink> PosixTextFiles::CreateReplacement(const std::string& path) {
    return OpenReplacement(path);
}

bool PosixTextFiles::ReplaceUtf8(const std::string& path, std::string_view text) {
    std::unique_ptr<PosixTextSink> sink = OpenReplacement(path);
    if (!sink) return false;
    sink->WriteBytes(text);
    return sink->Commit();
}

}  // namespace bermwise::platform::posix
