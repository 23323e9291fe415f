// fuzz/registry_file_fuzz.cpp - arbitrary bytes as the hive file on disk, then an install's
// record written into it and an uninstall's removal. A file that is no hive is refused and stays
// byte for byte; in one that is, every key and value the record does not own survives both
// changes, and a rewrite of the rewritten file changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "platform/posix/registry_file.h"
#include "platform/posix/registry_hive.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace bermwise;
using platform::posix::EqualsNoCase;
using platform::posix::Hive;
using platform::posix::HiveEntry;

constexpr char kRecordKey[] = "Software\\Brannock\\Kolvane\\Add-in\\bermwise";
constexpr char kRecordSection[] =
    "HKEY_CURRENT_USER\\Software\\Brannock\\Kolvane\\Add-in\\bermwise";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "registry_file_fuzz: %s\n", what);
    std::abort();
}

struct Harness {
    platform::posix::PosixTextFiles text;
    test::TempDir dir;
    std::string path = dir.File("HKCU.reg");
};

Harness& TheHarness() {
    static Harness harness;
    return harness;
}

bool SameEntry(const HiveEntry& a, const HiveEntry& b) {
    if (a.name != b.name || a.kind != b.kind) return false;
    switch (a.kind) {
        case HiveEntry::Kind::String:
            return a.text == b.text;
        case HiveEntry::Kind::Dword:
            return a.dword == b.dword;
        case HiveEntry::Kind::Verbatim:
            return a.lines == b.lines;
    }
    return false;
}

// Every section of `before` but the record's is in `after` with the same entries in order.
void RequireForeignKept(const Hive& before, const Hive& after, const char* when) {
    if (after.preamble != before.preamble) Fail(when);
    for (const auto& key : before.keys) {
        if (EqualsNoCase(key.path, kRecordSection)) continue;
        const std::optional<std::size_t> at = after.Find(key.path);
        if (!at) Fail(when);
        const auto& kept = after.keys[*at].entries;
        if (kept.size() != key.entries.size()) Fail(when);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (!SameEntry(kept[i], key.entries[i])) Fail(when);
        }
    }
}

std::string ReadFile(const std::string& path) { return test::ReadBytes(path); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    test::WriteBytes(h.path, bytes);
    platform::posix::RegistryFile store(h.path, h.text);
    const std::optional<Hive> before = platform::posix::ParseHive(bytes);

    const std::vector<platform::RegistryValue> record = {
        {"Caption", std::string("目標標高確保(&G)")}, {"Module", std::string("bermwise.exe")},
        {"Argument", std::string("-a %1")},           {"Icon", std::uint32_t{0}},
        {"Import", std::uint32_t{0xFFFFFFFFu}},
    };
    const bool written = store.WriteValues(kRecordKey, record);
    if (!before) {
        if (written || ReadFile(h.path) != bytes) Fail("a file that is no hive was changed");
        return 0;
    }
    if (!written) Fail("a hive refused the record");
    const std::string first = ReadFile(h.path);
    const std::optional<Hive> after = platform::posix::ParseHive(first);
    if (!after) Fail("the rewritten file is no hive");
    RequireForeignKept(*before, *after, "a foreign key or value was lost by the install");
    if (store.ReadString(kRecordKey, "Module", 260) != "bermwise.exe") Fail("the record is gone");

    // The same record again: the file in the writer's form is its own rewrite.
    if (!store.WriteValues(kRecordKey, record) || ReadFile(h.path) != first)
        Fail("a second rewrite changed the file");

    // A key below the record (some other program's) keeps it: the host's own rule.
    if (before->HasSubKeys(kRecordSection)) {
        if (store.DeleteKey(kRecordKey)) Fail("a key with sub-keys was removed");
        return 0;
    }
    if (!store.DeleteKey(kRecordKey)) Fail("the record could not be removed");
    const std::optional<Hive> removed = platform::posix::ParseHive(ReadFile(h.path));
    if (!removed) Fail("the file after the uninstall is no hive");
    RequireForeignKept(*before, *removed, "a foreign key or value was lost by the uninstall");
    if (store.KeyExists(kRecordKey)) Fail("the record's key is still there");
    return 0;
}
