/*
 * Puts the materials, placements and room looks of the current environment on the library found in
 * the scene. A level configured by the loader, or already present when the component is enabled,
 * and an explicit request all lead to StartApply, which tracks one coroutine at a time. The
 * coroutine looks up the library and environment entries first, then polls frame by frame until
 * the shelf provider and the needed paths exist. After that, base, shelves, room and bounds follow
 * in that order without another wait. A failed lookup ends the run with a warning before the scene
 * is touched.
 */
#include "game/board/LibraryEnvironmentApplier.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/CurrentEnvironment.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryEnvironmentOverrideUtility.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/board/content/EnvironmentLooks.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <algorithm>

namespace QLX::Runtime
{

using Engine::Core::Log;
using Engine::Core::Strings::IsNullOrWhiteSpace;
using Engine::World::Inactive;

namespace
{

const char* const kTag = "[ENV_LIB]";

// Every renderer on the object or below takes the material in every slot (shared, no copies).
void ApplyMaterialToShelf(Engine::World::Transform& target, const std::shared_ptr<Engine::Render::Material>& material)
{
    // Inactive objects are included, so a part that is hidden now already has the right material
    // when it is shown.
    for (auto* renderer : target.Object().GetAllInChildren<Engine::Render::Renderer>(Inactive::Include))
    {
        // A renderer without slots would get an empty list from the call below, so it takes a
        // single material instead. With three slots the list holds the same pointer three times,
        // which keeps the slot count.
        if (renderer->Materials().empty())
        {
            renderer->SetMaterial(material);
            continue;
        }
        renderer->SetMaterials(
            std::vector<std::shared_ptr<Engine::Render::Material>>(renderer->Materials().size(), material));
    }
}

// Serves both base and shelf entries through their equally named fields. Position and scale are
// written together, so an entry with the flag on must have both filled in; with the flag off the
// transform keeps the placement it has.
template <class Entry> void ApplyTransformOverride(Engine::World::Transform& target, const Entry& entry)
{
    if (entry.overrideTransform)
    {
        target.SetLocalPosition(entry.localPosition);
        target.SetLocalScale(entry.localScale);
    }
}

// Succeeds when the base path and every shelf path lead to an object below the root. Blank paths
// are not required. On failure missingPath names the first path not found, which ApplyRoutine logs
// once it stops waiting.
bool IsLibraryReady(Engine::World::Transform& root, const LibraryPrefabCatalog::Entry& entry,
                    const std::string& basePath, std::string& missingPath)
{
    missingPath.clear();
    if (!IsNullOrWhiteSpace(basePath) && root.FindByPath(basePath) == nullptr)
    {
        missingPath = basePath;
        return false;
    }
    for (const auto& shelf : entry.Shelves)
    {
        if (!IsNullOrWhiteSpace(shelf.ShelfPath) && root.FindByPath(shelf.ShelfPath) == nullptr)
        {
            missingPath = shelf.ShelfPath;
            return false;
        }
    }
    return true;
}

void ApplyBaseMaterial(const LibraryEnvironmentCatalog& catalog, const LibraryEnvironmentCatalog::EnvironmentEntry& env,
                       ShelfAnchorProvider& provider, const std::string& libraryId)
{
    Engine::World::Transform* base =
        LibraryEnvironmentOverrideUtility::ResolveBaseTransform(&provider.Transform(), catalog.BaseRendererPath());
    if (base == nullptr)
    {
        Log::Warning(std::string(kTag) + " Base root not found (path '" + catalog.BaseRendererPath() + "').");
        return;
    }
    // The entry is a local copy, and the material reference taken from it stays valid until the
    // function ends.
    const auto entry = env.ResolveBaseEntry(libraryId, catalog.fallbackBaseMaterial);
    const auto& material = entry.Material() ? entry.Material() : catalog.FallbackBaseMaterial();
    // Leaving here skips the transform override as well, so the base is never moved without also
    // being re-skinned.
    if (!material)
    {
        Log::Warning(std::string(kTag) + " Base material not resolved for env '" + env.envId + "' libraryId '" +
                     libraryId + "'.");
        return;
    }
    Log::Info(std::string(kTag) + " Base material applied env='" + env.envId + "' libraryId='" + libraryId +
              "' material='" + material->Name() + "'.");
    ApplyMaterialToShelf(*base, material);
    ApplyTransformOverride(*base, entry);
}

} // namespace

// The subscription and the routine handle are left out, as they are state of the running component
// and not settings.
const Engine::Core::FieldList& LibraryEnvironmentApplier::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<LibraryEnvironmentApplier>()
                                                    .Add("catalog", &LibraryEnvironmentApplier::catalog)
                                                    .Add("loader", &LibraryEnvironmentApplier::loader)
                                                    .Add("maxFrameWait", &LibraryEnvironmentApplier::maxFrameWait);
    return list;
}

// A loader that is already set wins; the scene is searched only when there is none.
void LibraryEnvironmentApplier::OnCreate()
{
    if (!loader)
    {
        loader = Engine::World::FindFirst<LevelRuntimeLoader>(Inactive::Include);
    }
    Log::Info(std::string(kTag) + " Awake loader=" + (loader ? loader->Object().Name() : std::string("null")) + ".");
}

void LibraryEnvironmentApplier::OnEnable()
{
    Log::Info(std::string(kTag) + " OnEnable.");
    LevelRuntimeLoader* target = loader.Get();
    if (target == nullptr)
    {
        Log::Warning(std::string(kTag) + " OnEnable loader is null.");
        return;
    }
    target->LevelConfigured.Add(this, &LibraryEnvironmentApplier::OnLevelConfigured);
    // The subscribed loader is remembered apart from the public loader field, so OnDisable removes
    // the handler from the right object even if that field has changed in between.
    _subscribed = target;
    // The event may have been raised before this component subscribed, so a config the loader
    // already holds is handled at once.
    if (target->CurrentConfig())
    {
        Log::Info(std::string(kTag) + " OnEnable CurrentConfig available.");
        OnLevelConfigured(target->CurrentConfig());
    }
}

void LibraryEnvironmentApplier::OnDisable()
{
    // Nothing is subscribed when OnEnable found no loader.
    if (auto* target = _subscribed.Get())
    {
        target->LevelConfigured.Remove(this, &LibraryEnvironmentApplier::OnLevelConfigured);
    }
    _subscribed = nullptr;
}

void LibraryEnvironmentApplier::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    if (!config)
    {
        return;
    }
    Log::Info(std::string(kTag) + " HandleLevelConfigured libraryId='" + config->LibraryId() + "'.");
    StartApply(config);
}

// Shared by the event and RequestApply. Both check the config first, because ApplyRoutine
// dereferences it without a test.
void LibraryEnvironmentApplier::StartApply(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    // A newer level always cancels a pending re-skin.
    if (_applyRoutine.IsValid())
    {
        StopRoutine(_applyRoutine);
    }
    _applyRoutine = StartRoutine(ApplyRoutine(config));
}

// Applies the loader's current config again without a new level, for instance after the
// environment has changed. A loader found here is only read; subscribing to it is left to
// OnEnable.
void LibraryEnvironmentApplier::RequestApply()
{
    if (!loader)
    {
        loader = Engine::World::FindFirst<LevelRuntimeLoader>(Inactive::Include);
    }
    const auto& config = loader ? loader->CurrentConfig() : nullptr;
    if (!config)
    {
        Log::Warning(std::string(kTag) + " RequestApply ignored: config not available.");
        return;
    }
    Log::Info(std::string(kTag) + " RequestApply libraryId='" + config->LibraryId() + "'.");
    StartApply(config);
}

// The config is taken by value so that the coroutine frame owns a share of it. The libraryId
// reference below points into that config and must survive the frame waits.
Engine::World::Routine LibraryEnvironmentApplier::ApplyRoutine(std::shared_ptr<const LevelRuntimeConfig> config)
{
    // The environment is read once at the start, so a change during the wait does not affect this
    // run and needs a new request.
    const std::string envId = CurrentEnvironment::Id();
    const std::string resolved = LibraryEnvironmentCatalog::NormalizeEnvId(envId);
    const std::string& libraryId = config->LibraryId();
    Log::Info(std::string(kTag) + " ApplyRoutine start env='" + envId + "' resolved='" + resolved + "' libraryId='" +
              libraryId + "'.");
    LibraryEnvironmentCatalog* environments = catalog.Get();
    LibraryPrefabCatalog::Entry libraryEntry;
    // An unset environment catalog ends here too, with the same warning as an unknown library.
    if (environments == nullptr || !environments->TryGetLibraryEntry(libraryId, libraryEntry))
    {
        Log::Warning(std::string(kTag) + " Library '" + libraryId + "' not found in LibraryPrefabCatalog.");
        co_return;
    }
    // The raw id is passed because the catalog normalises it itself. A missing environment falls
    // back to the default or the first one, so null means that the catalog lists no environments.
    // The pointer refers into the catalog's list, which must not be changed while this routine
    // waits.
    const LibraryEnvironmentCatalog::EnvironmentEntry* env = environments->ResolveEnvironment(envId);
    if (env == nullptr)
    {
        Log::Warning(std::string(kTag) + " Environment '" + envId + "' (resolved '" + resolved + "') not found.");
        co_return;
    }
    ShelfAnchorProvider* provider = nullptr;
    std::string missing;
    // One check more than there are waits: the default of 30 gives 31 checks with 30 frames
    // between them, and 0 gives a single check with no wait.
    const int32_t checks = std::max(0, maxFrameWait) + 1;
    bool ready = false;
    for (int32_t check = 0; check < checks; ++check)
    {
        // Searched again on each check, since the provider may appear or be replaced between
        // frames. No wait follows the successful check, so the pointer is used in the frame in
        // which it was found.
        provider = Engine::World::FindFirst<ShelfAnchorProvider>(Inactive::Include);
        if (provider != nullptr &&
            IsLibraryReady(provider->Transform(), libraryEntry, environments->BaseRendererPath(), missing))
        {
            ready = true;
            break;
        }
        // No wait after the last check, so the provider and missing path reported below describe
        // the current frame.
        if (check + 1 < checks)
        {
            co_await Engine::World::Wait::NextFrame();
        }
    }
    if (!ready)
    {
        if (provider == nullptr)
        {
            Log::Warning(std::string(kTag) + " ShelfAnchorProvider not found.");
        }
        else
        {
            Log::Warning(std::string(kTag) + " Library not ready (missing '" + missing + "').");
        }
        co_return;
    }
    // The logged resolved id is only the normalised request; the display name belongs to the
    // environment actually chosen, which may be the fallback.
    Log::Info(std::string(kTag) + " Apply env='" + envId + "' resolved='" + resolved + "' display='" +
              env->displayName + "' libraryId='" + libraryId + "'.");
    // The base comes before the shelves because its material also goes to all renderers below it;
    // a shelf placed under the base object would otherwise lose its own material.
    ApplyBaseMaterial(*environments, *env, *provider, libraryId);
    if (libraryEntry.Shelves.empty())
    {
        Log::Warning(std::string(kTag) + " Library entry has no shelf descriptors.");
        co_return;
    }
    // Limited to the number of shelf materials an environment is meant to hold: with 12 shelves,
    // indices 0 to 9 are re-skinned and the last two keep their look.
    const size_t shelves = std::min<size_t>(libraryEntry.Shelves.size(), LibraryEnvironmentCatalog::MaxShelves);
    for (size_t i = 0; i < shelves; ++i)
    {
        const std::string& path = libraryEntry.Shelves[i].ShelfPath;
        if (IsNullOrWhiteSpace(path))
        {
            // Skipping does not shift the numbering: the shelf after a blank path still takes the
            // material of its own index.
            continue;
        }
        Engine::World::Transform* shelf = provider->Transform().FindByPath(path);
        if (shelf == nullptr)
        {
            Log::Warning(std::string(kTag) + " Shelf path '" + path + "' not found.");
            continue;
        }
        // The fallback is already worked in, so an empty material here means that neither the
        // shelf slot nor the catalog has one. That shelf then keeps its transform too.
        const auto entry = env->ResolveShelfEntry(static_cast<int32_t>(i), environments->fallbackShelfMaterial);
        if (!entry.Material())
        {
            Log::Warning(Engine::Core::Format("{0} Missing material for shelf {1} (env '{2}').", kTag,
                                              static_cast<int32_t>(i), env->envId));
            continue;
        }
        ApplyMaterialToShelf(*shelf, entry.Material());
        ApplyTransformOverride(*shelf, entry);
    }
    // The room around the library takes the environment's wall, floor and light.
    EnvironmentLooks::ApplyRoom(env->envId);
    // Bounds are refreshed only after the overrides above, which may have moved or scaled the base
    // and shelves; measured earlier they would describe the old placement.
    if (auto* view = Engine::World::FindFirst<BoardView>(Inactive::Include))
    {
        view->RefreshLayoutBounds();
    }
    if (auto* interaction = Engine::World::FindFirst<BoardInteractionController>(Inactive::Include))
    {
        interaction->RequestScrollBoundsRefresh();
    }
}

} // namespace QLX::Runtime
