/*
 * Builds short text descriptions of components, scene objects and the level countdown, and writes
 * trace lines to the engine log. Both Describe overloads check their pointer first and then share
 * one formatter, so their output has the same layout.
 */
#include "game/play/PlayDiagnostics.h"

#include "game/board/HUDTimer.h"

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

#include <cstdint>
#include <cstdio>

namespace QLX::Playground
{

namespace
{
const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

std::string Line(const std::string& type, const Engine::World::SceneObject& object, int64_t id)
{
    const Engine::World::Scene scene = object.Scene();
    // An object without a valid scene gets an empty scene name, and the active state takes its
    // parents into account.
    return type + " '" + object.Name() + "' scene='" + (scene.IsValid() ? scene.Name() : std::string()) +
           "' active=" + TrueFalse(object.ActiveInHierarchy()) + " id=" + std::to_string(id);
}
} // namespace

std::string PlayDiagnostics::Describe(const Engine::World::Component* component)
{
    // The null test must come first, since the second test dereferences the pointer.
    if (component == nullptr || component->IsPendingDestroy())
        return "<null>";
    return Line(Engine::Core::TypeRegistry::TypeNameOf(*component), component->Object(), component->InstanceId());
}

std::string PlayDiagnostics::Describe(const Engine::World::SceneObject* object)
{
    if (object == nullptr || object->IsPendingDestroy())
        return "<null>";
    return Line("SceneObject", *object, object->InstanceId());
}

std::string PlayDiagnostics::DescribeTimer(const Runtime::HUDTimer* timer)
{
    if (timer == nullptr || timer->IsPendingDestroy())
        return "<null>";
    char remaining[32];
    // Two decimals are always written, so 42.5 reads "42.50"; snprintf cuts off anything longer
    // than the buffer.
    std::snprintf(remaining, sizeof remaining, "%.2f", static_cast<double>(timer->TimeRemaining()));
    return std::string("running=") + TrueFalse(timer->IsRunning()) + " paused=" + TrueFalse(timer->IsPaused()) +
           " remaining=" + remaining;
}

void PlayDiagnostics::Trace(std::string_view prefix, std::string_view message)
{
    // Nothing is inserted between the two parts, so the prefix must bring its own separator.
    std::string line(prefix);
    line.append(message);
    Engine::Core::Log::Info(line);
}

} // namespace QLX::Playground
