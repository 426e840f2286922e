/*
 * Creates the single locale manager and drives the localisation package through it. Creation waits
 * for the package, adds the default and fallback locales, then selects the stored locale or else
 * the default. Both of those selections go through SetLocaleAsync, the same path as a later
 * request, so they raise LocaleChanged as well. Package errors are swallowed during start-up, so a
 * missing locale leaves the selection as it was.
 */
#include "framework/core/LocaleManager.h"

#include "framework/core/ServicesLocator.h"
#include "platform/core/Strings.h"
#include "platform/l10n/Localization.h"
#include "platform/prefs/Preferences.h"

namespace DIVovoziDozo
{

using Engine::L10n::Locale;
using Engine::L10n::LocalePtr;
using Engine::L10n::Localization;

std::shared_ptr<LocaleManager> LocaleManager::_instance;

Engine::World::Task<std::shared_ptr<LocaleManager>>
LocaleManager::CreateAsync(bool rememberPreference, std::string defaultLocaleCode, std::string fallbackLocaleCode)
{
    if (_instance)
        co_return _instance;
    auto manager = std::make_shared<LocaleManager>();
    co_await manager->InitializeAsync(rememberPreference, defaultLocaleCode, fallbackLocaleCode);
    // Published only after initialisation has finished, so Instance does not hand out a manager
    // whose start-up locale is still being chosen.
    _instance = manager;
    std::shared_ptr<LocaleManager> registered;
    // An earlier registration wins, in which case the locator keeps returning that one while
    // Instance returns this manager.
    if (!ServicesLocator::TryGet(registered))
        ServicesLocator::Register<LocaleManager>(manager);
    co_return manager;
}

Engine::World::Task<> LocaleManager::InitializeAsync(bool rememberPreference, std::string defaultLocaleCode,
                                                     std::string fallbackLocaleCode)
{
    // The package's own failure (or its missing settings) does not stop the locale choice.
    try
    {
        if (!Localization::IsInitialized())
            co_await Localization::InitializationOp();
    }
    catch (...)
    {
    }
    // Both locales are added before the stored code is looked up. The fallback is only made
    // available here; it is not selected.
    EnsureLocale(defaultLocaleCode);
    EnsureLocale(fallbackLocaleCode);

    if (rememberPreference)
    {
        const std::string stored = Engine::Prefs::Preferences::GetString(PreferenceKey, "");
        if (!Engine::Core::Strings::IsNullOrWhiteSpace(stored))
        {
            // A stored code that yields no locale falls through to the default below.
            if (LocalePtr locale = FindLocale(stored))
            {
                // Passes false because the code was just read from the preferences and needs no
                // second save.
                co_await SetLocaleAsync(locale, false);
                co_return;
            }
        }
    }
    if (Engine::Core::Strings::IsNullOrWhiteSpace(defaultLocaleCode))
        co_return;
    // Also false: the default is not the player's choice, so it must not be stored as one.
    if (LocalePtr locale = FindLocale(defaultLocaleCode))
        co_await SetLocaleAsync(locale, false);
}

void LocaleManager::EnsureLocale(const std::string& localeCode)
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(localeCode))
        return;
    try
    {
        if (Localization::GetLocale(localeCode))
            return;
        Localization::AddLocale(Locale::FromCode(localeCode));
    }
    catch (...)
    {
        // A locale that cannot be made or added is left out.
    }
}

LocalePtr LocaleManager::FindLocale(const std::string& localeCode)
{
    if (Engine::Core::Strings::IsNullOrWhiteSpace(localeCode))
        return nullptr;
    try
    {
        // Only an equal code matches: with "en" in the list, asking for "en-US" finds nothing here
        // and goes on to create that locale.
        for (const LocalePtr& locale : Localization::AvailableLocales())
            if (locale && locale->Code() == localeCode)
                return locale;
        LocalePtr created = Locale::FromCode(localeCode);
        Localization::AddLocale(created);
        return created;
    }
    catch (...)
    {
        return nullptr;
    }
}

Engine::World::Task<> LocaleManager::SetLocaleAsync(LocalePtr newLocale, bool rememberPreference)
{
    if (!newLocale)
        co_return;
    const LocalePtr selected = Localization::SelectedLocale();
    if (selected == newLocale)
        co_return;
    Localization::SetSelectedLocale(newLocale);
    if (rememberPreference && !newLocale->Code().empty())
    {
        Engine::Prefs::Preferences::SetString(PreferenceKey, newLocale->Code());
        Engine::Prefs::Preferences::Save();
    }
    // Raised last, so a handler that reads the preferences already finds the new code when it was
    // to be remembered.
    LocaleChanged.Raise(newLocale);
}

} // namespace DIVovoziDozo
