/*
 * Cleans a room variant's authored numbers on every read while leaving the stored fields as they
 * were, and lists those fields by name in a table built on first use.
 */
#include "game/rooms/RoomVariantId.h"

#include "platform/core/Fields.h"
#include "platform/core/Format.h"

#include <algorithm>

namespace QLX::Playground
{

int32_t RoomVariantId::StartLevel() const
{
    return std::max(1, startLevel);
}

int32_t RoomVariantId::EndLevel() const
{
    // The end never falls below the cleaned start, so the range holds at least one level: start 8
    // with end 3 reads as 8 to 8.
    return std::max(1, std::max(endLevel, startLevel));
}

int32_t RoomVariantId::RequiredStarsToUnlockNext() const
{
    return std::max(0, requiredStarsToUnlockNext);
}

std::string RoomVariantId::TelemetryOf(const RoomVariantId* variant)
{
    if (variant == nullptr)
        return "<null>";
    return Engine::Core::Format("{0}:{1}-{2}", variant->Id(), variant->StartLevel(), variant->EndLevel());
}

const Engine::Core::FieldList& RoomVariantId::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<RoomVariantId>()
            .Add("id", &RoomVariantId::id)
            .Add("startLevel", &RoomVariantId::startLevel)
            .Add("endLevel", &RoomVariantId::endLevel)
            .Add("requiredStarsToUnlockNext", &RoomVariantId::requiredStarsToUnlockNext)
            .Add("nextVariantId", &RoomVariantId::nextVariantId);
    return list;
}

} // namespace QLX::Playground
