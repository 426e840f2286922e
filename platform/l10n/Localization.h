#pragma once

#include "platform/core/Event.h"
#include "platform/l10n/Locale.h"
#include "platform/l10n/LocalizationSettings.h"
#include "platform/l10n/Operation.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::L10n
{

class LocalText;

// The localisation package: locales, the selected locale and the string tables. It starts on first use by
// reading the settings asset (the available locales and the default one are known at once); the string tables
// are read at the first main-thread drain after that, which completes the initialisation operation. Main thread
// only.
class Localization
{
  public:
    // Reads a resource by path without extension ("Localization/LocalizationSettings"); none when absent.
    using ResourceReader = std::function<std::optional<std::string>(const std::string& resourcePath)>;

    // The one initialisation operation. Throws InvalidOperationError when there is no settings asset.
    static Operation<void> InitializationOp();
    // The initialisation has completed (either way).
    static bool IsInitialized();

    // In authored order, then those added at run time.
    static std::vector<LocalePtr> AvailableLocales();
    // Exact, case-sensitive code; none when absent.
    static LocalePtr GetLocale(std::string_view code);
    static void AddLocale(const LocalePtr& locale);
    static LocalePtr SelectedLocale();
    // A different locale raises SelectedLocaleChanged, then every bound LocalText re-raises StringChanged in the
    // order they were bound; the same one does nothing.
    static void SetSelectedLocale(const LocalePtr& locale);
    static LocalePtr FallbackLocale();

    static Core::Event<const LocalePtr&> SelectedLocaleChanged;

    // The text of one entry for the selected locale with the fallbacks (no arguments applied). Throws
    // KeyNotFoundError for a table that does not exist; a missing entry gives "" and one warning.
    static std::string ResolveEntry(const std::string& table, const std::string& key);

    // The default reader: text assets through Resources (assets/Resources, or the root a test set there).
    static ResourceReader ResourcesReader();
    // Forgets everything (locales, tables, the operation, bindings) and reads through `reader` from now on (none =
    // ResourcesReader()).
    static void ResetForTests(ResourceReader reader = {});
    static void ForceInitializationFailure(bool fail);

  private:
    friend class LocalText;
    static void Bind(LocalText* text);
    static void Unbind(LocalText* text);
};

} // namespace Engine::L10n
