// text/paths.cpp - Windows-style paths and the two helpers that ask the platform.
#include "text/paths.h"

#include "platform/files.h"
#include "platform/text_files.h"
#include "text/text_detail.h"
#include "text/utf8.h"

namespace bermwise::text {
namespace {

// The host's paths separate folders with "\"; Windows opens a path written with "/" the same
// way, and our own POSIX paths use "/": both split everywhere, so that the result and
// definitions files land beside the project however its path was written.
constexpr std::string_view kFolderSeparators = "\\/";

}  // namespace

std::string SplitPath(std::string_view path, std::int32_t mode, std::string& folder,
                      std::string& base, std::string& ext) {
    const std::size_t last = path.find_last_of(kFolderSeparators);
    const std::size_t nameStart = last == std::string_view::npos ? 0 : last + 1;
    const std::string_view name = path.substr(nameStart);
    const std::size_t dot = name.find('.');
    folder.assign(path.substr(0, nameStart));
    if (dot == std::string_view::npos) {
        base.assign(name);
        ext.clear();
    } else {
        base.assign(name.substr(0, dot));
        ext.assign(name.substr(dot + 1));
    }
    switch (mode) {
        case 0:
            return folder;
        case 1:
            return base;
        case 2:
            return ext;
        case 3:
            return std::string(name);
        case 4:
            return folder + base;
        default:
            return {};
    }
}

std::string SplitPath(std::string_view path, std::int32_t mode) {
    std::string folder;
    std::string base;
    std::string ext;
    return SplitPath(path, mode, folder, base, ext);
}

std::string AddTrailingSeparator(std::string_view text, std::string_view separator) {
    const std::string_view mark = detail::FirstCharacter(separator, "\\");
    std::string result(text);
    if (!detail::EndsWith(text, mark)) result.append(mark);
    return result;
}

bool FileExists(const std::string& path) { return platform::Files().FileExists(path); }

std::int32_t AnsiByteLength(std::string_view text) { return platform::Text().AnsiByteLength(text); }

}  // namespace bermwise::text
