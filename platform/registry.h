// platform/registry.h - the current user's registry hive: keys, string and DWORD values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/services.h"

namespace bermwise::platform {

/// One value of a registry record: a string, or a 32-bit DWORD.
struct RegistryValue {
    std::string name;
    std::variant<std::string, std::uint32_t> data;
};

/// The current user's registry hive. Keys are paths below HKEY_CURRENT_USER with "\" between
/// the parts ("Software\Brannock\Kolvane"); names and texts are UTF-8. A store that may not be
/// written (a read-only hive file) makes every change fail, CreateKey of an existing key too,
/// and is left as it was.
struct Registry {
    virtual ~Registry() = default;
    /// Creates the key (and its missing parents) or finds it; false when the store cannot be
    /// read or written.
    [[nodiscard]] virtual bool CreateKey(const std::string& key) = 0;
    /// True when the key exists.
    virtual bool KeyExists(const std::string& key) = 0;
    /// The string value `name` of key, when the key and the value exist, the value is a string,
    /// and its code-page bytes plus a terminator fit in capacity bytes.
    virtual std::optional<std::string> ReadString(const std::string& key, const std::string& name,
                                                  std::size_t capacity) = 0;
    /// Sets a string value of an existing key; false when the key is missing or the store
    /// cannot be written.
    [[nodiscard]] virtual bool WriteString(const std::string& key, const std::string& name,
                                           const std::string& value) = 0;
    /// Sets a 32-bit DWORD value of an existing key; false as for WriteString.
    [[nodiscard]] virtual bool WriteDword(const std::string& key, const std::string& name,
                                          std::uint32_t value) = 0;
    /// Deletes a key that has no sub-keys, with its values; false when it is missing, has
    /// sub-keys, or the store cannot be written.
    [[nodiscard]] virtual bool DeleteKey(const std::string& key) = 0;
    /// Deletes the key only when it holds neither sub-keys nor values; false when it is
    /// missing, holds something, or the store cannot be written.
    [[nodiscard]] virtual bool DeleteEmptyKey(const std::string& key) = 0;
    /// Creates the key (and its missing parents) when needed and sets every value, in order, as
    /// one change: a reader sees none of them or all, and an interruption leaves no partial
    /// record. False when the store cannot be written or a name or text cannot be stored; the
    /// store is then as it was. (A store that cannot change several values at once, such as the
    /// Windows registry, writes them in order and deletes a key it created for them again when
    /// one fails.)
    [[nodiscard]] virtual bool WriteValues(const std::string& key,
                                           std::span<const RegistryValue> values) = 0;
};

}  // namespace bermwise::platform
