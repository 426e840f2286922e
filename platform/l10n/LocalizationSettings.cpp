/*
 * Turns the text of the settings asset into a LocalizationSettings and builds the resource path of
 * a string table. FromJson fails only for text that does not parse or whose root is not an object;
 * below the root it keeps what has the expected kind and skips the rest. The two Fields() lists
 * describe the same members to code that walks field lists.
 */
#include "platform/l10n/LocalizationSettings.h"

#include "platform/io/JsonValue.h"

namespace Engine::L10n
{

const Core::FieldList& LocaleEntry::Fields()
{
    // Built on the first call and shared afterwards. The names match the keys FromJson looks up by
    // hand, so renaming one means changing both.
    static const Core::FieldList list =
        Core::FieldList::Of<LocaleEntry>().Add("code", &LocaleEntry::code).Add("name", &LocaleEntry::name);
    return list;
}

const Core::FieldList& LocalizationSettings::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<LocalizationSettings>()
                                            .Add("locales", &LocalizationSettings::locales)
                                            .Add("defaultLocale", &LocalizationSettings::defaultLocale)
                                            .Add("fallbackLocale", &LocalizationSettings::fallbackLocale)
                                            .Add("tables", &LocalizationSettings::tables);
    return list;
}

std::optional<LocalizationSettings> LocalizationSettings::FromJson(const std::string& text, std::string& error)
{
    IO::JsonValue root;
    if (!IO::JsonValue::TryParse(text, root, &error))
    {
        return std::nullopt;
    }
    if (!root.IsObject())
    {
        error = "the settings are not a JSON object";
        return std::nullopt;
    }
    LocalizationSettings settings;
    // A missing or wrongly typed list is no failure: it leaves settings.locales empty.
    if (const auto* locales = root.Find("locales"); locales != nullptr && locales->IsArray())
    {
        for (const auto& item : locales->Items())
        {
            LocaleEntry entry;
            if (!item.IsObject())
            {
                continue;
            }
            if (const auto* code = item.Find("code"))
            {
                code->TryGetString(entry.code);
            }
            if (const auto* name = item.Find("name"))
            {
                name->TryGetString(entry.name);
            }
            // The code is required because it ends the path made by TablePath; the name is
            // optional. So {"code": "en"} is kept with an empty name, and {"name": "English"} is
            // dropped.
            if (!entry.code.empty())
            {
                settings.locales.push_back(std::move(entry));
            }
        }
    }
    if (const auto* value = root.Find("defaultLocale"))
    {
        value->TryGetString(settings.defaultLocale);
    }
    if (const auto* value = root.Find("fallbackLocale"))
    {
        value->TryGetString(settings.fallbackLocale);
    }
    if (const auto* tables = root.Find("tables"); tables != nullptr && tables->IsArray())
    {
        for (const auto& item : tables->Items())
        {
            std::string name;
            // ["ui", 3, ""] gives just "ui".
            if (item.TryGetString(name) && !name.empty())
            {
                settings.tables.push_back(std::move(name));
            }
        }
    }
    return settings;
}

std::string LocalizationSettings::TablePath(const std::string& table, const std::string& localeCode)
{
    // ("ui", "en") gives "Localization/ui/en", without ".json" because resource readers take paths
    // without extension.
    return "Localization/" + table + "/" + localeCode;
}

} // namespace Engine::L10n
