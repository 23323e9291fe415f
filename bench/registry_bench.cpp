// bench/registry_bench.cpp - the installer's registry work on a hive as large as real exports:
// an uninstall (the record's key found, the store probed, the key removed) and a registration
// (the eight values in one change), each over N keys of other programs, through the real file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "platform/posix/registry_file.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace bermwise;

constexpr char kRecordKey[] = "Software\\Brannock\\Kolvane\\Add-in\\bermwise";

// N sections of another program with three values each: about 60 bytes a key.
std::string ForeignHive(int keys) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (int k = 0; k < keys; ++k) {
        text += "[HKEY_CURRENT_USER\\Software\\Vendor\\Product\\Item" + std::to_string(k) +
                "]\r\n\"Name\"=\"item\"\r\n\"Size\"=dword:00000010\r\n\r\n";
    }
    return text;
}

std::vector<platform::RegistryValue> Record() {
    std::vector<platform::RegistryValue> record;
    for (const char* name : {"Caption", "Description", "Module", "Version", "Vendor", "Argument"})
        record.push_back({name, std::string(name)});
    record.push_back({"Icon", std::uint32_t{0}});
    record.push_back({"Import", std::uint32_t{0xFFFFFFFFu}});
    return record;
}

void BM_UninstallAndRegister(benchmark::State& state) {
    test::TempDir dir;
    platform::posix::PosixTextFiles text;
    const std::string path = dir.File("HKCU.reg");
    test::WriteBytes(path, ForeignHive(static_cast<int>(state.range(0))));
    platform::posix::RegistryFile store(path, text);
    const std::vector<platform::RegistryValue> record = Record();
    if (!store.WriteValues(kRecordKey, record)) std::abort();
    for (auto _ : state) {
        // What `install /u` asks of the store, then what `install` writes back.
        if (!store.KeyExists(kRecordKey) || !store.CreateKey(kRecordKey) ||
            !store.DeleteKey(kRecordKey) || !store.WriteValues(kRecordKey, record)) {
            state.SkipWithError("the store refused");
            break;
        }
    }
    state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_UninstallAndRegister)
    ->Arg(2500)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
