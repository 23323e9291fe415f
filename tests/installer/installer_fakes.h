// tests/installer/installer_fakes.h - in-memory stand-ins for the installer's own platform
// interfaces (registry, program files, its dialog, window titles), beside the shared fakes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "installer/installer.h"
#include "platform/platform.h"
#include "tests/support/fakes.h"

namespace bermwise::test {

/// A registry of keys with values in the order of their first writing. Key paths match exactly.
class FakeRegistry final : public platform::Registry {
public:
    struct Value {
        std::string name;
        std::optional<std::string> text;     // a string value
        std::optional<std::uint32_t> dword;  // a DWORD value
        friend bool operator==(const Value&, const Value&) = default;
    };

    std::map<std::string, std::vector<Value>> keys;
    std::set<std::string> refuseCreate;  // keys whose creation fails
    std::set<std::string> refuseWrite;   // value names whose writing fails
    bool refuseDelete = false;
    bool readOnly = false;  // a store that takes no change: CreateKey of an existing key fails too
    std::function<void(const std::string&)> beforeDelete;  // sees the state DeleteKey meets
    std::vector<std::size_t> capacities;                   // of every ReadString

    void SetString(const std::string& key, const std::string& name, const std::string& text) {
        keys[key].push_back(Value{name, text, std::nullopt});
    }

    bool CreateKey(const std::string& key) override {
        if (readOnly || refuseCreate.count(key) != 0) return false;
        keys[key];
        return true;
    }
    bool KeyExists(const std::string& key) override { return keys.count(key) != 0; }
    std::optional<std::string> ReadString(const std::string& key, const std::string& name,
                                          std::size_t capacity) override {
        capacities.push_back(capacity);
        const Value* value = Find(key, name);
        if (value == nullptr || !value->text || value->text->size() + 1 > capacity) return {};
        return value->text;
    }
    bool WriteString(const std::string& key, const std::string& name,
                     const std::string& value) override {
        return Write(key, Value{name, value, std::nullopt});
    }
    bool WriteDword(const std::string& key, const std::string& name, std::uint32_t value) override {
        return Write(key, Value{name, std::nullopt, value});
    }
    bool DeleteKey(const std::string& key) override {
        if (beforeDelete) beforeDelete(key);
        if (readOnly || refuseDelete || HasSubKeys(key)) return false;
        return keys.erase(key) != 0;
    }
    bool DeleteEmptyKey(const std::string& key) override {
        const auto k = keys.find(key);
        if (k == keys.end() || !k->second.empty() || HasSubKeys(key)) return false;
        return DeleteKey(key);
    }
    [[nodiscard]] bool HasSubKeys(const std::string& key) const {
        const std::string below = key + "\\";
        const auto next = keys.lower_bound(below);
        return next != keys.end() && next->first.rfind(below, 0) == 0;
    }
    /// All or nothing, as the store promises: a refused key or value name leaves every key as
    /// it was. Counted in recordWrites.
    bool WriteValues(const std::string& key,
                     std::span<const platform::RegistryValue> values) override {
        ++recordWrites;
        if (readOnly) return false;
        for (std::string part = key;; part = part.substr(0, part.rfind('\\'))) {
            if (refuseCreate.count(part) != 0) return false;
            if (part.find('\\') == std::string::npos) break;
        }
        for (const auto& value : values) {
            if (refuseWrite.count(value.name) != 0) return false;
        }
        for (std::string part = key;; part = part.substr(0, part.rfind('\\'))) {
            keys[part];
            if (part.find('\\') == std::string::npos) break;
        }
        for (const auto& value : values) {
            const auto* text = std::get_if<std::string>(&value.data);
            Write(key, text ? Value{value.name, *text, std::nullopt}
                            : Value{value.name, std::nullopt, std::get<std::uint32_t>(value.data)});
        }
        return true;
    }
    int recordWrites = 0;

private:
    const Value* Find(const std::string& key, const std::string& name) const {
        const auto k = keys.find(key);
        if (k == keys.end()) return nullptr;
        for (const Value& v : k->second) {
            if (v.name == name) return &v;
        }
        return nullptr;
    }
    bool Write(const std::string& key, Value value) {
        const auto k = keys.find(key);
        if (readOnly || k == keys.end() || refuseWrite.count(value.name) != 0) return false;
        auto same = std::find_if(k->second.begin(), k->second.end(),
                                 [&](const Value& v) { return v.name == value.name; });
        if (same != k->second.end()) {
            *same = std::move(value);
        } else {
            k->second.push_back(std::move(value));
        }
        return true;
    }
};

/// Program files: a write succeeds in the listed folders only.
class FakeProgramFiles final : public platform::ProgramFiles {
public:
    char separator = '/';
    std::set<std::string> folders;
    std::map<std::string, std::vector<unsigned char>> written;

    char FolderSeparator() override { return separator; }
    bool WriteProgram(const std::string& path, std::span<const unsigned char> bytes) override {
        const std::string folder = path.substr(0, path.rfind(separator));
        if (bytes.empty() || folders.count(folder) == 0) return false;
        written[path].assign(bytes.begin(), bytes.end());
        return true;
    }
};

/// The confirmation dialog, answered at once by the button the test chose.
class ScriptedInstallDialog final : public platform::InstallDialogs {
public:
    enum class Answer { Start, Cancel, NoDisplay };
    Answer answer = Answer::Start;
    std::vector<platform::InstallDialogContent> shown;

    bool RunInstallDialog(const platform::InstallDialogContent& content,
                          const std::function<void()>& onStart) override {
        if (answer == Answer::NoDisplay) return false;
        shown.push_back(content);
        if (answer == Answer::Start) onStart();
        return true;
    }
};

class FakeWindows final : public platform::WindowList {
public:
    std::vector<std::string> titles;
    std::vector<std::string> TopLevelTitles() override { return titles; }
};

/// Every fake the installer takes, wired together.
struct InstallerFakes {
    FakeRegistry registry;
    FakeFileSystem files;
    FakeProgramFiles programs;
    FakeProcess process;
    FakeDialogs dialogs;
    ScriptedInstallDialog installDialog;
    FakeWindows windows;

    installer::InstallerPlatform Platform() {
        return {registry, files, programs, process, dialogs, installDialog, windows};
    }
};

}  // namespace bermwise::test
