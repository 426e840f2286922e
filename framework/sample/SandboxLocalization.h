#pragma once

#include "platform/l10n/LocalArgument.h"

#include <map>
#include <string>
#include <vector>

namespace DIVovoziDozo::Samples
{

// The sample's own four-language text table: the "SandboxLocalization" CSV text asset when the resources folder has
// one, else the table built into the code. The language follows the locale the localisation package has selected.
class SandboxLocalization
{
  public:
    struct Entry
    {
        Entry() = default;
        Entry(std::string en, std::string it, std::string fr, std::string es, bool formatted);

        // "it", "fr" and "es" pick their column; any other code the English one. An empty text stays empty.
        const std::string& Resolve(const std::string& localeCode) const;

        std::string En;
        std::string It;
        std::string Fr;
        std::string Es;
        bool IsFormatted = false;
    };

    using Table = std::map<std::string, Entry>;

    static constexpr const char* ResourceName = "SandboxLocalization";

    // The text of the key in the current language, formatted with the arguments when there are any. A key missing
    // from the table gives the key itself (formatted alike); a text whose placeholders do not fit stays unformatted.
    static std::string Get(const std::string& entryKey, const Engine::L10n::LocalArguments& arguments = {});
    // The selected locale's code, trimmed, lower case and cut to two letters; "en" without one.
    static std::string ResolveLocaleCode();
    static const Table& Entries();

    // Reads the CSV text. False (and the built-in table to be used) when the header is too short; `issues` lists
    // what was odd (short header, duplicate keys).
    static bool TryParseCsv(const std::string& text, Table& table, std::vector<std::string>& issues);
    static Table BuiltInTable();

    // Forgets the built table so that the next use reads the resources again (tests).
    static void ResetForTests();

  private:
    static void EnsureBuilt();
};

} // namespace DIVovoziDozo::Samples
