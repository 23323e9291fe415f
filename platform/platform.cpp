// platform/platform.cpp - the process-wide set of platform interfaces.
#include "platform/platform.h"

#include <cassert>

namespace bermwise::platform {
namespace {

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

void TextSink::WriteLines(std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t end = lines.find("\r\n");
        WriteLine(lines.substr(0, end));
        if (end == std::string_view::npos) return;
        lines.remove_prefix(end + 2);
    }
}

const Services& Current() noexcept { return Installed(); }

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

std::vector<std::string> TextLines::Strings() const { return {lines_.begin(), lines_.end()}; }

}  // namespace bermwise::platform
