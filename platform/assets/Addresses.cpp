/*
 * Makes scene objects from string addresses, asynchronously and with failures and delays that
 * tests can inject. InstantiateAsync fills a shared state and posts Advance, which waits out the
 * delay, calls Make to build the instance or record an error, and calls Finish to wake those
 * waiting. The handle and the posted work share that state, which is how Release can cancel a
 * request still under way. Address names, injected failures and the delay live in one process-wide
 * table.
 */
#include "platform/assets/Addresses.h"

#include "platform/assets/detail/InstantiateState.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Templates.h"

#include <map>

namespace Engine::Assets
{

namespace
{

// std::less<> lets the maps be searched with a string_view without building a string.
struct Table
{
    std::map<std::string, std::string, std::less<>> templates;
    std::map<std::string, std::exception_ptr, std::less<>> failures;
    int delayFrames = 0;
};

Table& Shared()
{
    static Table table;
    return table;
}

using StatePtr = std::shared_ptr<InstantiateHandle::State>;

// Rethrowing is how the text inside an exception_ptr is reached. The pointer must not be null;
// InjectFailure keeps null out of the table.
std::string MessageOf(const std::exception_ptr& error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

void Finish(const StatePtr& state, const InstantiateHandle& handle)
{
    // Set before anyone is told, so a callback that looks at the handle finds it finished.
    state->done = true;
    // Waiters get an empty reference after a failure or an early release, not an exception; the
    // error itself stays in the state.
    state->completion.TrySetResult(state->status == AsyncOperationStatus::Succeeded ? state->result
                                                                                    : World::Ref<World::SceneObject>());
    // The list is moved out first, so a callback that registers another one does not change the
    // vector being looped over.
    auto callbacks = std::move(state->callbacks);
    state->callbacks.clear();
    for (const auto& callback : callbacks)
    {
        try
        {
            callback(handle);
        }
        catch (const std::exception& error)
        {
            Core::Log::Error("[Addresses] A completion handler for '" + state->address + "' failed: " + error.what());
        }
    }
}

void Fail(const StatePtr& state, std::exception_ptr error)
{
    Core::Log::Error("[Addresses] Instantiating the address '" + state->address + "' failed: " + MessageOf(error));
    state->status = AsyncOperationStatus::Failed;
    state->error = std::move(error);
}

// Resolves in two steps, address to template name and name to template. An injected failure is
// checked first and so wins over a registered address. Each way out has set the status, to
// Succeeded or through Fail.
void Make(const StatePtr& state)
{
    const Table& table = Shared();
    if (const auto injected = table.failures.find(state->address); injected != table.failures.end())
    {
        Fail(state, injected->second);
        return;
    }
    const auto entry = table.templates.find(state->address);
    if (entry == table.templates.end())
    {
        Fail(state, std::make_exception_ptr(
                        Core::KeyNotFoundError("No template is registered for the address '" + state->address + "'.")));
        return;
    }
    World::Transform* parent = state->parent.Get();
    // A null parent alone is ambiguous: hasParent tells a request for no parent from a parent
    // destroyed during the wait.
    if (state->hasParent && parent == nullptr)
    {
        Fail(state, std::make_exception_ptr(Core::MissingReferenceError(
                        "The parent for '" + state->address + "' was destroyed before the instance was made.")));
        return;
    }
    World::Template* original = World::Templates::Get(entry->second);
    if (original == nullptr)
    {
        Fail(state,
             std::make_exception_ptr(Core::KeyNotFoundError("The template '" + entry->second + "' of the address '" +
                                                            state->address + "' is not registered.")));
        return;
    }
    try
    {
        World::SceneObject& instance = World::Instantiate(*original, parent, state->inWorldSpace);
        state->result = World::Ref<World::SceneObject>(instance);
        state->status = AsyncOperationStatus::Succeeded;
    }
    catch (...)
    {
        Fail(state, std::current_exception());
    }
}

// Reposts itself once per frame while framesLeft counts down: a delay of 2 makes the instance on
// the third call.
void Advance(const InstantiateHandle& handle, const StatePtr& state, int framesLeft)
{
    if (framesLeft > 0)
    {
        World::MainThread::PostNextFrame([handle, state, framesLeft] { Advance(handle, state, framesLeft - 1); });
        return;
    }
    // A request released in the meantime makes nothing, but Finish still runs so that its waiters
    // are not left hanging.
    if (state->valid)
    {
        Make(state);
    }
    Finish(state, handle);
}

} // namespace

InstantiateHandle Addresses::InstantiateAsync(std::string_view address, World::Transform* parent, bool inWorldSpace,
                                              bool)
{
    auto state = std::make_shared<InstantiateHandle::State>();
    state->address = std::string(address);
    state->parent = World::Ref<World::Transform>(parent);
    state->hasParent = parent != nullptr;
    state->inWorldSpace = inWorldSpace;
    InstantiateHandle handle(state);

    // The first hop is the coming drain; an injected delay adds whole frames after it.
    const int delay = Shared().delayFrames;
    // The delay was read at the time of the request, so a later SetDelayFrames does not change
    // requests already posted.
    World::MainThread::Post([handle, state, delay] { Advance(handle, state, delay); });
    return handle;
}

// Works at either stage: before the instance exists, clearing valid makes Advance skip Make;
// afterwards the instance is destroyed.
void Addresses::Release(InstantiateHandle& handle)
{
    if (!handle.IsValid())
    {
        Core::Log::Warning("[Addresses] Release was called with an invalid handle.");
        return;
    }
    auto& state = *handle._state;
    state.valid = false;
    if (World::SceneObject* instance = state.result.Get())
    {
        World::Destroy(*instance);
    }
}

void Addresses::Register(std::string address, std::string templateName)
{
    Shared().templates[std::move(address)] = std::move(templateName);
}

bool Addresses::IsRegistered(std::string_view address)
{
    return Shared().templates.find(address) != Shared().templates.end();
}

void Addresses::InjectFailure(std::string address, std::exception_ptr error)
{
    // A null error withdraws the injected failure for that address.
    if (error == nullptr)
    {
        Shared().failures.erase(address);
        return;
    }
    Shared().failures[std::move(address)] = std::move(error);
}

void Addresses::SetDelayFrames(int frames)
{
    Shared().delayFrames = frames < 0 ? 0 : frames;
}

void Addresses::ResetForTests()
{
    // Requests still pending after this look their address up in the emptied table.
    Shared() = Table{};
}

} // namespace Engine::Assets
