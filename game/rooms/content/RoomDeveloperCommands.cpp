/*
 * Gives every level in the current room's id range three stars through a debug command. Enabling
 * the component registers the command and keeps its id, and disabling hands that id back. The
 * command checks for a selector and for a run in progress, then starts a coroutine that reports to
 * LevelProgressRuntime, flushes the match, and updates the selector last.
 */
#include "game/rooms/content/RoomDeveloperCommands.h"

#include "game/rooms/RoomLevelSelector.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/core/DebugCommands.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

#include <string>

namespace QLX::Playground
{

using Runtime::LevelProgressRuntime;

namespace
{
// One flag for the whole process, not per component: a run can outlive its room, and it must still
// block a second run started from the next one.
bool& Running()
{
    static bool running = false;
    return running;
}
} // namespace

const Engine::Core::FieldList& RoomDeveloperCommands::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<RoomDeveloperCommands>().Add("selector", &RoomDeveloperCommands::selector);
    return list;
}

void RoomDeveloperCommands::OnEnable()
{
    Engine::World::Ref<RoomDeveloperCommands> self(this);
    _command = Engine::Core::DebugCommands::Register(CompleteRoomCommand,
                                                     [self]
                                                     {
                                                         if (auto* c = self.Get())
                                                             c->CompleteRoom();
                                                     });
}

void RoomDeveloperCommands::OnDisable()
{
    Engine::Core::DebugCommands::Unregister(_command);
    _command = 0;
}

void RoomDeveloperCommands::CompleteRoom()
{
    RoomLevelSelector* room = selector.Get();
    if (room == nullptr || Running())
    {
        Engine::Core::Log::Warning("[RoomDeveloperCommands] Complete Room ignored: " +
                                       std::string(room == nullptr ? "no level selector." : "already running."),
                                   this);
        return;
    }
    _last = CompleteRoomAsync(room, room->StartLevelId(), room->EndLevelId());
}

Engine::World::Task<> RoomDeveloperCommands::CompleteRoomAsync(Engine::World::Ref<RoomLevelSelector> room,
                                                               int32_t startId, int32_t endId)
{
    Running() = true;
    // The destructor clears the flag however the coroutine ends, also through an exception, so a
    // failed run does not block the command for good.
    struct Done
    {
        ~Done() { Running() = false; }
    } done;
    // The results travel as a won level's do; the level being played, if any, is given back afterwards.
    const int32_t pending = LevelProgressRuntime::PendingLevelId();
    for (int32_t id = startId; id <= endId; ++id)
    {
        LevelProgressRuntime::SetPendingLevel(id);
        co_await LevelProgressRuntime::ReportResultAsync(3, 0, 0);
    }
    LevelProgressRuntime::SetPendingLevel(pending);
    const bool sent = co_await LevelProgressRuntime::FlushPendingMatchAsync();
    // The reference is tested again before each report because the room may go during a co_await.
    // The loop then stops early, with the results already reported above.
    for (int32_t id = startId; id <= endId && room.Get() != nullptr; ++id)
        co_await room->ReportLevelResultAsync(id, 3);
    Engine::Core::Log::Info("[RoomDeveloperCommands] Room complete levels=" + std::to_string(startId) + "-" +
                            std::to_string(endId) + " sent=" + (sent ? "True" : "False") + ".");
}

} // namespace QLX::Playground
