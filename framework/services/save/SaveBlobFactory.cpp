#include "framework/services/save/SaveBlobFactory.h"

#include "framework/core/CoreUtils.h"
#include "platform/core/Errors.h"
#include "platform/io/Hex.h"
#include "platform/io/Sha256.h"

#include <limits>
#include <memory>

namespace DIVovoziDozo::Services::Save
{

namespace
{

// Placed first in every hashed text. Chosen once: changing it makes every existing save on every device and in
// the cloud fail validation, so it must stay the same across builds and platforms that share saves.
constexpr std::string_view kHashPrefix = "DIVovoziDozoSaveV1";
static_assert(kHashPrefix.size() == 18);

} // namespace

SaveBlobPtr SaveBlobFactory::Create(std::string payloadJson, std::int64_t previousVersion)
{
    // The counter is 64 bits wide, so counting by one per save never runs out; only a crafted file can hold the
    // last value, and then the count stays there: merges order by time first, so the newer save still wins and no
    // write is ever refused for want of a version.
    const std::int64_t version =
        previousVersion < std::numeric_limits<std::int64_t>::max() ? previousVersion + 1 : previousVersion;
    const std::int64_t updatedAt = CoreUtils::CurrentUnixTimeSeconds();
    std::string hash = ComputeHash(payloadJson, version, updatedAt);
    return std::make_shared<const SaveBlob>(version, updatedAt, std::move(payloadJson), std::move(hash));
}

bool SaveBlobFactory::Validate(const SaveBlobPtr& blob)
{
    return Validate(blob.get());
}

bool SaveBlobFactory::Validate(const SaveBlob* blob)
{
    if (blob == nullptr || blob->PayloadJson().empty())
        return false;
    return ComputeHash(blob->PayloadJson(), blob->Version(), blob->UpdatedAtUnix()) == blob->Hash();
}

std::string SaveBlobFactory::ComputeHash(std::string_view payloadJson, std::int64_t version, std::int64_t updatedAt)
{
    std::string text;
    text.reserve(kHashPrefix.size() + payloadJson.size() + 32);
    text.append(kHashPrefix).append("|");
    text.append(std::to_string(version)).append("|");
    text.append(std::to_string(updatedAt)).append("|");
    text.append(payloadJson);
    return Engine::IO::Hex::Upper(Engine::IO::Sha256(text));
}

} // namespace DIVovoziDozo::Services::Save
