/*
 * Keeps one runner component and forwards routines to it. Run obtains the runner through
 * GetOrCreate, which returns the remembered instance, adopts an object with the runner's name, or
 * builds a hidden persistent one. OnCreate and OnDestroy keep the static reference in step with
 * the component's life, and OnAppQuit closes GetOrCreate.
 */
#include "framework/core/CoroutineRunner.h"

#include "platform/core/Errors.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

namespace DIVovoziDozo
{

Engine::World::Ref<CoroutineRunner> CoroutineRunner::_instance;
bool CoroutineRunner::_isShuttingDown = false;

Engine::World::RoutineHandle CoroutineRunner::Run(Engine::World::Routine routine)
{
    if (!routine.IsValid())
        throw Engine::Core::ArgumentNullError("routine");
    CoroutineRunner* runner = GetOrCreate();
    if (runner == nullptr)
        throw Engine::Core::InvalidOperationError("CoroutineRunner is shutting down.");
    return runner->StartRoutine(std::move(routine));
}

void CoroutineRunner::Stop(const Engine::World::RoutineHandle& handle)
{
    if (!handle.IsValid() || !_instance)
        return;
    _instance->StopRoutine(handle);
}

void CoroutineRunner::StopAll()
{
    if (_instance)
        _instance->StopAllRoutines();
}

void CoroutineRunner::EnsureBootstrapped()
{
    GetOrCreate();
}

void CoroutineRunner::ResetState()
{
    _instance = nullptr;
    _isShuttingDown = false;
}

CoroutineRunner* CoroutineRunner::GetOrCreate()
{
    using namespace Engine::World;
    // Tested before the instance, so after quit Run throws even while the runner is still alive.
    // Stop and StopAll do not come through here and still reach it.
    if (_isShuttingDown)
        return nullptr;
    if (_instance)
        return _instance.Get();
    CoroutineRunner* runner = nullptr;
    if (SceneObject* existing = FindObject(RunnerName))
    {
        runner = existing->GetComponent<CoroutineRunner>();
        if (runner == nullptr)
            runner = existing->AddComponent<CoroutineRunner>();
    }
    else
    {
        SceneObject& object = SceneObject::Create(RunnerName);
        object.SetHidden(true);
        Scenes::MarkPersistent(object);
        runner = object.AddComponent<CoroutineRunner>();
    }
    // Set here as well, so the reference is right whether or not OnCreate has run by now.
    _instance = runner;
    return runner;
}

void CoroutineRunner::OnCreate()
{
    // A second runner removes its whole object, not just this component, and leaves the first one
    // in charge.
    if (_instance && _instance.Get() != this)
    {
        Engine::World::Destroy(Object());
        return;
    }
    _instance = this;
    // Only a root object can be made persistent; a runner placed under another object stays in its scene.
    if (Transform().Parent() == nullptr)
        Engine::World::Scenes::MarkPersistent(Object());
}

void CoroutineRunner::OnDestroy()
{
    // A duplicate being destroyed is not the recorded instance, so it must not clear the live
    // runner's reference.
    if (_instance.Get() == this)
        _instance = nullptr;
}

void CoroutineRunner::OnAppQuit()
{
    _isShuttingDown = true;
}

} // namespace DIVovoziDozo
