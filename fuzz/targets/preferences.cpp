// A preferences file as the disk might hold it after damage, or as another program left it: opening must return,
// and a value saved afterwards must read back in the next run.
#include "platform/prefs/Preferences.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Engine::Prefs::Preferences;
    const std::string path = (Fuzz::FreshScratchFolder() / "prefs.sqlite").string();
    Fuzz::WriteFile(path, Fuzz::Text(data, size));
    Engine::Core::Log::ScopedCapture quiet;
    Fuzz::Guard(
        [&]
        {
            Preferences::ResetForTests();
            Preferences::Open(path);
            Preferences::GetInt("count");
            Preferences::GetFloat("volume");
            Preferences::GetString("locale");
            Preferences::HasKey("");
            Preferences::SetInt("fuzz.saved", 42);
            Preferences::SetString("fuzz.text", "kept");
            Preferences::Save();

            Preferences::ResetForTests();
            Preferences::Open(path);
            Fuzz::Require(Preferences::GetInt("fuzz.saved") == 42 && Preferences::GetString("fuzz.text") == "kept",
                          "a value saved after opening a damaged file did not read back");
        });
    Preferences::ResetForTests();
    return 0;
}
