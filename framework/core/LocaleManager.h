#pragma once

#include "framework/core/IService.h"
#include "platform/core/Event.h"
#include "platform/engine/Task.h"
#include "platform/l10n/Locale.h"

#include <memory>
#include <string>

namespace DIVovoziDozo
{

// The app's one locale service over the localisation package: it waits for the package, makes sure the default and
// fallback locales exist, restores the locale the player chose last time (or selects the default) and changes the
// locale on request, remembering the choice under "divovozidozo.locale" and notifying LocaleChanged.
class LocaleManager : public IService
{
  public:
    static constexpr const char* PreferenceKey = "divovozidozo.locale";

    // The manager once made; null before.
    static std::shared_ptr<LocaleManager> Instance() { return _instance; }

    // Returns the existing manager (the arguments are then ignored), or makes one, runs its initialisation, makes
    // it Instance and registers it when no LocaleManager is registered. A failed initialisation fails the task and
    // leaves Instance unset.
    static Engine::World::Task<std::shared_ptr<LocaleManager>>
    CreateAsync(bool rememberPreference, std::string defaultLocaleCode, std::string fallbackLocaleCode);

    // Selects the locale when it differs from the selected one, stores its code when asked to remember (saving the
    // preferences at once), then raises LocaleChanged. A null locale is ignored. Completes at once.
    Engine::World::Task<> SetLocaleAsync(Engine::L10n::LocalePtr newLocale, bool rememberPreference);

    // Exact, case-sensitive code; a code missing from the list gives a new locale (added to the package) rather
    // than null. Null for a blank code or when the locale cannot be made.
    Engine::L10n::LocalePtr FindLocale(const std::string& localeCode);

    // Raised after every effective change, with the newly selected locale.
    Engine::Core::Event<const Engine::L10n::LocalePtr&> LocaleChanged;

    // Forgets the manager (tests).
    static void ResetState() { _instance.reset(); }

  private:
    Engine::World::Task<> InitializeAsync(bool rememberPreference, std::string defaultLocaleCode,
                                          std::string fallbackLocaleCode);
    static void EnsureLocale(const std::string& localeCode);

    static std::shared_ptr<LocaleManager> _instance;
};

} // namespace DIVovoziDozo
