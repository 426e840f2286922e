#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// Marks the root of one room variant: the environment it shows and the global level ids its shelves hold. Readers
// go through the properties, which clean up authoring slips (an end before the start, ids below 1).
class RoomVariantId final : public Engine::World::Component
{
  public:
    std::string id;
    int32_t startLevel = 1;
    int32_t endLevel = 1;
    int32_t requiredStarsToUnlockNext = 0;
    std::string nextVariantId;

    const std::string& Id() const { return id; }
    int32_t StartLevel() const;
    int32_t EndLevel() const;
    int32_t RequiredStarsToUnlockNext() const;
    const std::string& NextVariantId() const { return nextVariantId; }
    bool ContainsLevel(int32_t level) const { return StartLevel() <= level && level <= EndLevel(); }

    // "Env_Base:1-7", or "<null>" for none.
    static std::string TelemetryOf(const RoomVariantId* variant);

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Playground
