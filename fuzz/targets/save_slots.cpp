// Save data as the disk might hold it: the slot list, one slot's data and a raw blob file, separated by lines
// "----". The first two are stored as valid blobs (their hashes made here, so the fuzzer reaches what lies behind
// the hash check); the third is written as file bytes. The slot system must start, and whatever it then saves
// must read back.
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "framework/services/save/SaveSystemService.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Log.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Task.h"
#include "platform/io/Paths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DIVovoziDozo;
using Services::Save::SaveBlobFactory;
using Services::Save::SaveBlobSerializer;

// The same two constants seed the stored data and configure the slot system; if they differed, the
// system would look under other keys than the seeded ones.
constexpr const char* kMetaKey = "fuzz/save-system/meta";
constexpr const char* kSlotPrefix = "fuzz/save-system/slots/";

// Runs frames until the task ends, then hands on exactly what Result() returns. Callers pass
// temporary tasks, so a result must be copied within the same statement, as "const auto loaded"
// does.
template <class T> decltype(auto) Await(const Engine::World::Task<T>& task)
{
    // A finished task runs no frame. The limit of 50 turns a task that never ends into a finding
    // instead of a hang.
    for (int i = 0; i < 50 && !task.IsCompleted(); ++i)
        Engine::World::FrameLoop::RunFrame();
    Fuzz::Require(task.IsCompleted(), "a save operation never completed");
    if constexpr (std::is_void_v<T>)
        task.Result();
    else
        return task.Result();
}

// The blob serializer must give back what it wrote.
void RoundTripBlob(const std::string& text)
{
    const auto blob = SaveBlobSerializer::FromJson(text);
    if (!blob)
        return;
    // The first output is compared with the second, not with the input, because accepted text may
    // be laid out differently from what ToJson writes.
    const std::string written = SaveBlobSerializer::ToJson(blob);
    const auto again = SaveBlobSerializer::FromJson(written);
    Fuzz::Require(again && SaveBlobSerializer::ToJson(again) == written, "a save blob does not round-trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // There is at least one part even for empty input, so parts[0] exists; the other two need the
    // size checks below. Separator lines after the third part begins stay in its text.
    const std::vector<std::string> parts = Fuzz::Parts(data, size, 3);
    Engine::Core::Log::ScopedCapture quiet;
    // One Guard per part, so a refusal of one does not keep the others from being tried.
    for (const std::string& part : parts)
        Fuzz::Guard([&] { RoundTripBlob(part); });

    const auto& folder = Fuzz::FreshScratchFolder();
    Engine::IO::Paths::SetPersistentDataOverride(folder.string());
    // A manual clock gives code that reads time through Clock the same start on each run, so a
    // finding can be replayed.
    Engine::Core::Clock::SetProvider(std::make_shared<Engine::Core::ManualClock>(
        Engine::Core::DateTime(2024, 3, 10, 12, 0, 0, 0, Engine::Core::DateTimeKind::Utc)));
    Engine::World::ResetEngineForTests();
    EventBus::ResetForTests();
    ServicesLocator::ResetForTests();
    Fuzz::Guard(
        [&]
        {
            auto local = std::make_shared<Services::Save::JsonLocalSaveProvider>();
            local->Save(kMetaKey, SaveBlobFactory::Create(parts[0], 0));
            if (parts.size() > 1)
                local->Save(std::string(kSlotPrefix) + "fuzzslot", SaveBlobFactory::Create(parts[1], 0));
            if (parts.size() > 2)
            {
                // Written past Save, so Load meets raw bytes that no blob was built around. The
                // file name and the key "fuzz/raw" belong together and must change together.
                Fuzz::WriteFile(std::filesystem::path(local->SaveFolder()) / "fuzz_raw.json", parts[2]);
                local->Load("fuzz/raw");
            }
            auto saves = std::make_shared<Services::Save::SaveService>(local, nullptr, false);
            auto system = std::make_shared<SaveSystem::SaveSystemService>(
                saves, local,
                SaveSystem::SaveSystemConfiguration(kMetaKey, kSlotPrefix, true, true, "Profile 1", false));
            // Not guarded on its own: if start-up throws, the outer Guard takes it as a refusal
            // and the steps below are skipped.
            Await(system->InitializeAsync());
            // Loading and creating may each refuse without ending the input, so the save check
            // below still runs on whatever slot is active.
            Fuzz::Guard([&] { Await(system->LoadRawAsync()); });
            Fuzz::Guard([&] { Await(system->CreateSlotAsync("Fuzz", false)); });
            // Leaves only the lambda; the resets at the end still run.
            if (system->ActiveSlot() == nullptr)
                return;
            const std::string payload = R"({"coins":7,"name":"fuzz"})";
            Await(system->SaveJsonAsync(payload, "Progress"));
            // Compared as exact text, so even a change of spacing or key order in the payload
            // counts as a finding.
            const auto loaded = Await(system->LoadRawAsync());
            Fuzz::Require(loaded.has_value() && *loaded == payload, "data saved to the active slot did not read back");

            // The next run reads the same slot list and data.
            auto again = std::make_shared<SaveSystem::SaveSystemService>(
                saves, local,
                SaveSystem::SaveSystemConfiguration(kMetaKey, kSlotPrefix, true, true, "Profile 1", false));
            // The restart is simulated by a second slot system over the same save service and
            // provider. It has to find the slot list and active slot through them, not in the
            // first system's members.
            Await(again->InitializeAsync());
            Fuzz::Require(again->ActiveSlot() != nullptr &&
                              again->ActiveSlot()->SlotId() == system->ActiveSlot()->SlotId(),
                          "the active slot changed between runs");
            const auto reread = Await(again->LoadRawAsync());
            Fuzz::Require(reread.has_value() && *reread == payload, "saved data did not survive a restart");
            // Loops over a copy because deleting may change the list that Slots() returns. Each
            // delete has its own Guard, so one refusal does not stop the rest.
            for (const auto& slot : std::vector(again->Slots()))
                Fuzz::Guard([&] { Await(again->DeleteSlotAsync(slot->SlotId())); });
        });
    // Reached after success and refusal alike, since Guard swallows ordinary errors. One process
    // runs many inputs, so global state left here would leak into the next one.
    ServicesLocator::ResetForTests();
    EventBus::ResetForTests();
    Engine::World::ResetEngineForTests();
    Engine::Core::Clock::SetProvider(nullptr);
    Engine::IO::Paths::ResetOverrides();
    return 0;
}
