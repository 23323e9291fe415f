// tests/shell/batch_on_disk.h - the system's own files in a scratch folder that is also the
// program folder (where a batch's log goes), with a fixed clock and recorded message boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::test {

/// Installs the system's text files, file system and locks, and fakes for the process (its
/// folder the scratch folder), the clock and the message boxes, while it lives.
struct BatchOnDisk {
    TempDir dir;
    NativeTextFiles text;
    NativeFileSystem files;
    NativeFileLocks locks;
    FakeProcess process;
    FakeClock clock;
    FakeDialogs dialogs;
    platform::Services services = Services();
    const platform::ScopedServices installed{services};

    platform::Services Services() {
        process.programFolder = dir.path();
        platform::Services s;
        s.text = &text;
        s.files = &files;
        s.locks = &locks;
        s.process = &process;
        s.clock = &clock;
        s.dialogs = &dialogs;
        return s;
    }

    /// Writes the file name of the scratch folder with content's lines, in the host's code page.
    void Put(const std::string& name, const std::string& content) {
        std::vector<std::string> lines;
        std::string::size_type start = 0;
        for (auto end = content.find('\n'); end != std::string::npos;
             start = end + 1, end = content.find('\n', start)) {
            lines.push_back(content.substr(start, end - start));
        }
        ASSERT_TRUE(text.ReplaceLines(dir.File(name), lines));
    }
};

/// The lines of a CR LF text, without their line ends.
inline std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (auto end = bytes.find("\r\n"); end != std::string::npos;
         start = end + 2, end = bytes.find("\r\n", start)) {
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

}  // namespace bermwise::test
