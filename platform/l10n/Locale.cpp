/*
 * Builds locales from codes and derives their language part. Codes are compared as written,
 * without changing case or separators, so "EN" does not match the table entry "en" and is shown as
 * its own code.
 */
#include "platform/l10n/Locale.h"

#include <cctype>
#include <utility>

namespace Engine::L10n
{
namespace
{

struct KnownLanguage
{
    const char* code;
    const char* name;
};

const KnownLanguage kLanguages[] = {
    {"en", "English"},    {"it", "Italian"}, {"fr", "French"},  {"es", "Spanish"}, {"de", "German"},
    {"pt", "Portuguese"}, {"nl", "Dutch"},   {"pl", "Polish"},  {"ru", "Russian"}, {"tr", "Turkish"},
    {"ja", "Japanese"},   {"ko", "Korean"},  {"zh", "Chinese"}, {"ar", "Arabic"},  {"sv", "Swedish"},
};

std::string LanguagePart(const std::string& code)
{
    // Both separators count: "pt-BR" and "pt_BR" give "pt".
    const size_t cut = code.find_first_of("-_");
    return cut == std::string::npos ? code : code.substr(0, cut);
}

} // namespace

Locale::Locale(std::string code, std::string displayName) : _code(std::move(code)), _displayName(std::move(displayName))
{
    // Reads _code, since the code parameter has already been moved from.
    if (_displayName.empty())
    {
        _displayName = _code;
    }
}

std::shared_ptr<Locale> Locale::FromCode(const std::string& code)
{
    const std::string language = LanguagePart(code);
    for (const auto& known : kLanguages)
    {
        if (language == known.code)
        {
            // The region is kept visible: "it" gives "Italian", "it-IT" gives "Italian (it-IT)".
            const std::string name = language == code ? known.name : std::string(known.name) + " (" + code + ")";
            return std::make_shared<Locale>(code, name);
        }
    }
    return std::make_shared<Locale>(code, code);
}

std::string Locale::LanguageCode() const
{
    return LanguagePart(_code);
}

} // namespace Engine::L10n
