#pragma once

#include <memory>
#include <string>

namespace Engine::L10n
{

// A language, by code ("en", "it", "it-IT"). Locales are shared objects: the available list, the selected locale
// and callers hold the same instance, and "the same locale" means the same instance.
class Locale
{
  public:
    Locale(std::string code, std::string displayName);

    // Display name from the built-in table of common languages, else the code itself.
    static std::shared_ptr<Locale> FromCode(const std::string& code);

    const std::string& Code() const { return _code; }
    const std::string& DisplayName() const { return _displayName; }
    // "it-IT" -> "it"; a code without region gives itself.
    std::string LanguageCode() const;

  private:
    std::string _code;
    std::string _displayName;
};

using LocalePtr = std::shared_ptr<Locale>;

} // namespace Engine::L10n
