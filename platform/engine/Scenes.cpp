/*
 * Queues scene loads and unloads and carries them out later: LoadAsync and UnloadAsync only append
 * an operation, and Step performs it and completes its task. Builders, queue and step counter live
 * in one SceneTable, while the loaded list, the active scene and the persistent scene live in the
 * shared WorldState. A SceneOperation shares its state with the queue, so a caller can hold back
 * or abandon a load until Step reaches it. Errors thrown by event handlers or builders are logged,
 * so the operation still runs to its end.
 */
#include "platform/engine/Scenes.h"

#include "platform/core/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/TaskCompletionSource.h"
#include "platform/engine/detail/Lifecycle.h"

#include <algorithm>
#include <deque>
#include <map>

namespace Engine::World
{

Core::Event<Scene, LoadSceneMode> Scenes::SceneLoaded;
Core::Event<Scene> Scenes::SceneUnloaded;
Core::Event<Scene, Scene> Scenes::ActiveSceneChanged;

namespace detail
{
struct SceneOperationState
{
    enum class Kind
    {
        Load,
        Unload,
    };
    Kind kind = Kind::Load;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Single;
    // Set at the request for an unload, but only once the scene is activated for a load.
    std::shared_ptr<SceneData> target;
    // Step takes an operation only when this is below its own number: stamped 5, it runs in step
    // 6, while one requested during step 6 is stamped 6 and waits for step 7.
    std::uint64_t requestedAtStep = 0;
    float progress = 0;
    bool activationAllowed = true;
    bool done = false;
    bool abandoned = false;
    TaskCompletionSource<> completion;
};
} // namespace detail

namespace
{
using OA = detail::ObjectAccess;
using OpState = detail::SceneOperationState;

struct SceneTable
{
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, Scenes::Builder, std::less<>> builders;
    std::deque<std::shared_ptr<OpState>> queue;
    std::uint64_t step = 0;
};

SceneTable& Table()
{
    // Allocated once and never deleted, so the table stays usable while other statics are
    // destroyed at exit.
    static SceneTable* table = new SceneTable();
    return *table;
}

detail::WorldState& W()
{
    return detail::WorldState::Get();
}

auto LogHandlerError()
{
    return [](std::exception_ptr error) { detail::LogCaught(error, nullptr); };
}

void RaiseActiveChanged(const Scene& previous, const Scene& next)
{
    Scenes::ActiveSceneChanged.RaiseCatching(LogHandlerError(), false, previous, next);
}

// OnDisable/OnDestroy of every object of the scene (roots in order), then it is gone.
void UnloadNow(const std::shared_ptr<detail::SceneData>& data)
{
    // The front is read again each round because destroy callbacks may add or remove roots; a root
    // added meanwhile is destroyed too. The local copy keeps the object in memory, and it is
    // erased here only if destroying it left it in place.
    while (!data->roots.empty())
    {
        auto root = data->roots.front();
        detail::DestroyObjectNow(*root);
        if (!data->roots.empty() && data->roots.front() == root)
            data->roots.erase(data->roots.begin());
    }
    data->live = false;
    data->loaded = false;
    // The caller's pointer must live outside this list and w.active, since both drop theirs here
    // and the event below still needs the data.
    std::erase(W().scenes, data);
    // Cleared before the event, so when the active scene goes, SceneUnloaded handlers find no
    // active scene.
    if (W().active == data)
        W().active.reset();
    Scenes::SceneUnloaded.RaiseCatching(LogHandlerError(), false, Scene(data));
}

void Activate(OpState& op)
{
    auto found = Table().builders.find(op.name);
    // Copied, so a builder that registers its own name again does not replace the function being
    // run.
    Scenes::Builder builder = found != Table().builders.end() ? found->second : Scenes::Builder();
    detail::WorldState& w = W();
    // Taken before the unloads, which reset w.active.
    Scene previousActive = w.active ? Scene(w.active) : Scene();

    if (op.mode == LoadSceneMode::Single)
    {
        // Iterates over a copy because UnloadNow erases from w.scenes.
        auto loaded = w.scenes;
        for (const auto& scene : loaded)
            UnloadNow(scene);
    }

    auto data = std::make_shared<detail::SceneData>();
    data->kind = detail::SceneData::Kind::Regular;
    data->handle = detail::NextSceneHandle();
    data->name = op.name;
    data->loaded = true;
    w.scenes.push_back(data);
    Scene scene(data);

    // Objects made while no scene was there (before the first one, or during an unload) join the new scene first.
    auto waiting = std::move(w.staging->roots);
    // A moved-from container has no guaranteed content, so it is emptied explicitly.
    w.staging->roots.clear();
    for (const auto& root : waiting)
        OA::Link(root, nullptr, data.get(), data->roots.size());

    // The outer value is put back after the builder, also when it throws, since the catch below
    // lets execution go on to that point.
    detail::SceneData* outer = w.building;
    w.building = data.get();
    ++w.buildDepth;
    try
    {
        if (builder)
            builder(scene);
    }
    catch (...)
    {
        detail::LogError("The builder of scene '" + op.name + "' failed; the scene keeps what was built.");
        detail::LogCaught(std::current_exception(), nullptr);
    }
    --w.buildDepth;
    w.building = outer;

    // An additive load becomes active only if no scene is. With A active, loading B additively
    // leaves A active, while a single load raises the change from A, by then unloaded, to B,
    // before B's objects are activated.
    if (op.mode == LoadSceneMode::Single || !w.active)
    {
        w.active = data;
        RaiseActiveChanged(previousActive, scene);
    }

    data->live = true;
    // A separate list, so roots added while these are activated do not disturb it.
    std::vector<SceneObject*> roots;
    for (const auto& root : data->roots)
        roots.push_back(root.get());
    detail::ActivateTogether(roots);

    Scenes::SceneLoaded.RaiseCatching(LogHandlerError(), false, scene, op.mode);
    if (!w.firstSceneLoaded)
    {
        // Set before the hooks run, so a load completed from inside one does not start the phase
        // again.
        w.firstSceneLoaded = true;
        StartupHooks::Run(StartupPhase::AfterFirstSceneLoad);
    }

    // The target and flags are set before the task completes, so whoever observes completion finds
    // the finished scene.
    op.target = data;
    op.progress = 1;
    op.done = true;
    op.completion.TrySetResult();
}

void PerformUnload(OpState& op)
{
    detail::WorldState& w = W();
    const auto& data = op.target;
    // Checked again because earlier operations may have changed the loaded set since the request.
    // With A and B loaded and both unloads queued, A goes and B then stays with a warning; the
    // operation completes either way.
    const bool stillThere = data->loaded && std::find(w.scenes.begin(), w.scenes.end(), data) != w.scenes.end();
    if (stillThere && w.scenes.size() > 1)
    {
        // Read first, because UnloadNow clears the active scene.
        const bool wasActive = w.active == data;
        Scene previous(data);
        UnloadNow(data);
        if (wasActive && !w.scenes.empty())
        {
            w.active = w.scenes.front();
            RaiseActiveChanged(previous, Scene(w.active));
        }
    }
    else if (stillThere)
    {
        detail::LogWarning("Scene '" + data->name + "' was not unloaded: it is the only loaded scene.");
    }
    op.progress = 1;
    op.done = true;
    op.completion.TrySetResult();
}

bool IsRoot(SceneObject& object)
{
    return OA::ParentOf(object) == nullptr;
}

void MoveRootTo(SceneObject& root, detail::SceneData& target)
{
    // Returning early keeps the root's place among its siblings.
    if (OA::ContainerOf(root) == &target)
        return;
    // Holds the unlinked object until Link has attached it to the target; activation is refreshed
    // only afterwards, against the new scene.
    auto owned = OA::Unlink(root);
    OA::Link(owned, nullptr, &target);
    detail::RefreshActivation(root);
}
} // namespace

void Scenes::Register(std::string name, Builder builder)
{
    if (name.empty())
        throw Core::ArgumentNullError("name");
    Table().builders[std::move(name)] = std::move(builder);
}

bool Scenes::IsRegistered(std::string_view name)
{
    return Table().builders.find(name) != Table().builders.end();
}

SceneOperation Scenes::LoadAsync(std::string_view name, LoadSceneMode mode)
{
    // Only the name is checked here. The builder is looked up at activation, so one registered
    // again in between is the one that runs.
    if (!IsRegistered(name))
    {
        detail::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered.");
        // The empty operation reports progress 0 and never done, and its Completion throws.
        return {};
    }
    auto op = std::make_shared<OpState>();
    op->kind = OpState::Kind::Load;
    op->name = std::string(name);
    op->mode = mode;
    op->requestedAtStep = Table().step;
    Table().queue.push_back(op);
    return SceneOperation(op);
}

SceneOperation Scenes::UnloadAsync(const Scene& scene)
{
    detail::WorldState& w = W();
    const auto& data = scene.Data();
    if (!data || !data->loaded || data->kind != detail::SceneData::Kind::Regular)
        return {};
    if (w.scenes.size() <= 1)
        return {};
    auto op = std::make_shared<OpState>();
    op->kind = OpState::Kind::Unload;
    op->name = data->name;
    op->target = data;
    op->requestedAtStep = Table().step;
    Table().queue.push_back(op);
    return SceneOperation(op);
}

Scene Scenes::Active()
{
    return W().active ? Scene(W().active) : Scene();
}

bool Scenes::SetActive(const Scene& scene)
{
    const auto& data = scene.Data();
    if (!data || !data->loaded || data->kind != detail::SceneData::Kind::Regular)
        return false;
    detail::WorldState& w = W();
    if (w.active == data)
        return true;
    Scene previous = Active();
    w.active = data;
    RaiseActiveChanged(previous, scene);
    return true;
}

Scene Scenes::FindLoaded(std::string_view name)
{
    // The persistent scene is searched first, so it wins over a regular scene of the same name.
    for (const Scene& scene : LoadedScenes())
        if (scene.Name() == name)
            return scene;
    return {};
}

std::vector<Scene> Scenes::LoadedScenes()
{
    std::vector<Scene> scenes{Scene(W().persistent)};
    for (const auto& data : W().scenes)
        if (data->loaded)
            scenes.emplace_back(data);
    return scenes;
}

Scene Scenes::PersistentScene()
{
    return Scene(W().persistent);
}

void Scenes::MarkPersistent(SceneObject& root)
{
    if (!root.IsAlive())
        throw Core::MissingReferenceError();
    if (!IsRoot(root) || root.IsTemplate())
    {
        detail::LogWarning("Only root objects can be made persistent; '" + root.Name() + "' is not one.", &root);
        return;
    }
    MoveRootTo(root, *W().persistent);
}

void Scenes::MoveToScene(SceneObject& root, const Scene& scene)
{
    if (!root.IsAlive())
        throw Core::MissingReferenceError();
    const auto& data = scene.Data();
    // The scene's kind is not checked, unlike in SetActive, so a loaded persistent scene is
    // accepted as a target.
    if (!data || !data->loaded)
        throw Core::ArgumentError("scene", "The scene is not loaded.");
    if (!IsRoot(root) || root.IsTemplate())
    {
        detail::LogWarning("Only root objects can be moved to another scene; '" + root.Name() + "' is not one.", &root);
        return;
    }
    MoveRootTo(root, *data);
}

void Scenes::Step()
{
    SceneTable& t = Table();
    const std::uint64_t step = ++t.step;
    // A load waiting for permission holds back the loads queued behind it, which keeps load order,
    // but unloads still go ahead.
    bool loadHeld = false;
    // Works on a copy, since builders and event handlers may queue more operations while this loop
    // runs.
    auto ops = std::vector<std::shared_ptr<OpState>>(t.queue.begin(), t.queue.end());
    for (const auto& op : ops)
    {
        if (op->done || op->abandoned || op->requestedAtStep >= step)
            continue;
        if (op->kind == OpState::Kind::Unload)
        {
            PerformUnload(*op);
            continue;
        }
        if (loadHeld)
            continue;
        // Set before the permission check, so a held load shows 0.9 until it is allowed and
        // activated in a later step.
        op->progress = 0.9f;
        if (!op->activationAllowed)
        {
            loadHeld = true;
            continue;
        }
        Activate(*op);
    }
    std::erase_if(t.queue, [](const auto& op) { return op->done || op->abandoned; });
}

void Scenes::UnloadAllForQuit()
{
    detail::WorldState& w = W();
    // Copied because each unload erases its scene from the list.
    auto scenes = w.scenes;
    for (const auto& scene : scenes)
        UnloadNow(scene);
    // The persistent scene is never in the loaded list nor active, so the same unload fits it.
    auto persistent = w.persistent;
    UnloadNow(persistent);
}

void Scenes::ResetForTests()
{
    SceneTable& t = Table();
    // The step counter and the loaded scenes are left as they are.
    t.queue.clear();
    SceneLoaded.Clear();
    SceneUnloaded.Clear();
    ActiveSceneChanged.Clear();
}

float SceneOperation::Progress() const
{
    return _state ? _state->progress : 0.0f;
}

bool SceneOperation::IsDone() const
{
    return _state && _state->done;
}

bool SceneOperation::ActivationAllowed() const
{
    return _state && _state->activationAllowed;
}

void SceneOperation::SetActivationAllowed(bool allowed)
{
    if (_state)
        _state->activationAllowed = allowed;
}

void SceneOperation::Abandon()
{
    // Only an unfinished load can be abandoned. Its task is cancelled at once, while the queue
    // entry stays until the next Step skips and removes it.
    if (!_state || _state->done || _state->abandoned || _state->kind != OpState::Kind::Load)
        return;
    _state->abandoned = true;
    _state->completion.TrySetCanceled();
}

Scene SceneOperation::Scene() const
{
    // Invalid until done; for an unload it is the scene the request named. The World:: prefix is
    // needed because this method's name hides the type.
    return _state && _state->done ? World::Scene(_state->target) : World::Scene();
}

Task<> SceneOperation::Completion() const
{
    if (!_state)
        throw Core::InvalidOperationError("The scene operation is empty.");
    return _state->completion.Task();
}

} // namespace Engine::World
