#pragma once

#include "platform/core/Fields.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine::L10n
{

struct LocaleEntry
{
    std::string code;
    std::string name;

    static const Core::FieldList& Fields();
};

// The authored localisation settings ("Localization/LocalizationSettings" under the resources): the locales in
// the order offered to the player, the locale selected at start, the locale that fills missing entries, and the
// string tables loaded by the initialisation. A table's text for a locale lives in
// "Localization/<table>/<code>.json" as one JSON object of key -> text.
class LocalizationSettings
{
  public:
    static constexpr const char* ResourcePath = "Localization/LocalizationSettings";

    std::vector<LocaleEntry> locales;
    std::string defaultLocale;
    std::string fallbackLocale;
    std::vector<std::string> tables;

    static const Core::FieldList& Fields();

    // Tolerant read: members of the wrong kind keep their defaults. Malformed text or a non-object gives none and
    // the reason in `error`.
    static std::optional<LocalizationSettings> FromJson(const std::string& text, std::string& error);
    static std::string TablePath(const std::string& table, const std::string& localeCode);
};

} // namespace Engine::L10n
