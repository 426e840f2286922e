// A bank manifest as a mod or a damaged file might hold it: parsed, then every event's clips rendered. Rendering
// must stay within the bank's sample budget and give finite samples whatever the numbers say.
#include "fuzz/FuzzSupport.h"
#include "platform/audio/detail/BankManifest.h"

#include <cmath>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Engine::Audio::detail;
    Fuzz::Guard(
        [&]
        {
            BankManifest bank;
            std::string error;
            // The folder does not exist: file clips fail to read and are skipped with a warning.
            if (!ParseBankManifest(std::string(Fuzz::Text(data, size)), "Fuzz", "/nonexistent-bank-folder", bank,
                                   error))
                return;
            std::vector<std::string> warnings;
            std::int64_t total = 0;
            for (EventEntry& entry : bank.Events)
            {
                Fuzz::Require(std::isfinite(entry.Def->Volume) && std::isfinite(entry.Def->MaxDistance) &&
                                  std::isfinite(entry.Def->FadeOutSeconds),
                              "a manifest number became infinite");
                LoadEventSamples(bank, entry, warnings);
                for (const auto& clip : entry.Def->Clips)
                {
                    total += static_cast<std::int64_t>(clip->Samples.size());
                    for (float sample : clip->Samples)
                        Fuzz::Require(std::isfinite(sample), "a synthesized sample is not finite");
                }
            }
            Fuzz::Require(total <= BankManifest::SynthSampleBudget, "a bank rendered more than its sample budget");
        });
    return 0;
}
