#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <optional>

namespace QLX::Playground
{

class RoomLevelSelector;

// A developer action for test runs and playtests: "Debug/Room/Complete Room" gives every level of the room on show
// three stars the way a won level does (the match sent to the server, the device's progress saved), so the shelves,
// the star gate and the door follow at once. Registered while the room is live.
class RoomDeveloperCommands final : public Engine::World::Component
{
  public:
    static constexpr const char* CompleteRoomCommand = "Debug/Room/Complete Room";

    Engine::World::Ref<RoomLevelSelector> selector;

    // The running completion, for tests; none before the first.
    const std::optional<Engine::World::Task<>>& LastRun() const { return _last; }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void CompleteRoom();
    // Static: the room may go (a scene load) while the results travel; it is reached again by reference.
    static Engine::World::Task<> CompleteRoomAsync(Engine::World::Ref<RoomLevelSelector> room, int32_t startId,
                                                   int32_t endId);

    uint64_t _command = 0;
    std::optional<Engine::World::Task<>> _last;
};

} // namespace QLX::Playground
