/*
 * Shows a level as book objects standing at slot anchors inside a library model, and moves those
 * objects as the grid changes. A configured level comes in from the loader and passes through
 * ShowLevel in a fixed order: library instance, anchors, removal of the old books, shelf tags, new
 * books. _slotAnchors and _slotOccupants are both indexed by slot, and each book also carries its
 * own slot number, so a change to one has to be made to the other. After that the controller's
 * swap and reset events drive the books. A swap jumps to its new anchors unless an animation for
 * the same pair of slots was enqueued before the event came.
 */
#include "game/board/BoardView.h"

#include "game/board/BoardController.h"
#include "game/board/BoardGrid.h"
#include "game/board/BookFactory.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/BookView.h"
#include "game/board/CurrentEnvironment.h"
#include "game/board/GameMasterSettings.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryEnvironmentApplier.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryEnvironmentOverrideUtility.h"
#include "game/board/LibraryFrameMarker.h"
#include "game/board/LibraryShelfTag.h"
#include "game/board/RulePrimaryGroup.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/board/ShelfTagMarker.h"
#include "game/board/ShelfTagView.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Routines.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/math/Scalar.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/ui/RichTextLabel.h"

#include <algorithm>
#include <cmath>

namespace QLX::Runtime
{

using Engine::Core::Format;
using Engine::Core::Log;
using Engine::Math::Bounds;
using Engine::Math::Quaternion;
using Engine::Math::Vector3;
using Engine::World::Inactive;
using Engine::World::Ref;
using Engine::World::SceneObject;

namespace
{

// Reach of the pointer ray in world units; a book farther along the ray is not picked.
constexpr float kRaycastDistance = 100.0f;
// Spacing of generated anchors in the local units of the library root: columns lie 0.22 apart
// along x, rows 0.28 and shelves 0.4 apart along y.
constexpr float kProceduralPitch = 0.22f;
constexpr float kProceduralRowStep = 0.28f;
constexpr float kProceduralShelfStep = 0.4f;

bool ApproximatelyZero(float value)
{
    return Engine::Math::Approximately(value, 0.0f);
}

} // namespace

// Reserving sets capacity only: the three vectors start empty and may grow past these numbers.
BoardView::BoardView()
{
    _shelfOverrideTags.reserve(16);
    _shelfTagViews.reserve(8);
    _shelfTagClones.reserve(8);
}

// Defined here, where BookFactory is a complete type, because deleting the factory held in
// _factory needs its full definition.
BoardView::~BoardView() = default;

// Pairs each member with a name string. The list is built on the first call and shared by all
// instances. The strings are written separately from the members, so renaming a member leaves its
// string as it was.
const Engine::Core::FieldList& BoardView::Fields()
{
    using V = BoardView;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<V>()
                                                    .Add("boardController", &V::boardController)
                                                    .Add("loader", &V::loader)
                                                    .Add("bookCatalog", &V::bookCatalog)
                                                    .Add("overlayCatalog", &V::overlayCatalog)
                                                    .Add("colorPalette", &V::colorPalette)
                                                    .Add("libraryCatalog", &V::libraryCatalog)
                                                    .Add("environmentCatalog", &V::environmentCatalog)
                                                    .Add("gameMasterSettings", &V::gameMasterSettings)
                                                    .Add("anchorProvider", &V::anchorProvider)
                                                    .Add("booksRoot", &V::booksRoot)
                                                    .Add("fallbackLibraryId", &V::fallbackLibraryId)
                                                    .Add("debugSwapFlow", &V::debugSwapFlow)
                                                    .Add("defaultShelfTagSpacing", &V::defaultShelfTagSpacing)
                                                    .Add("defaultShelfTagDepthOffset", &V::defaultShelfTagDepthOffset);
    return list;
}

// Wiring ----------------------------------------------------------------------------------------------------------

void BoardView::OnCreate()
{
    // Only references that are still unset are filled in, so values assigned beforehand win. The
    // controller has to be resolved first because the loader is looked up on the controller's
    // object.
    if (!boardController)
    {
        boardController = GetInParent<BoardController>();
    }
    if (!loader)
    {
        if (auto* controller = boardController.Get())
        {
            loader = controller->GetComponent<LevelRuntimeLoader>();
        }
    }
    if (!anchorProvider)
    {
        // Inactive children are left out here; EnsureLibraryInstance searches again with them
        // included if this finds nothing.
        anchorProvider = Object().GetInChildren<ShelfAnchorProvider>(Inactive::Exclude, true);
    }
    if (!booksRoot)
    {
        // A provisional parent for the books. Once a library stands, ResolveBooksRoot replaces it
        // with a transform inside that library.
        booksRoot = &Transform();
    }
}

// Subscriptions last only while the component is enabled, so swaps and resets made in between do
// not reach the books. Attach makes up for this by showing the loader's current level again, which
// respawns the books from the grid's working state.
void BoardView::OnEnable()
{
    Attach();
}

void BoardView::OnDisable()
{
    Detach();
}

// Remembers the very objects it subscribed to, apart from the public fields. Detach goes through
// these, so it unsubscribes from the right ones even if boardController or loader has been
// reassigned in the meantime.
void BoardView::Attach()
{
    // A second call first undoes the earlier one, so that no handler is registered twice and run
    // twice for one event.
    if (_eventsAttached)
    {
        Detach();
    }
    _eventsAttached = true;
    if (auto* controller = boardController.Get())
    {
        controller->SwapPerformed.Add(this, &BoardView::OnSwapPerformed);
        controller->BoardReset.Add(this, &BoardView::OnBoardReset);
        _attachedController = controller;
    }
    if (auto* target = loader.Get())
    {
        target->LevelConfigured.Add(this, &BoardView::OnLevelConfigured);
        _attachedLoader = target;
        // A level configured before this subscription raised its event too early to be heard, so
        // it is shown from here.
        if (target->CurrentConfig())
        {
            OnLevelConfigured(target->CurrentConfig());
        }
    }
}

// With nothing attached both remembered references are empty and only the fields are reset, so
// repeated calls do no extra work.
void BoardView::Detach()
{
    if (auto* target = _attachedLoader.Get())
    {
        target->LevelConfigured.Remove(this, &BoardView::OnLevelConfigured);
    }
    if (auto* controller = _attachedController.Get())
    {
        controller->SwapPerformed.Remove(this, &BoardView::OnSwapPerformed);
        controller->BoardReset.Remove(this, &BoardView::OnBoardReset);
    }
    _attachedLoader = nullptr;
    _attachedController = nullptr;
    _eventsAttached = false;
}

// An empty library id and a null palette keep the present values, while the other arguments
// overwrite theirs even with null.
void BoardView::Configure(BoardController* controller, LevelRuntimeLoader* runtimeLoader,
                          BookPrefabCatalog* prefabCatalog, BookOverlayCatalog* overlays,
                          LibraryPrefabCatalog* libraries, const std::string& defaultLibraryId,
                          BookColorPalette* palette)
{
    Detach();
    boardController = controller;
    loader = runtimeLoader;
    bookCatalog = prefabCatalog;
    overlayCatalog = overlays;
    libraryCatalog = libraries;
    if (!defaultLibraryId.empty())
    {
        fallbackLibraryId = defaultLibraryId;
    }
    if (palette != nullptr)
    {
        colorPalette = palette;
    }
    // The factory was built from the former catalogs and palette. Dropping it makes ShowLevel
    // build a new one from the references just set.
    _factory.reset();
    // While the component is inactive, attaching is left to OnEnable.
    if (IsActiveAndEnabled())
    {
        Attach();
    }
}

// Showing a level ---------------------------------------------------------------------------------------------------

void BoardView::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    // A null config is ignored, and the level on show stays.
    if (config)
    {
        ShowLevel(config);
    }
}

int32_t BoardView::RowsForCurrentLevel() const
{
    // ShowLevel stores the new config before it asks for the library, so anchors are built with
    // the new level's row count. Without a level one row is assumed.
    return _currentConfig ? _currentConfig->Dimensions().RowsPerShelf() : 1;
}

// Scenes that carry their shelves directly have no library instance; for those this object itself
// serves as the root for anchors, books and the frame search.
Engine::World::Transform& BoardView::LibraryRootOrSelf() const
{
    if (SceneObject* instance = _libraryInstance.Get())
    {
        return instance->Transform();
    }
    return Transform();
}

SceneObject* BoardView::LibraryInstance() const
{
    return _libraryInstance.Get();
}

// The early returns all come before ClearBooks, so a failure there leaves _slotOccupants as it
// was. _currentConfig has changed by then, and _grid and _slotAnchors may have too, so after a
// failure these can belong to a different level than the books.
void BoardView::ShowLevel(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    _currentConfig = config;
    if (_libraryInstance && _hasLibraryEntry && anchorProvider)
    {
        anchorProvider->BuildAnchors(_activeLibraryEntry, &_libraryInstance->Transform(), 0,
                                     config->Dimensions().RowsPerShelf());
    }
    // EnsureLibraryInstance logs its own reasons; the message here is added only when the provider
    // is what is lacking.
    if (!EnsureLibraryInstance(config->LibraryId()))
    {
        if (!anchorProvider)
        {
            Log::Error("[BoardView] Unable to locate ShelfAnchorProvider for the current library.");
        }
        return;
    }
    auto* controller = boardController.Get();
    // The controller must have its grid ready at this point. Otherwise the level stays unshown
    // until ShowLevel runs again.
    _grid = controller != nullptr ? controller->Grid() : nullptr;
    if (_grid == nullptr)
    {
        Log::Warning("[BoardView] Grid not ready.");
        return;
    }
    if (!ResolveSlotAnchors(*config))
    {
        Log::Error("[BoardView] Failed to resolve anchors for current configuration.");
        return;
    }
    // Has to run before _slotOccupants is replaced, since it finds the old book objects through
    // that vector. It also removes the shelf tags, which is why BuildShelfTags comes later.
    ClearBooks();
    // The lower bound of 0 keeps a negative slot count from turning into a huge unsigned size.
    const auto total = static_cast<size_t>(std::max(0, config->Dimensions().TotalSlots()));
    if (_slotOccupants.size() != total)
    {
        _slotOccupants = std::vector<Ref<BookView>>(total);
    }
    // The factory outlives a level and is built only when there is none. If a catalog is missing,
    // the shelf tags are still built but SpawnBooks returns without placing a book.
    if (!_factory)
    {
        if (bookCatalog && overlayCatalog)
        {
            _factory = std::make_unique<BookFactory>(bookCatalog.Get(), overlayCatalog.Get(), colorPalette.Get());
        }
        else
        {
            Log::Error("[BookFactory] Catalog references missing.");
        }
    }
    if (_factory)
    {
        // Set again for each level because the factory is reused, and before SpawnBooks because
        // the books are created there. The default colour is forced unless the primary or the
        // secondary rule is the colour rule.
        const bool colour =
            config->PrimaryRule() == RuleId::ColorPalette || config->SecondaryRule() == RuleId::ColorPalette;
        _factory->SetForceDefaultColor(!colour);
    }
    BuildShelfTags(*config);
    SpawnBooks(*config);
}

// Makes sure that the right library stands and that anchorProvider is set, which is what a result
// of true means. There are three paths: no id at all uses what the scene already holds, the id of
// the standing library reuses that instance, and another id replaces the instance.
bool BoardView::EnsureLibraryInstance(const std::string& requestedId)
{
    // The default id stands in only for an empty request.
    const std::string id = requestedId.empty() ? fallbackLibraryId : requestedId;
    if (id.empty())
    {
        if (!anchorProvider)
        {
            anchorProvider = Object().GetInChildren<ShelfAnchorProvider>(Inactive::Include, true);
        }
        ResolveBooksRoot(Transform());
        _activeLibraryId.clear();
        _hasLibraryEntry = false;
        if (anchorProvider)
        {
            MeasureFrameBounds();
            return true;
        }
        Log::Error("[BoardView] No ShelfAnchorProvider available in scene or library prefab.");
        return false;
    }
    // The instance is kept, but its layout and anchors are done again, because the environment or
    // the number of rows may differ from the last level.
    if (_libraryInstance && id == _activeLibraryId)
    {
        if (!anchorProvider)
        {
            anchorProvider = _libraryInstance->GetInChildren<ShelfAnchorProvider>(Inactive::Include, true);
        }
        ResolveBooksRoot(_libraryInstance->Transform());
        if (_hasLibraryEntry && anchorProvider && _currentConfig)
        {
            // Shelves and anchors are moved first, so that BuildAnchors runs on the library in its
            // final layout.
            ApplyEnvironmentLayout(_libraryInstance->Transform(), &_activeLibraryEntry);
            anchorProvider->BuildAnchors(_activeLibraryEntry, &_libraryInstance->Transform(), 0, RowsForCurrentLevel());
        }
        return static_cast<bool>(anchorProvider);
    }
    // The new library is looked up before the standing one goes, so a level naming a library that cannot be
    // shown leaves the previous books on their shelves (and never falls back to the default library).
    LibraryPrefabCatalog* catalog = libraryCatalog.Get();
    if (catalog == nullptr)
    {
        Log::Warning("[BoardView] Library catalog not assigned.");
        return false;
    }
    LibraryPrefabCatalog::Entry entry;
    if (!catalog->TryGet(id, entry))
    {
        Log::Warning("[BoardView] Library id '" + id + "' not found in catalog.");
        return false;
    }
    Engine::World::Template* prefab = entry.Prefab.Get();
    if (prefab == nullptr)
    {
        Log::Warning("[BoardView] Library entry '" + id + "' has no prefab assigned.");
        return false;
    }
    // Must come before the new references are stored, because it also resets _activeLibraryId,
    // _activeLibraryEntry, anchorProvider and booksRoot.
    DestroyLibraryInstance();
    SceneObject& instance = Engine::World::Instantiate(*prefab, &Transform(), false);
    instance.SetName(prefab->Name() + "_Runtime");
    entry.ApplyTransform(instance.Transform());
    _libraryInstance = &instance;
    _activeLibraryId = id;
    _activeLibraryEntry = entry;
    _hasLibraryEntry = true;
    anchorProvider = instance.GetInChildren<ShelfAnchorProvider>(Inactive::Include, true);
    ResolveBooksRoot(instance.Transform());
    // Needs _libraryInstance to be set, as the search for the frame marker starts from it, and
    // follows ApplyTransform because the marker's world position and scale can enter the box.
    // ResolveSlotAnchors measures once more after the environment layout.
    MeasureFrameBounds();
    ApplyEnvironmentLayout(instance.Transform(), &_activeLibraryEntry);
    if (anchorProvider)
    {
        anchorProvider->BuildAnchors(_activeLibraryEntry, &instance.Transform(), 0, RowsForCurrentLevel());
        return true;
    }
    Log::Error("[BoardView] Library '" + id + "' is missing a ShelfAnchorProvider.");
    // The instance and its id stay, so the next level that names this library searches it again
    // instead of loading it anew. The cleared flag keeps the layout and anchor steps of that path
    // from running.
    _hasLibraryEntry = false;
    return false;
}

// Takes down the library together with the state derived from it. Tags go first, while the marker
// objects they belong to still exist. The references in _slotOccupants are not touched here;
// emptying them is left to ClearBooks.
void BoardView::DestroyLibraryInstance()
{
    DisposeShelfTags();
    _hasLibraryFrameBounds = false;
    _libraryFrameBounds = Bounds();
    if (SceneObject* instance = _libraryInstance.Get())
    {
        Engine::World::Destroy(*instance);
    }
    _libraryInstance = nullptr;
    _activeLibraryId.clear();
    _activeLibraryEntry = LibraryPrefabCatalog::Entry();
    _hasLibraryEntry = false;
    // Both may point into the instance just destroyed. EnsureLibraryInstance looks them up again
    // in the next library.
    anchorProvider = nullptr;
    booksRoot = nullptr;
    DisposeProceduralAnchors();
}

// Chooses the parent for the books so that it lies within the reference. The order is: the present
// root if it qualifies, a child named BooksRuntime, the view's own transform if that is the
// reference, and last a new object. The new object gets the name searched for, so later calls find
// it rather than create another.
void BoardView::ResolveBooksRoot(Engine::World::Transform& reference)
{
    // A root outside the reference is given up. The view's own transform, for example, is the
    // parent of a library instance and not part of it, so books left there would not follow the
    // library when it is moved.
    if (Engine::World::Transform* current = booksRoot.Get();
        current != nullptr && current->IsSelfOrDescendantOf(reference))
    {
        return;
    }
    if (Engine::World::Transform* named = reference.FindChild("BooksRuntime"))
    {
        booksRoot = named;
        return;
    }
    if (&reference == &Transform())
    {
        booksRoot = &reference;
        return;
    }
    SceneObject& root = SceneObject::Create("BooksRuntime");
    root.Transform().SetParent(&reference, false);
    booksRoot = &root.Transform();
}

// Moves the library root, shelves and anchors to the positions that the current environment gives
// for this number of shelves. If the catalog, the environment or a matching layout is missing, it
// returns quietly and leaves the poses as they are.
void BoardView::ApplyEnvironmentLayout(Engine::World::Transform& libraryRoot, const LibraryPrefabCatalog::Entry* entry)
{
    const LibraryEnvironmentCatalog* catalog = environmentCatalog.Get();
    if (catalog == nullptr)
    {
        // The catalog found is kept in environmentCatalog, so the scene is searched only as long
        // as that reference is empty.
        if (auto* applier = Engine::World::FindFirst<LibraryEnvironmentApplier>(Inactive::Include))
        {
            environmentCatalog = applier->Catalog();
            catalog = environmentCatalog.Get();
        }
    }
    if (catalog == nullptr)
    {
        return;
    }
    const std::string envId = CurrentEnvironment::Id();
    if (Engine::Core::Strings::IsNullOrWhiteSpace(envId))
    {
        return;
    }
    const auto* environment = catalog->ResolveEnvironment(envId);
    if (environment == nullptr)
    {
        return;
    }
    const bool tagged = LibraryEnvironmentOverrideUtility::TryCollectShelfTags(&libraryRoot, _shelfOverrideTags);
    // Tagged shelves take precedence over those listed in the entry, and the loop below reads from
    // the same source that gave the count. A count above 0 without tags implies a non-null entry,
    // which is why the loop uses the entry without testing it.
    const size_t shelfCount = tagged ? _shelfOverrideTags.size() : (entry != nullptr ? entry->Shelves.size() : 0);
    if (shelfCount == 0)
    {
        return;
    }
    const auto* set = environment->ResolveLayoutOverride(static_cast<int32_t>(shelfCount));
    if (set == nullptr)
    {
        return;
    }
    if (set->libraryRoot.overridePosition)
    {
        libraryRoot.SetLocalPosition(set->libraryRoot.localPosition);
    }
    // Shelves and overrides are paired by index. With 5 shelves and 3 overrides, shelves 0 to 2
    // are treated and the last two keep their pose.
    const size_t count = std::min(shelfCount, set->shelfOverrides.size());
    for (size_t i = 0; i < count; ++i)
    {
        Engine::World::Transform* shelf = nullptr;
        if (tagged)
        {
            shelf = &_shelfOverrideTags[i]->Transform();
        }
        else if (!Engine::Core::Strings::IsNullOrWhiteSpace(entry->Shelves[i].ShelfPath))
        {
            shelf = libraryRoot.FindByPath(entry->Shelves[i].ShelfPath);
        }
        if (shelf == nullptr)
        {
            // A blank shelf path or one that is not found skips this shelf only; the pairing of
            // the following ones by index is unaffected.
            continue;
        }
        const auto& shelfOverride = set->shelfOverrides[i];
        if (shelfOverride.overrideTransform)
        {
            // These are absolute local values and not offsets, so applying the layout again to a
            // reused library gives the same pose.
            shelf->SetLocalPosition(shelfOverride.localPosition);
            shelf->SetLocalScale(shelfOverride.localScale);
        }
        // The list of anchor overrides may be shorter than that of the shelves, hence its own
        // bounds test. An anchor can be moved even where the shelf itself is not overridden.
        if (i < set->anchorOverrides.size() && set->anchorOverrides[i].overridePosition)
        {
            if (Engine::World::Transform* anchor = LibraryEnvironmentOverrideUtility::ResolveAnchorTransform(shelf))
            {
                anchor->SetLocalPosition(set->anchorOverrides[i].localPosition);
            }
        }
    }
}

// Fills _slotAnchors with exactly one anchor for each slot, or returns false. The provider's
// anchors are used only if their number fits; otherwise the whole set is replaced, not topped up.
// With 20 anchors for 24 slots, 24 new ones are generated.
bool BoardView::ResolveSlotAnchors(const LevelRuntimeConfig& config)
{
    DisposeProceduralAnchors();
    _slotAnchors.clear();
    ShelfAnchorProvider* provider = anchorProvider.Get();
    if (provider == nullptr)
    {
        Log::Error("[BoardView] Missing ShelfAnchorProvider.");
        return false;
    }
    provider->BuildAnchors(_activeLibraryEntry, &LibraryRootOrSelf(), 0, config.Dimensions().RowsPerShelf());
    // An empty list ends the attempt here. Only a list of the wrong length goes on to generated
    // anchors.
    if (provider->Anchors().empty())
    {
        Log::Error("[BoardView] Anchor provider returned no anchors.");
        return false;
    }
    _slotAnchors = provider->Anchors();
    // The environment layout may have moved the library since the frame box was last measured.
    MeasureFrameBounds();
    const int32_t total = config.Dimensions().TotalSlots();
    if (static_cast<int32_t>(_slotAnchors.size()) == total)
    {
        return true;
    }
    Log::Warning(Format("[BoardView] Anchor count mismatch ({0}/{1}). Generating procedural anchors for shelves={2}.",
                        static_cast<int32_t>(_slotAnchors.size()), total, config.Dimensions().Shelves()));
    BuildProceduralAnchors(config);
    _slotAnchors = _proceduralAnchors;
    // Holds when TotalSlots equals the sum of columns times rows over all shelves, since that is
    // the number of anchors generated.
    if (static_cast<int32_t>(_slotAnchors.size()) == total)
    {
        return true;
    }
    Log::Error(Format("[BoardView] Procedural anchor generation failed. Required {0}, produced {1}.", total,
                      static_cast<int32_t>(_slotAnchors.size())));
    return false;
}

// Creates a plain grid of anchors under the library root. The order of the loops, shelf then row
// then column, decides which slot an anchor serves, because _slotAnchors is indexed by slot. It
// has to agree with the slot numbering of BoardDimensions.
void BoardView::BuildProceduralAnchors(const LevelRuntimeConfig& config)
{
    DisposeProceduralAnchors();
    const BoardDimensions& d = config.Dimensions();
    if (d.TotalSlots() <= 0)
    {
        return;
    }
    SceneObject& root = SceneObject::Create("ProceduralAnchors");
    root.Transform().SetParent(&LibraryRootOrSelf(), false);
    _proceduralAnchorRoot = &root.Transform();
    for (int32_t shelf = 0; shelf < d.Shelves(); ++shelf)
    {
        // Shelves may differ in width, so the columns are asked for on each shelf and each row is
        // centred by itself.
        const int32_t columns = d.GetColumns(shelf);
        for (int32_t row = 0; row < d.RowsPerShelf(); ++row)
        {
            for (int32_t column = 0; column < columns; ++column)
            {
                SceneObject& anchor =
                    SceneObject::Create(Format("ProceduralAnchor_{0}_{1}_{2}", shelf, row, column), root);
                // Centres the row on x = 0. Five columns give -0.44, -0.22, 0, 0.22 and 0.44; four
                // give -0.33, -0.11, 0.11 and 0.33.
                const float x = static_cast<float>(1 - columns) * kProceduralPitch * 0.5f +
                                static_cast<float>(column) * kProceduralPitch;
                // Height grows with the shelf and row index, starting at 0.1. Row 1 of shelf 1
                // lies at 0.4 + 0.1 + 0.28 = 0.78.
                const float y = static_cast<float>(shelf) * kProceduralShelfStep + 0.1f +
                                static_cast<float>(row) * kProceduralRowStep;
                anchor.Transform().SetLocalPosition(Vector3(x, y, 0.0f));
                anchor.Transform().SetLocalRotation(Quaternion::Identity());
                _proceduralAnchors.emplace_back(&anchor.Transform());
            }
        }
    }
}

// The anchors were created beneath one root, so only the root is passed to Destroy. Copies of the
// references in _slotAnchors are not cleared here; ResolveSlotAnchors does that right after its
// call.
void BoardView::DisposeProceduralAnchors()
{
    if (Engine::World::Transform* root = _proceduralAnchorRoot.Get())
    {
        Engine::World::Destroy(root->Object());
    }
    _proceduralAnchorRoot = nullptr;
    _proceduralAnchors.clear();
}

void BoardView::ClearBooks()
{
    // Tags and highlight are dropped first, because the highlighted view is one of the books about
    // to be destroyed.
    DisposeShelfTags();
    ClearHighlight();
    for (const auto& occupant : _slotOccupants)
    {
        if (BookView* view = occupant.Get())
        {
            Engine::World::Destroy(view->Object());
        }
    }
    // The vector keeps its length and only its entries are emptied. ShowLevel relies on this when
    // the next level has the same number of slots and the vector is reused.
    std::fill(_slotOccupants.begin(), _slotOccupants.end(), Ref<BookView>());
}

// Creates the books from the grid's working state, where the position in the layout is the slot
// and the value is the book id. That id indexes both the catalog and the visuals. Anchors,
// occupants and factory must be ready; without a factory or a working state no book appears.
void BoardView::SpawnBooks(const LevelRuntimeConfig& config)
{
    if (!_factory || _grid == nullptr || !_grid->WorkingState())
    {
        return;
    }
    if (!booksRoot)
    {
        ResolveBooksRoot(LibraryRootOrSelf());
    }
    const auto layout = _grid->WorkingState()->Layout();
    auto* controller = boardController.Get();
    const int32_t total = config.Dimensions().TotalSlots();
    // A value of -1 in this message stands for a missing controller.
    Log::Info(Format("[LOCKDBG] SpawnStart controllerLocked={0} totalSlots={1}",
                     controller != nullptr ? controller->GetLockedBooksCount() : -1, total));
    const auto& catalog = config.Catalog();
    const auto& visuals = config.Visuals();
    int32_t locked = 0;
    // The shortest of the three lengths limits the loop, so neither the layout nor _slotOccupants
    // is read past its end. A layout of 24 entries with 20 occupants fills 20 slots.
    const size_t slots = std::min({layout.size(), _slotOccupants.size(), static_cast<size_t>(std::max(0, total))});
    for (size_t slot = 0; slot < slots; ++slot)
    {
        const int32_t bookId = layout[slot];
        // Level files come from shared folders: a book id outside the catalog or the visuals is skipped.
        if (bookId < 0 || static_cast<size_t>(bookId) >= catalog.size() ||
            static_cast<size_t>(bookId) >= visuals.size())
        {
            Log::Warning(Format("[BoardView] Slot {0} holds book id {1} outside the catalog; left empty.",
                                static_cast<int32_t>(slot), bookId));
            continue;
        }
        BookView* view = _factory->CreateBookInstance(catalog[static_cast<size_t>(bookId)],
                                                      visuals[static_cast<size_t>(bookId)], booksRoot.Get());
        // The slot is kept twice, in the view and as the position in _slotOccupants. TryRaycast
        // reads the former and GetOccupant the latter, so both must be updated together, as
        // OnSwapPerformed does.
        view->SetSlotIndex(static_cast<int32_t>(slot));
        if (controller != nullptr)
        {
            // Locks are asked for by book id and not by slot, so the answer does not depend on
            // where the book stands.
            const bool isLocked = controller->IsBookLocked(bookId);
            view->SetLocked(isLocked);
            if (isLocked)
            {
                // The chain anchor is fetched only to report in the log whether there is one.
                Engine::World::Transform* chain = nullptr;
                const bool hasChain = view->TryGetChainAnchor(chain);
                Log::Info(Format("[LOCKDBG] Spawn bookId={0} slot={1} hasChain={2}", bookId, static_cast<int32_t>(slot),
                                 hasChain));
                ++locked;
            }
        }
        _slotOccupants[slot] = view;
        ApplyAnchorTransform(view, static_cast<int32_t>(slot));
    }
    Log::Info(Format("[LOCKDBG] SpawnComplete lockedCount={0} totalBooks={1}", locked, total));
}

// Placing books ---------------------------------------------------------------------------------------------------

void BoardView::ApplyAnchorTransform(BookView* view, int32_t slot) const
{
    // Puts a book at its slot at once, without animation. If the slot has no anchor the book stays
    // where it is, and this is logged only with debugSwapFlow on.
    if (view == nullptr)
    {
        return;
    }
    Engine::World::Transform* anchor = nullptr;
    if (!TryGetAnchor(slot, anchor))
    {
        if (debugSwapFlow)
        {
            if (slot < 0 || static_cast<size_t>(slot) >= _slotAnchors.size())
            {
                Log::Info(Format("[BoardView] ApplyAnchorTransform out of range. slot={0} anchors={1}", slot,
                                 static_cast<int32_t>(_slotAnchors.size())));
            }
            else
            {
                Log::Info(Format("[BoardView] ApplyAnchorTransform missing anchor. slot={0}", slot));
            }
        }
        return;
    }
    auto& t = view->Transform();
    Vector3 position = anchor->Position();
    // The offset runs along the anchor's own forward direction, so it follows shelves that are
    // turned. With a forward of (0, 0, 1) and an offset of 0.05, z grows by 0.05. Without settings
    // the anchor position is used unchanged.
    if (const auto* settings = gameMasterSettings.Get(); settings != nullptr && settings->bookDepthOffset != 0.0f)
    {
        position = position + anchor->Forward() * settings->bookDepthOffset;
    }
    t.SetPositionAndRotation(position, anchor->Rotation());
    // Comes last because it is handed the transform with the anchor pose already written to it.
    view->ApplyAnchorAdjustments(&t);
}

// Works out where a book would stand in a slot without moving it, which gives AnimateSwap its end
// pose in advance. The depth offset has to be the same as in ApplyAnchorTransform, or an animated
// swap would end in a different place from an immediate one. On false, position and rotation are
// left unwritten.
bool BoardView::TryGetAnchorPose(const BookView* view, int32_t slot, Vector3& position, Quaternion& rotation) const
{
    Engine::World::Transform* anchor = nullptr;
    if (view == nullptr || !TryGetAnchor(slot, anchor))
    {
        return false;
    }
    position = anchor->Position();
    if (const auto* settings = gameMasterSettings.Get(); settings != nullptr && settings->bookDepthOffset != 0.0f)
    {
        position = position + anchor->Forward() * settings->bookDepthOffset;
    }
    rotation = anchor->Rotation();
    view->ApplyAnchorOffsets(position, rotation);
    return true;
}

void BoardView::OnSwapPerformed(int32_t a, int32_t b)
{
    if (_slotOccupants.empty())
    {
        return;
    }
    // After a level failed to show, the new grid's slots may lie beyond the books still standing.
    const auto size = static_cast<int32_t>(_slotOccupants.size());
    if (a < 0 || b < 0 || a >= size || b >= size)
    {
        if (debugSwapFlow)
        {
            Log::Info(Format("[BoardView] Swap outside the books shown. a={0} b={1} slots={2}", a, b, size));
        }
        return;
    }
    // After the exchange the book that stood in slot a is found at index b. For a = 2 and b = 5,
    // formerA is read from index 5. Either one may be null if its slot was empty.
    std::swap(_slotOccupants[static_cast<size_t>(a)], _slotOccupants[static_cast<size_t>(b)]);
    BookView* formerA = _slotOccupants[static_cast<size_t>(b)].Get();
    BookView* formerB = _slotOccupants[static_cast<size_t>(a)].Get();
    if (debugSwapFlow && (formerA == nullptr || formerB == nullptr))
    {
        Log::Info(Format("[BoardView] Swap occupants missing. a={0} viewA={1} b={2} viewB={3}", a,
                         formerA != nullptr ? formerA->Object().Name() : std::string("<null>"), b,
                         formerB != nullptr ? formerB->Object().Name() : std::string("<null>")));
    }
    bool animate = false;
    SwapAnimationRequest request;
    // Only the oldest request is compared, with its two slots in either order. Requests must
    // therefore be enqueued before their swaps and in the same sequence. If the head names another
    // pair, it stays in the queue and this swap is shown without animation.
    if (!_swapAnimationQueue.empty())
    {
        const SwapAnimationRequest& head = _swapAnimationQueue.front();
        if ((head.IndexA == a && head.IndexB == b) || (head.IndexA == b && head.IndexB == a))
        {
            request = head;
            _swapAnimationQueue.pop_front();
            animate = true;
        }
    }
    // The slot numbers change before any movement starts, so queries during the animation already
    // report the new slots although the books are still on their way.
    if (formerA != nullptr)
    {
        formerA->SetSlotIndex(b);
    }
    if (formerB != nullptr)
    {
        formerB->SetSlotIndex(a);
    }
    if (!animate)
    {
        ApplyAnchorTransform(formerA, b);
        ApplyAnchorTransform(formerB, a);
        return;
    }
    StartRoutine(AnimateSwap(formerA, b, formerB, a, request.Duration, request.OnComplete));
}

// Runs over several frames, so the arguments are taken by value and the books are held as
// references that are resolved anew in each frame. A book that is gone by then is simply passed
// over.
Engine::World::Routine BoardView::AnimateSwap(Ref<BookView> bookA, int32_t slotA, Ref<BookView> bookB, int32_t slotB,
                                              float duration, std::function<void()> onComplete)
{
    struct Track
    {
        Ref<BookView> view;
        Vector3 startPosition;
        Quaternion startRotation;
        Vector3 endPosition;
        Quaternion endRotation;
    };
    std::vector<Track> tracks;
    for (const auto& [ref, slot] : {std::pair{bookA, slotA}, std::pair{bookB, slotB}})
    {
        BookView* view = ref.Get();
        Track track;
        // A missing book or a slot without an anchor gets no track. Even with no track at all the
        // routine waits out its duration and then calls onComplete.
        if (view != nullptr && TryGetAnchorPose(view, slot, track.endPosition, track.endRotation))
        {
            track.view = view;
            // The movement starts from where the book is now, which need not be the anchor of its
            // former slot.
            track.startPosition = view->Transform().Position();
            track.startRotation = view->Transform().Rotation();
            tracks.push_back(track);
        }
    }
    // Keeps the division below from having a zero divisor.
    duration = std::max(duration, 0.001f);
    float elapsed = 0.0f;
    while (elapsed < duration)
    {
        // Runs from 0 towards 1. With a duration of 0.5 and frames of 0.125 seconds, t takes the
        // values 0, 0.25, 0.5 and 0.75, after which the loop ends.
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        for (const Track& track : tracks)
        {
            if (BookView* view = track.view.Get())
            {
                view->SetWorldPose(Vector3::Lerp(track.startPosition, track.endPosition, t),
                                   Quaternion::Slerp(track.startRotation, track.endRotation, t));
            }
        }
        elapsed += Engine::World::Time::Delta();
        co_await Engine::World::Wait::NextFrame();
    }
    // The loop stops without showing t = 1, so the exact end pose is set here. This comes before
    // the callback, which then finds the books in place.
    for (const Track& track : tracks)
    {
        if (BookView* view = track.view.Get())
        {
            view->SetWorldPose(track.endPosition, track.endRotation);
        }
    }
    if (onComplete)
    {
        onComplete();
    }
}

// Announces the animation for a swap that is still to come; OnSwapPerformed picks it up. With a
// duration of 0 or less nothing is queued: the callback runs within this call, and the swap itself
// will jump.
void BoardView::EnqueueSwapAnimation(int32_t indexA, int32_t indexB, float duration, std::function<void()> onComplete)
{
    if (duration <= 0.0f)
    {
        if (onComplete)
        {
            onComplete();
        }
        return;
    }
    _swapAnimationQueue.push_back({indexA, indexB, duration, std::move(onComplete)});
}

// Drops the oldest request without calling its callback. It serves for an announced swap that is
// not carried out: left at the head, that request would keep the ones behind it from being
// matched.
void BoardView::DiscardNextSwapAnimation()
{
    if (!_swapAnimationQueue.empty())
    {
        _swapAnimationQueue.pop_front();
    }
}

// Gives each book in _slotOccupants its slot number and anchor pose again, so a book that was
// moved away from its anchor returns to it. Empty slots are skipped.
void BoardView::OnBoardReset()
{
    for (size_t i = 0; i < _slotOccupants.size(); ++i)
    {
        if (BookView* view = _slotOccupants[i].Get())
        {
            view->SetSlotIndex(static_cast<int32_t>(i));
            ApplyAnchorTransform(view, static_cast<int32_t>(i));
        }
    }
}

// Queries ---------------------------------------------------------------------------------------------------------

bool BoardView::TryRaycast(const Engine::Math::Vector2& pointer, const Engine::Render::Camera* camera, BookView*& view,
                           int32_t& slot) const
{
    // Both results are set first, so the failures below leave null and -1.
    view = nullptr;
    slot = -1;
    if (camera == nullptr)
    {
        return false;
    }
    Engine::Physics::RaycastHit hit;
    if (!Engine::Physics::Physics::Raycast(camera->ScreenRay(pointer), hit, kRaycastDistance))
    {
        return false;
    }
    Engine::Physics::Collider* collider = hit.collider.Get();
    // The collider may sit on a child object of the book, so the search goes up through its
    // parents. A hit that belongs to no book ends the query; no further hits are tried.
    BookView* found = collider != nullptr ? collider->GetInParent<BookView>() : nullptr;
    if (found == nullptr)
    {
        return false;
    }
    view = found;
    slot = found->SlotIndex();
    // A book with no slot gives false although view is already set, so callers must go by the
    // return value.
    return slot >= 0;
}

bool BoardView::TryGetSlotFromPointer(const Engine::Math::Vector2& pointer, const Engine::Render::Camera* camera,
                                      int32_t& slot) const
{
    BookView* view = nullptr;
    if (!TryRaycast(pointer, camera, view, slot))
    {
        slot = -1;
        return false;
    }
    return true;
}

bool BoardView::TryGetSlotIndex(const BookView* view, int32_t& index) const
{
    // Reads the number stored in the view and does not search _slotOccupants. A null view gives -1
    // and false.
    index = view != nullptr ? view->SlotIndex() : -1;
    return index >= 0;
}

// Returns false both for a slot out of range and for an anchor whose object no longer exists;
// anchor is null in either case.
bool BoardView::TryGetAnchor(int32_t slot, Engine::World::Transform*& anchor) const
{
    anchor = nullptr;
    if (slot < 0 || static_cast<size_t>(slot) >= _slotAnchors.size())
    {
        return false;
    }
    anchor = _slotAnchors[static_cast<size_t>(slot)].Get();
    return anchor != nullptr;
}

bool BoardView::TryGetBookAtSlot(int32_t slot, BookView*& view) const
{
    view = GetOccupant(slot);
    return view != nullptr;
}

BookView* BoardView::GetOccupant(int32_t slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= _slotOccupants.size())
    {
        return nullptr;
    }
    BookView* view = _slotOccupants[static_cast<size_t>(slot)].Get();
    // A book marked for destruction can still be reached through its reference. It counts as no
    // occupant, so highlighting and overlap tests pass over it.
    return view != nullptr && !view->IsPendingDestroy() ? view : nullptr;
}

bool BoardView::TryResolveSlotFromBounds(const Bounds& draggedBounds, const BookView* excluded, int32_t& slot,
                                         float& score) const
{
    // Finds the slot whose book is covered most by the dragged box. Only standing books are
    // compared, so an empty slot cannot be the result. Passing the dragged book as excluded keeps
    // it from matching its own box.
    slot = -1;
    score = 0.0f;
    if (_slotOccupants.empty())
    {
        return false;
    }
    for (size_t i = 0; i < _slotOccupants.size(); ++i)
    {
        BookView* view = GetOccupant(static_cast<int32_t>(i));
        if (view == nullptr || view == excluded)
        {
            continue;
        }
        const float overlap = CalculateOverlap(draggedBounds, view->GetColliderBounds());
        // The strict comparison lets the lower slot win a tie, and boxes that do not touch are
        // left out.
        if (overlap > 0.0f && overlap > score)
        {
            score = overlap;
            slot = static_cast<int32_t>(i);
        }
    }
    return slot >= 0;
}

// Gives the share of a's area in the x-y plane that b covers, from 0 to 1; depth is ignored. The
// result depends on the order of the arguments. For a from (0, 0) to (2, 3) and b from (1, 1) to
// (4, 4), the common part is 1 by 2, and 2 / 6 gives about 0.33.
float BoardView::CalculateOverlap(const Bounds& a, const Bounds& b)
{
    const Vector3 aMin = a.Min();
    const Vector3 aMax = a.Max();
    const Vector3 bMin = b.Min();
    const Vector3 bMax = b.Max();
    const float width = std::max(0.0f, std::min(aMax.x, bMax.x) - std::max(aMin.x, bMin.x));
    const float height = std::max(0.0f, std::min(aMax.y, bMax.y) - std::max(aMin.y, bMin.y));
    // The lower limit avoids dividing by zero when a has no area; the result is then 0.
    const float area = std::max((aMax.x - aMin.x) * (aMax.y - aMin.y), 1e-4f);
    return width * height / area;
}

// Keeps at most one book highlighted. A slot that is empty or out of range clears the highlight
// instead of leaving the former one on.
void BoardView::SetHighlight(int32_t slot)
{
    BookView* view = GetOccupant(slot);
    if (view == nullptr)
    {
        ClearHighlight();
        return;
    }
    BookView* previous = _highlightedView.Get();
    if (previous != nullptr && previous != view)
    {
        previous->SetHighlightActive(false);
    }
    _highlightedView = view;
    view->SetHighlightActive(true);
}

void BoardView::ClearHighlight()
{
    if (BookView* view = _highlightedView.Get())
    {
        view->SetHighlightActive(false);
    }
    _highlightedView = nullptr;
}

// Bounds ----------------------------------------------------------------------------------------------------------

bool BoardView::TryGetBoardBounds(Bounds& bounds) const
{
    bool hasAnchors = false;
    Bounds anchorBox;
    for (const auto& ref : _slotAnchors)
    {
        if (const Engine::World::Transform* anchor = ref.Get())
        {
            if (!hasAnchors)
            {
                // The box starts at the first anchor, so the default box does not enter the
                // result. It spans the anchor positions only and allows nothing for the width of
                // the books.
                anchorBox = Bounds(anchor->Position(), Vector3::Zero());
                hasAnchors = true;
            }
            else
            {
                anchorBox.Encapsulate(anchor->Position());
            }
        }
    }
    if (_hasLibraryFrameBounds)
    {
        bounds = _libraryFrameBounds;
        if (hasAnchors)
        {
            // For boxes parallel to the axes, taking in the two opposite corners takes in the
            // whole anchor box.
            bounds.Encapsulate(anchorBox.Min());
            bounds.Encapsulate(anchorBox.Max());
        }
        return true;
    }
    if (hasAnchors)
    {
        bounds = anchorBox;
        return true;
    }
    // With neither a frame nor an anchor, bounds stays as the caller passed it.
    return false;
}

bool BoardView::TryGetLibraryFrameBounds(Bounds& bounds) const
{
    // Written even when the result is false, in which case it holds the default box; only the
    // return value tells whether a frame was measured.
    bounds = _libraryFrameBounds;
    return _hasLibraryFrameBounds;
}

void BoardView::RefreshLayoutBounds()
{
    // The frame box is stored and not computed on each query, so it has to be measured again after
    // the library has been moved or scaled.
    MeasureFrameBounds();
}

void BoardView::MeasureFrameBounds()
{
    // Reset first, so that a library without a usable marker reports no frame instead of the box
    // of an earlier one.
    _hasLibraryFrameBounds = false;
    _libraryFrameBounds = Bounds();
    // The first marker that gives a box decides; the walk stops there (the books stand further down the tree).
    LibraryRootOrSelf().Object().VisitInChildren(
        Inactive::Include, true,
        [this](Engine::World::Component& component)
        {
            const auto* marker = dynamic_cast<const LibraryFrameMarker*>(&component);
            if (marker == nullptr || !marker->useForScrollBounds)
            {
                // Returning false lets the walk go on to the next component.
                return false;
            }
            Bounds box;
            if (marker->TryGetBounds(box))
            {
                _libraryFrameBounds = box;
                _hasLibraryFrameBounds = true;
                return true;
            }
            // A marker without a box of its own is treated as a block at its world position with
            // its world scale as dimensions. Absolute values are taken because mirroring makes a
            // scale negative: (4, -2, 1) becomes (4, 2, 1). A scale of nearly zero gives no box,
            // and the search continues.
            const Vector3 scale = marker->Transform().LossyScale();
            if (ApproximatelyZero(scale.x * scale.x + scale.y * scale.y + scale.z * scale.z))
            {
                return false;
            }
            _libraryFrameBounds = Bounds(marker->Transform().Position(),
                                         Vector3(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)));
            _hasLibraryFrameBounds = true;
            return true;
        });
}

// Shelf tags --------------------------------------------------------------------------------------------------------

float BoardView::ShelfTagSpacing() const
{
    const auto* settings = gameMasterSettings.Get();
    // The settings take precedence over the field of this component. The lower limit applies to
    // both, so a spacing of 0 becomes 0.01.
    return std::max(settings != nullptr ? settings->shelfTagSpacing : defaultShelfTagSpacing, 0.01f);
}

float BoardView::ShelfTagDepthOffset() const
{
    const auto* settings = gameMasterSettings.Get();
    // Has no lower limit, unlike the spacing: a depth of 0 or a negative one is passed on as it
    // is.
    return settings != nullptr ? settings->shelfTagDepthOffset : defaultShelfTagDepthOffset;
}

// Clears all tags but destroys only the clones. A marker without a prefab uses its own object as
// the first tag; that object is part of the library and is needed for the next level, so it is
// only blanked.
void BoardView::DisposeShelfTags()
{
    for (const auto& ref : _shelfTagViews)
    {
        if (ShelfTagView* tag = ref.Get())
        {
            tag->Clear();
        }
    }
    _shelfTagViews.clear();
    for (const auto& ref : _shelfTagClones)
    {
        if (SceneObject* clone = ref.Get())
        {
            Engine::World::Destroy(*clone);
        }
    }
    _shelfTagClones.clear();
}

std::vector<BoardView::ShelfTagDescriptor> BoardView::ResolveShelfTagDescriptors(const LevelRuntimeConfig& config,
                                                                                 int32_t shelf,
                                                                                 const ShelfTagMarker* marker) const
{
    // Gives one descriptor for each band, taken from the book that the goal layout has in the
    // first row at the band's first column. The goal is used and not the working state, so swaps
    // do not change the tags.
    std::vector<ShelfTagDescriptor> descriptors;
    const int32_t bands = std::max(1, config.LogicalBandsPerShelf());
    const int32_t columns = config.Dimensions().GetColumns(shelf);
    // Splits the columns into bands as evenly as possible, with the first r bands one column
    // wider. Ten columns in 4 bands give q = 2 and r = 2, so the bands start at columns 0, 3, 6
    // and 8.
    const int32_t q = columns / bands;
    const int32_t r = columns % bands;
    const auto& goal = config.GoalLayout();
    const auto& catalog = config.Catalog();
    for (int32_t band = 0; band < bands; ++band)
    {
        const int32_t column = q > 0 ? band * q + std::min(band, r) : band;
        if (column >= columns)
        {
            // Reached when there are more bands than columns. With 3 columns and 4 bands q is 0,
            // the bands start at 0, 1 and 2, and the fourth gets no tag.
            break;
        }
        const int32_t slot = config.Dimensions().ToIndex(shelf, 0, column);
        if (slot < 0 || static_cast<size_t>(slot) >= goal.size())
        {
            // A band that is skipped leaves no gap: the tags are later spaced for the descriptors
            // that remain.
            continue;
        }
        const int32_t bookId = goal[static_cast<size_t>(slot)];
        if (bookId < 0 || static_cast<size_t>(bookId) >= catalog.size())
        {
            continue;
        }
        const BookMeta& book = catalog[static_cast<size_t>(bookId)];
        switch (config.PrimaryRule())
        {
        case RuleId::ColorPalette:
            // Only the colour rule asks for a tint; the overlay is then the marker's own, or an
            // empty id without a marker.
            descriptors.emplace_back(marker != nullptr ? marker->ColorRuleOverlayId() : std::string(), book.ColorIndex,
                                     true);
            break;
        case RuleId::Language:
            if (book.SupportsGroup(RuleId::Language) && book.LanguageIcon >= 0 &&
                book.LanguageIcon < LanguageOverlayCount)
            {
                // Icons count from 0 and overlay ids from 1 with two digits, so icon 0 becomes
                // LANGUAGE_01. The genre ids below are formed in the same way.
                descriptors.emplace_back(Format("LANGUAGE_{0:00}", book.LanguageIcon + 1), book.ColorIndex, false);
            }
            break;
        case RuleId::Genre:
            if (book.SupportsGroup(RuleId::Genre) && book.GenreIcon >= 0 && book.GenreIcon < GenreOverlayCount)
            {
                descriptors.emplace_back(Format("GENRE_{0:00}", book.GenreIcon + 1), book.ColorIndex, false);
            }
            break;
        default:
            break;
        }
    }
    return descriptors;
}

// Uses a tag component that is already there, so an object prepared twice still has one. The
// catalogs are handed over on each call because Configure may have replaced them.
ShelfTagView* BoardView::EnsureTagView(SceneObject& object)
{
    auto* view = object.GetComponent<ShelfTagView>();
    if (view == nullptr)
    {
        view = object.AddComponent<ShelfTagView>();
    }
    view->Initialize(overlayCatalog.Get(), colorPalette.Get(), nullptr, nullptr);
    return view;
}

std::vector<ShelfTagView*> BoardView::ObtainTagViews(ShelfTagMarker& marker, int32_t count)
{
    // There are two ways to provide the tags. Without a prefab the marker's own object is the
    // first tag and its clones stand beside it under the same parent. With a prefab each tag is an
    // instance beneath the marker, and the marker itself does not move.
    std::vector<ShelfTagView*> views;
    if (count <= 0)
    {
        return views;
    }
    const float spacing = ShelfTagSpacing();
    const float depth = ShelfTagDepthOffset();
    Engine::World::Template* prefab = marker.TagPrefab().Get();
    if (prefab == nullptr)
    {
        SceneObject& own = marker.Object();
        Engine::World::Transform* parent = own.Transform().Parent();
        // The marker's own object is tag 0 and moves when arranged: arrange from its authored pose.
        Vector3 basePosition = own.Transform().LocalPosition();
        Quaternion baseRotation = own.Transform().LocalRotation();
        bool known = false;
        for (const auto& [ref, pose] : _markerBasePoses)
        {
            if (ref.Get() == &marker)
            {
                basePosition = pose.first;
                baseRotation = pose.second;
                known = true;
            }
        }
        // The pose is recorded the first time a marker is used. On later calls its present pose is
        // already an arranged one, and starting from that would add the offsets again.
        if (!known)
        {
            _markerBasePoses.push_back({&marker, {basePosition, baseRotation}});
        }
        std::vector<SceneObject*> objects{&own};
        views.push_back(EnsureTagView(own));
        for (int32_t i = 1; i < count; ++i)
        {
            SceneObject& clone = Engine::World::Instantiate(own, parent, false);
            clone.SetName(Format("{0}_Tag_{1}", own.Name(), static_cast<int32_t>(_shelfTagClones.size()) + 1));
            // The clone brings a copy of the marker component. It is removed at once, so that the
            // shelf keeps a single marker.
            if (auto* copied = clone.GetComponent<ShelfTagMarker>())
            {
                Engine::World::DestroyNow(*copied);
            }
            views.push_back(EnsureTagView(clone));
            _shelfTagClones.emplace_back(&clone);
            objects.push_back(&clone);
        }
        for (int32_t i = 0; i < count; ++i)
        {
            // Spreads the tag centres evenly about the marker, without regard to tag width. Three
            // tags with a spacing of 0.2 stand at -0.2, 0 and 0.2; two stand at -0.1 and 0.1.
            const float x =
                count == 1 ? 0.0f : spacing * (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f);
            auto& t = objects[static_cast<size_t>(i)]->Transform();
            // Turning the offset by the authored rotation makes the row run along the marker's own
            // x direction.
            t.SetLocalPosition(basePosition + baseRotation * Vector3(x, 0.0f, depth));
            t.SetLocalRotation(baseRotation);
        }
        return views;
    }
    std::vector<SceneObject*> objects;
    for (int32_t i = 0; i < count; ++i)
    {
        SceneObject& tag = Engine::World::Instantiate(*prefab, &marker.Transform(), false);
        tag.SetName(Format("{0}_Tag_{1}", prefab->Name(), static_cast<int32_t>(_shelfTagClones.size()) + 1));
        // As with the clones above, markers within the prefab must not count as additional shelf
        // markers.
        for (auto* stray : tag.GetAllInChildren<ShelfTagMarker>(Inactive::Include))
        {
            Engine::World::DestroyNow(*stray);
        }
        views.push_back(EnsureTagView(tag));
        _shelfTagClones.emplace_back(&tag);
        objects.push_back(&tag);
    }
    // Here the spacing is the gap between the edges of neighbouring tags, so the whole row is as
    // wide as the gaps and the tags together.
    float total = spacing * static_cast<float>(count - 1);
    std::vector<float> widths;
    for (SceneObject* tag : objects)
    {
        // The local x scale is taken as the width, whatever its sign. A scale of 0 counts as 0.1,
        // and a very small one such as 0.005 is raised to 0.01.
        float width = std::fabs(tag->Transform().LocalScale().x);
        width = std::max(width <= 1e-4f ? 0.1f : width, 0.01f);
        widths.push_back(width);
        total += width;
    }
    // Walks from the left edge and sets each tag at the middle of its own width. Widths of 0.3 and
    // 0.1 with a spacing of 0.1 give a total of 0.5: the row begins at -0.25, and the tags stand
    // at -0.1 and 0.2.
    float left = -total / 2.0f;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        auto& t = objects[i]->Transform();
        if (t.Parent() != &marker.Transform())
        {
            t.SetParent(&marker.Transform(), false);
        }
        t.SetLocalPosition(Vector3(left + widths[i] / 2.0f, 0.0f, depth));
        t.SetLocalRotation(Quaternion::Identity());
        left += widths[i] + spacing;
    }
    return views;
}

void BoardView::BuildShelfTags(const LevelRuntimeConfig& config)
{
    // Runs before the tests below, so that a level whose rule has no tags does not keep those of
    // the previous one.
    DisposeShelfTags();
    ShelfAnchorProvider* provider = anchorProvider.Get();
    if (provider == nullptr || provider->ShelfTagMarkers().empty() || !RulePrimaryGroup::Supports(config.PrimaryRule()))
    {
        return;
    }
    const auto& markers = provider->ShelfTagMarkers();
    // Markers and shelves are paired by index; a surplus on either side is ignored.
    const int32_t shelves = std::min(static_cast<int32_t>(markers.size()), config.Dimensions().Shelves());
    for (int32_t shelf = 0; shelf < shelves; ++shelf)
    {
        ShelfTagMarker* marker = markers[static_cast<size_t>(shelf)].Get();
        if (marker == nullptr)
        {
            continue;
        }
        const auto descriptors = ResolveShelfTagDescriptors(config, shelf, marker);
        if (descriptors.empty())
        {
            // Without a prefab the marker's own object is the tag, so it is blanked explicitly
            // when this shelf has nothing to show. With a prefab the former tags have already been
            // removed.
            if (!marker->TagPrefab().IsSet())
            {
                EnsureTagView(marker->Object())->Clear();
            }
            continue;
        }
        const auto views = ObtainTagViews(*marker, static_cast<int32_t>(descriptors.size()));
        for (size_t i = 0; i < std::min(views.size(), descriptors.size()); ++i)
        {
            views[i]->Apply(descriptors[i].OverlayId, descriptors[i].ColorIndex, descriptors[i].ApplyTint);
            // Recorded so that DisposeShelfTags can clear the tag later, including a marker's own
            // object, which is not listed among the clones.
            _shelfTagViews.emplace_back(views[i]);
        }
    }
}

} // namespace QLX::Runtime
