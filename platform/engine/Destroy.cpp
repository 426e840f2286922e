/*
 * Turns destroy calls into lifecycle requests: a positive delay becomes an absolute game-time
 * deadline, other delays make a plain request, and DestroyNow takes the immediate path.
 */
#include "platform/engine/Destroy.h"

#include "platform/engine/Time.h"
#include "platform/engine/detail/Lifecycle.h"

namespace Engine::World
{

void Destroy(SceneObject& object, float delaySeconds)
{
    // At game time 10 a delay of 2.5 gives 12.5; zero, negative and NaN delays take the other
    // branch.
    if (delaySeconds > 0.0f)
        detail::RequestDestroyAfter(object, Time::GameTimeExact() + delaySeconds);
    else
        detail::RequestDestroy(object);
}

void Destroy(Component& component, float delaySeconds)
{
    if (delaySeconds > 0.0f)
        detail::RequestDestroyAfter(component, Time::GameTimeExact() + delaySeconds);
    else
        detail::RequestDestroy(component);
}

void DestroyNow(SceneObject& object)
{
    detail::DestroyObjectNow(object);
}

void DestroyNow(Component& component)
{
    detail::DestroyComponentNow(component);
}

} // namespace Engine::World
