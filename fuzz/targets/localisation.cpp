// Localisation data as a translator's files might hold it: the settings asset, then string tables, separated by
// lines "----" (settings, the table of the first locale, the table of every other locale). The package must
// initialise or refuse, and every lookup and format must give a text.
#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/l10n/LocalArgument.h"
#include "platform/l10n/LocalText.h"
#include "platform/l10n/Localization.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Engine::L10n;
    using Engine::World::MainThread;
    const std::vector<std::string> parts = Fuzz::Parts(data, size, 3);
    Engine::Core::Log::ScopedCapture quiet;
    MainThread::ResetForTests();
    Localization::ResetForTests(
        [&parts](const std::string& path) -> std::optional<std::string>
        {
            if (path == "Localization/LocalizationSettings")
                return parts[0];
            if (parts.size() < 2)
                return std::nullopt;
            // "Localization/<table>/<code>": the first locale's table, then one for every other.
            const bool first = Localization::AvailableLocales().empty() ||
                               path.ends_with("/" + Localization::AvailableLocales().front()->Code());
            return first || parts.size() < 3 ? parts[1] : parts[2];
        });
    const LocalArguments arguments{42, std::string("Ada"), 2.5, true};
    Fuzz::Guard(
        [&]
        {
            Localization::InitializationOp();
            MainThread::Drain();
            for (const LocalePtr& locale : Localization::AvailableLocales())
            {
                Localization::SetSelectedLocale(locale);
                for (const char* key : {"greeting", "coins", "welcome", "broken", ""})
                {
                    for (const std::string& table : {std::string("TestTable"), std::string("UI")})
                    {
                        Fuzz::Guard([&] { Localization::ResolveEntry(table, key); });
                        LocalText text(table, key, arguments);
                        text.GetLocalizedString();
                    }
                }
            }
        });
    for (const std::string& part : parts)
        Fuzz::Guard([&] { FormatArguments(part, arguments); });
    Localization::ResetForTests();
    MainThread::ResetForTests();
    return 0;
}
