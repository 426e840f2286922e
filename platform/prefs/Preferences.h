#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Prefs
{

// The key-value preferences store. Values are int32, float32 or UTF-8 text, tagged with their type; keys are any
// text, stored verbatim. Everything lives in memory after the first use: a write is visible to the next read at
// once, and Save() commits all changes to the SQLite store in one transaction, so a process killed at any moment
// leaves the last saved state intact (unsaved writes are lost). Quitting the app saves. A damaged database file is
// moved aside ("<file>.corrupt-<unix time>"), logged and replaced by an empty store.
class Preferences
{
  public:
    // A key stored under another type reads as the default (the key stays).
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Errors are logged and the changes kept for the next Save.
    static void Save();

    // Saves the open store (if any) and opens the one at `path`. Without a call, the first use opens
    // DefaultPath() of the current data folder.
    static void Open(const std::string& path);
    // "<persistent data>/prefs.sqlite".
    static std::string DefaultPath();
    // The file of the open store ("" before the first use).
    static std::string CurrentPath();
    // Forgets everything without saving; the next use opens DefaultPath() afresh.
    static void ResetForTests();
};

} // namespace Engine::Prefs
