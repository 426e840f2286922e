#pragma once

namespace Engine::World
{

class Component;
class SceneObject;

// Deferred to the end of the frame: the target is flagged pending at once (skipped by every search, no OnStart or
// OnUpdate, its routines do not resume) and destroyed at the frame's destroy flush with OnDisable then OnDestroy
// over its subtree in pre-order. With a delay, the request is made once that much scaled game time has passed.
void Destroy(SceneObject& object, float delaySeconds = 0.0f);
void Destroy(Component& component, float delaySeconds = 0.0f);
// The same callbacks, now (temporaries, tests).
void DestroyNow(SceneObject& object);
void DestroyNow(Component& component);

} // namespace Engine::World
