#pragma once

#include "framework/services/save/SaveBlob.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace DIVovoziDozo::Services::Save
{

// Makes the next generation of a save and checks stored ones. The hash only detects corruption and hand edits:
// its prefix ships in the binary, so anyone can re-hash a save; never take a blob as proof of wallet or progress.
class SaveBlobFactory
{
  public:
    // Version previousVersion + 1 (the last 64-bit value is kept, never wrapped), stamped with the current Unix
    // time. Pass the version last loaded for the key, or 0 when there was none.
    static SaveBlobPtr Create(std::string payloadJson, std::int64_t previousVersion);
    // True when the hash matches payload, version and time exactly (case-sensitive). No blob or an empty payload
    // is never valid.
    static bool Validate(const SaveBlobPtr& blob);
    static bool Validate(const SaveBlob* blob);

  private:
    static std::string ComputeHash(std::string_view payloadJson, std::int64_t version, std::int64_t updatedAt);
};

} // namespace DIVovoziDozo::Services::Save
