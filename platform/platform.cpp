// platform/platform.cpp - the process-wide set of platform interfaces.
#include "platform/platform.h"

#include <algorithm>
#include <cassert>

namespace bermwise::platform {
namespace {

// The set is built on the first call, so code that runs during static initialisation can already
// reach it. It is handed out by reference: ScopedServices overwrites it in place, and a reference
// got from Current() sees the change.
Services& Installed() noexcept {
    static Services services;
    return services;
}

template <class T>
T& Require(T* member) {
    assert(member != nullptr && "no platform service of this kind was installed");
    return *member;
}

}  // namespace

// Each "\r\n" ends a line instead of separating two, so "a\r\n\r\nb\r\n" writes "a", "" and "b"
// with no empty line after them. Empty input writes nothing, and a last line without "\r\n" is
// still written.
void TextSink::WriteLines(std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t end = lines.find("\r\n");
        WriteLine(lines.substr(0, end));
        if (end == std::string_view::npos) return;
        lines.remove_prefix(end + 2);
    }
}

const Services& Current() noexcept { return Installed(); }

// previous_ copies the installed set before it is overwritten. A null member of services means
// "leave as it is", so a caller can replace one interface and keep the rest.
ScopedServices::ScopedServices(const Services& services) noexcept : previous_(Installed()) {
    Services merged = services;
    auto keep = [](auto*& mine, auto* before) {
        if (mine == nullptr) mine = before;
    };
    keep(merged.text, previous_.text);
    keep(merged.files, previous_.files);
    keep(merged.process, previous_.process);
    keep(merged.clock, previous_.clock);
    keep(merged.dialogs, previous_.dialogs);
    keep(merged.registry, previous_.registry);
    keep(merged.windows, previous_.windows);
    keep(merged.locks, previous_.locks);
    Installed() = merged;
}

// Puts back the whole set, not just the members that were replaced, so nested scopes must end in
// the reverse order of their construction.
ScopedServices::~ScopedServices() { Installed() = previous_; }

TextFiles& Text() { return Require(Installed().text); }
FileSystem& Files() { return Require(Installed().files); }
Process& ThisProcess() { return Require(Installed().process); }
Clock& WallClock() { return Require(Installed().clock); }
Dialogs& Ui() { return Require(Installed().dialogs); }
Registry& CurrentUserRegistry() { return Require(Installed().registry); }
WindowList& Windows() { return Require(Installed().windows); }
FileLocks& Locks() { return Require(Installed().locks); }

TextLines::TextLines(std::vector<std::string> lines) : owned_(std::move(lines)) {
    // The strings stay where they are when owned_ moves: the views follow them.
    lines_.assign(owned_.begin(), owned_.end());
}

// Copies the characters, so the result may outlive this object, unlike the views in lines_.
std::vector<std::string> TextLines::Strings() const { return {lines_.begin(), lines_.end()}; }

void TextLines::PutInFront(std::span<const std::string> lines) {
    if (lines.empty()) return;
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size();
    // One block for them all, on the heap so that a move of these lines keeps it in place.
    auto text = std::make_unique<std::string>();
    text->reserve(size);
    for (const std::string& line : lines) text->append(line);
    std::vector<std::string_view> all;
    all.reserve(lines.size() + lines_.size());
    std::size_t at = 0;
    for (const std::string& line : lines) {
        // Views are taken only once the block is complete, since growing it could move its
        // characters. For "ab", "" and "c" they start at 0, 2 and 2.
        all.emplace_back(text->data() + at, line.size());
        at += line.size();
    }
    all.insert(all.end(), lines_.begin(), lines_.end());
    lines_ = std::move(all);
    // The views now in lines_ point into this block, so it has to be kept as long as they are.
    inFront_.push_back(std::move(text));
}

namespace {

/// The lines of a file read whole, handed out in parts of about partBytes.
class LinesInParts final : public TextParts {
public:
    LinesInParts(TextLines lines, std::size_t partBytes)
        : lines_(std::move(lines)), partBytes_(std::max<std::size_t>(partBytes, 1)) {}

    std::optional<TextLines> Next() override {
        std::vector<std::string> part;
        std::size_t bytes = 0;
        // A part takes at least one line, even one longer than partBytes_, so every call moves
        // forward until the lines run out. With partBytes_ 10 and lines of 4 characters, the count
        // goes 5, 10 and the part closes with two lines.
        while (next_ < lines_.size() && (part.empty() || bytes < partBytes_)) {
            part.emplace_back(lines_[next_++]);
            // The extra 1 stands for the line break, so that a long run of empty lines fills a
            // part too.
            bytes += part.back().size() + 1;
        }
        // Set along with the last line. Next() itself never gives nullopt here, only empty parts
        // past the end, so AtEnd() is what stops a reading loop.
        atEnd_ = next_ >= lines_.size();
        return TextLines(std::move(part));
    }

    [[nodiscard]] bool AtEnd() const override { return atEnd_; }

private:
    TextLines lines_;
    std::size_t partBytes_;
    std::size_t next_ = 0;
    bool atEnd_ = false;
};

}  // namespace

std::unique_ptr<TextParts> TextFiles::ReadTextParts(const std::string& path,
                                                    std::size_t partBytes) {
    // The whole file is read before the first part is handed out, so a read failure shows here as
    // nullptr and not midway through the parts.
    std::optional<TextLines> lines = ReadTextLines(path);
    if (!lines) return nullptr;
    return std::make_unique<LinesInParts>(std::move(*lines), partBytes);
}

}  // namespace bermwise::platform
