/*
 * Turns the framework settings into a started LocaleManager, without waiting for the result. Null
 * settings, or settings with localisation switched off, start nothing.
 */
#include "framework/core/LocalizationBootstrap.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/LocaleManager.h"

namespace DIVovoziDozo
{

void LocalizationBootstrap::Initialize(DIVovoziDozoSettings* settings)
{
    _settings = settings;
    if (settings == nullptr || !settings->InitializeLocalization())
        return;
    LocaleManager::CreateAsync(settings->RememberLocalePreference(), settings->DefaultLocaleCode(),
                               settings->FallbackLocaleCode())
        .Forget();
}

// Defined here because the header only forward-declares DIVovoziDozoSettings, while this file
// includes its full definition.
LocalizationBootstrap::LocalizationBootstrap() = default;
LocalizationBootstrap::~LocalizationBootstrap() = default;

} // namespace DIVovoziDozo
