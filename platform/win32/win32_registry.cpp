// platform/win32/win32_registry.cpp - HKEY_CURRENT_USER through the wide registry functions.
#include <windows.h>

#include <variant>

#include "platform/cp932/cp932.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace bermwise::platform::win32 {
namespace {

/// A key path below HKEY_CURRENT_USER that the registry can hold: not empty, no empty part
/// (which would silently name the parent), no line break.
bool IsKeyPath(const std::string& key) {
    // "\A" and "A\" both have an empty part at an end; the search below finds one in the middle.
    if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
    if (key.find("\\\\") != std::string::npos) return false;
    return key.find_first_of("\r\n") == std::string::npos;
}

/// An open key, closed when the scope ends.
class Key {
public:
    // A refused path and a failed open both leave key_ null, so callers must check open() before
    // they use get().
    Key(const std::string& path, REGSAM access) {
        if (!IsKeyPath(path)) return;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, access, &key_) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~Key() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    [[nodiscard]] bool open() const noexcept { return key_ != nullptr; }
    [[nodiscard]] HKEY get() const noexcept { return key_; }

private:
    HKEY key_ = nullptr;
};

// Opens an existing key and never creates one, so a missing key makes the write fail. The size is
// in bytes, not characters.
bool SetValue(const std::string& key, const std::string& name, DWORD type, const void* data,
              DWORD size) {
    const Key open(key, KEY_SET_VALUE);
    if (!open.open()) return false;
    return RegSetValueExW(open.get(), Widen(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                          size) == ERROR_SUCCESS;
}

}  // namespace

bool Win32Registry::CreateKey(const std::string& key) {
    if (!IsKeyPath(key)) return false;
    HKEY created = nullptr;
    // This call also succeeds on a key that is already there, and it makes missing parents along
    // the way.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &created, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(created);
    return true;
}

// The temporary closes its handle at the end of the expression. A key that may not be read counts
// as missing.
bool Win32Registry::KeyExists(const std::string& key) { return Key(key, KEY_READ).open(); }

std::optional<std::string> Win32Registry::ReadString(const std::string& key,
                                                     const std::string& name,
                                                     std::size_t capacity) {
    if (!IsKeyPath(key)) return std::nullopt;
    const std::wstring wideKey = Widen(key);
    const std::wstring wideName = Widen(name);
    DWORD size = 0;
    // Without a buffer the call only reports the size in bytes. The flag refuses a value of
    // another type, which then reads as absent.
    if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), wideName.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // A reported size of 8 bytes gives 5 units, one of them spare. If the value outgrows this
    // before the second call, that call fails and the result is nullopt.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), wideName.c_str(), RRF_RT_REG_SZ, nullptr,
                     value.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The size is now what was really copied, terminator included; the loop below strips that and
    // any further trailing nulls.
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    std::string text = Narrow(value);
    // The host reads the value into a buffer of capacity code-page bytes with its terminator:
    // what would not fit there is not this value for us either.
    if (Cp932::Instance().ByteLength(text) + 1 > capacity) return std::nullopt;
    // With a capacity of 10, a text of 9 code-page bytes gets here and one of 10 does not.
    return text;
}

bool Win32Registry::WriteString(const std::string& key, const std::string& name,
                                const std::string& value) {
    const std::wstring wide = Widen(value);
    // REG_SZ data is stored with its terminator: "ab" is written as (2 + 1) * 2 = 6 bytes, an
    // empty text as 2.
    return SetValue(key, name, REG_SZ, wide.c_str(),
                    static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

bool Win32Registry::WriteDword(const std::string& key, const std::string& name,
                               std::uint32_t value) {
    const DWORD data = value;
    return SetValue(key, name, REG_DWORD, &data, sizeof data);
}

namespace {

// Deletes the key when it has no sub-keys and, with valuesToo false, no values either.
bool DeleteKeyHolding(const std::string& key, bool valuesToo) {
    {
        const Key open(key, KEY_READ);
        if (!open.open()) return false;
        DWORD subKeys = 0;
        DWORD values = 0;
        // Refused here rather than left to RegDeleteKeyW: the registry of some systems would
        // take the sub-keys with it.
        if (RegQueryInfoKeyW(open.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                             &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            subKeys != 0 || (!valuesToo && values != 0)) {
            return false;
        }
    }
    return RegDeleteKeyW(HKEY_CURRENT_USER, Widen(key).c_str()) == ERROR_SUCCESS;
}

}  // namespace

bool Win32Registry::DeleteKey(const std::string& key) { return DeleteKeyHolding(key, true); }

bool Win32Registry::DeleteEmptyKey(const std::string& key) { return DeleteKeyHolding(key, false); }

bool Win32Registry::WriteValues(const std::string& key, std::span<const RegistryValue> values) {
    // Must be asked before CreateKey, after which the key exists in either case and the rollback
    // could not tell a new key from an old one.
    const bool existed = KeyExists(key);
    if (!CreateKey(key)) return false;
    for (const RegistryValue& value : values) {
        const auto* text = std::get_if<std::string>(&value.data);
        const bool written = text != nullptr
                                 ? WriteString(key, value.name, *text)
                                 : WriteDword(key, value.name, std::get<std::uint32_t>(value.data));
        if (!written) {
            // Deleting the key takes the values already written with it. A key that existed before
            // keeps those values, and parents made by CreateKey stay.
            if (!existed) static_cast<void>(DeleteKey(key));
            return false;
        }
    }
    return true;
}

}  // namespace bermwise::platform::win32
