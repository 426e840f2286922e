// A JSON text as an authored asset, a record or a plain value: the value reader must round-trip what it accepts,
// and the record and asset readers must end with a clear refusal or a record, whatever the text holds.
#include "fuzz/FuzzSupport.h"
#include "game/levels/LevelGenProfile.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/io/Json.h"
#include "platform/io/JsonValue.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLX::Runtime::LevelGenProfile::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Engine::IO::JsonValue;
    const std::string_view text = Fuzz::Text(data, size);
    Engine::Core::Log::ScopedCapture quiet;
    Fuzz::Guard(
        [&]
        {
            JsonValue value;
            if (!JsonValue::TryParse(text, value))
                return;
            const std::string once = value.ToString();
            JsonValue again;
            Fuzz::Require(JsonValue::TryParse(once, again), "a JSON value written back does not parse");
            Fuzz::Require(again.ToString() == once, "a JSON value does not write back the same after a round trip");
        });
    Fuzz::Guard(
        [&]
        {
            const auto profile = Engine::IO::Json::FromJson<QLX::Runtime::LevelGenProfile>(text);
            Engine::IO::Json::FromJson<QLX::Runtime::LevelGenProfile>(Engine::IO::Json::ToJson(profile));
        });
    Fuzz::Guard(
        [&]
        {
            const auto& folder = Fuzz::FreshScratchFolder();
            Fuzz::WriteFile(folder / "Profile.json", text);
            Engine::Assets::Resources::SetRoot(folder.string());
            Engine::Assets::Resources::Load<QLX::Runtime::LevelGenProfile>("Profile");
        });
    Engine::Assets::Resources::ResetForTests();
    return 0;
}
