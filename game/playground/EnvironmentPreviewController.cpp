/*
 * Lets a developer step through pairings of a library and an environment and see each one as a
 * generated level. Startup collects the usable catalog entries, waits a frame and applies the
 * first pairing; keys and clicks then change two indices and apply again. Applying generates a
 * level from a temporary profile, pushes it to the loader, and queues a routine that recalculates
 * the camera's scroll range some frames later. Saving reads the current scene transforms back into
 * the selected environment's catalog entry. Each action reports through one status text that the
 * panel draws.
 */
#include "game/playground/EnvironmentPreviewController.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryEnvironmentApplier.h"
#include "game/board/LibraryEnvironmentOverrideUtility.h"
#include "game/board/LibraryShelfTag.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Find.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Key.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/math/Bounds.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

namespace QLX::Playground
{

using namespace QLX::Runtime;
using Engine::Core::Format;
using Engine::Core::Log;
namespace Strings = Engine::Core::Strings;
using Engine::Math::Rect;
using Engine::Math::Vector2;
using Engine::Math::Vector3;
using Engine::World::Inactive;

namespace
{

// A starting reservation, not a limit.
constexpr size_t kListCapacity = 16;

// The working copy of the test profile goes whatever the generation does.
class TemporaryProfile
{
  public:
    // Works on a separate asset filled from the source's authored fields, so the library and shelf
    // count set for a preview never reach the real profile.
    explicit TemporaryProfile(const LevelGenProfile& source) : _copy(Engine::Assets::Asset::Create<LevelGenProfile>())
    {
        LevelGenProfile::Fields().CopyAuthored(_copy.Get(), &source);
    }
    ~TemporaryProfile() { Engine::Assets::Destroy(_copy); }
    // Two holders of the same asset would destroy it twice, so copying is ruled out.
    TemporaryProfile(const TemporaryProfile&) = delete;
    TemporaryProfile& operator=(const TemporaryProfile&) = delete;
    LevelGenProfile& operator*() const { return *_copy.Get(); }
    LevelGenProfile* operator->() const { return _copy.Get(); }

  private:
    Engine::Assets::AssetRef<LevelGenProfile> _copy;
};

// Brings an index into 0 to count - 1 from either side. The C++ remainder keeps the sign of the
// dividend: with 5 entries, -1 % 5 is -1, and adding 5 gives 4, while 5 % 5 gives 0. A count of
// zero returns 0 before the division.
int32_t Wrap(int32_t value, int32_t count)
{
    if (count <= 0)
        return 0;
    value %= count;
    return value < 0 ? value + count : value;
}

// True only in the frame the key goes down, so holding an arrow does not generate a level every
// frame.
bool KeyPressed(Engine::Input::Keyboard& keyboard, Engine::Input::Key key)
{
    return keyboard.GetKey(key).WasPressedThisFrame();
}

// Prefers the camera the controller itself refers to, read by field name through the type
// registry, and otherwise searches its children, inactive ones included. May return null.
Engine::Render::Camera* CameraOf(BoardInteractionController& controller)
{
    if (auto held = Engine::Core::TypeRegistry::GetField<Engine::World::Ref<Engine::Render::Camera>>(controller,
                                                                                                     "targetCamera"))
    {
        if (Engine::Render::Camera* camera = held->Get())
            return camera;
    }
    return controller.GetInChildren<Engine::Render::Camera>(Inactive::Include, true);
}

} // namespace

const Engine::Core::FieldList& LibraryEnvironmentPreviewController::Fields()
{
    using C = LibraryEnvironmentPreviewController;
    // Only the settings are registered; indices, lists and status are working state and stay out.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<C>()
                                                    .Add("libraryCatalog", &C::libraryCatalog)
                                                    .Add("environmentCatalog", &C::environmentCatalog)
                                                    .Add("allowInput", &C::allowInput)
                                                    .Add("useTestProfile", &C::useTestProfile)
                                                    .Add("testProfile", &C::testProfile)
                                                    .Add("fallbackSeed", &C::fallbackSeed);
    return list;
}

// Layout -----------------------------------------------------------------------------------------------------------

LibraryEnvironmentPreviewController::Layout LibraryEnvironmentPreviewController::ComputeLayout(float screenWidth,
                                                                                               float screenHeight)
{
    // On a 1920 by 1080 screen the panel is 1497.6 wide (0.78 * 1920, within the limits) and 864
    // high.
    const float w = std::clamp(screenWidth * 0.78f, 980.0f, 1500.0f);
    const float h = std::clamp(screenHeight * 0.8f, 620.0f, 980.0f);
    const float inner = w - 28.0f;
    // The 42 units are three gaps of 14: left edge, between the buttons, right edge. With a width
    // of 1497.6 each button is 727.8 wide, the second starts at 38 + 727.8 = 765.8 and ends at
    // 1493.6, exactly where the full-width rows end.
    const float button = (w - 42.0f) / 2.0f;
    Layout layout;
    layout.panel = Rect(10.0f, 10.0f, w, h);
    layout.title = Rect(24.0f, 22.0f, inner, 64.0f);
    layout.environment = Rect(24.0f, 94.0f, inner, 56.0f);
    layout.library = Rect(24.0f, 158.0f, inner, 56.0f);
    layout.keys = Rect(24.0f, 222.0f, inner, 56.0f);
    layout.hint = Rect(24.0f, 286.0f, inner, 56.0f);
    layout.previousEnvironment = Rect(24.0f, 352.0f, button, 64.0f);
    layout.nextEnvironment = Rect(38.0f + button, 352.0f, button, 64.0f);
    layout.previousLibrary = Rect(24.0f, 424.0f, button, 64.0f);
    layout.nextLibrary = Rect(38.0f + button, 424.0f, button, 64.0f);
    // Takes the rest of the panel height. As the panel itself starts at 10, the text area ends 10
    // above its lower edge.
    layout.status = Rect(24.0f, 496.0f, inner, std::max(44.0f, h - 496.0f));
    return layout;
}

bool LibraryEnvironmentPreviewController::Contains(const Rect& rect, const Vector2& point)
{
    // Left and top edges belong to the rectangle, right and bottom do not, so two touching
    // rectangles never both claim a point.
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

// Life -------------------------------------------------------------------------------------------------------------

void LibraryEnvironmentPreviewController::OnCreate()
{
    _libraries.reserve(kListCapacity);
    _environments.reserve(kListCapacity);
    _shelfOverrideTags.reserve(kListCapacity);
    // The pairings are looked at, not played: nothing runs on game time while the tool is open.
    _previousTimeScale = Engine::World::Time::TimeScale();
    Engine::World::Time::SetTimeScale(0.0f);
    // Captured before any preview has moved the camera. If there is no main camera yet, the scroll
    // routine makes the capture later.
    if (Engine::Render::Camera* camera = Engine::Render::Camera::Main())
        CaptureCameraDefault(camera->Transform().Position());
}

void LibraryEnvironmentPreviewController::OnStart()
{
    StartRoutine(StartupRoutine());
}

void LibraryEnvironmentPreviewController::OnDestroy()
{
    // The time scale is global, so it has to be handed back or the rest of the game would stay
    // frozen.
    Engine::World::Time::SetTimeScale(_previousTimeScale);
}

Engine::World::Routine LibraryEnvironmentPreviewController::StartupRoutine()
{
    RefreshLists();
    // A frame passes before the first selection, which searches the scene for objects such as the
    // environment applier.
    co_await Engine::World::Wait::NextFrame();
    ApplySelection();
    // Opens the gate for OnUpdate and OnImmediateGui. Set last, so no input can change the
    // selection before the first pairing has been applied.
    _initialized = true;
}

void LibraryEnvironmentPreviewController::OnUpdate()
{
    if (!_initialized)
        return;
    // Refreshed before the input is handled, so that clicks are tested against the current screen
    // size.
    _layout = ComputeLayout(static_cast<float>(Engine::World::Screen::Width()),
                            static_cast<float>(Engine::World::Screen::Height()));
    if (!allowInput)
        return;
    HandleKeyboard();
    HandleMouse();
}

void LibraryEnvironmentPreviewController::CaptureCameraDefault(const Vector3& position)
{
    // The first capture wins. Later calls come after the camera may have been moved by scrolling,
    // and taking those positions would lose the one to return to.
    if (_hasPreviewCameraDefault)
        return;
    _hasPreviewCameraDefault = true;
    _previewCameraDefaultPosition = position;
    Log::Info(Format("{0} Camera default captured pos={1}.", LogTag, position), this);
}

// Lists and cycling ------------------------------------------------------------------------------------------------

void LibraryEnvironmentPreviewController::RefreshLists()
{
    // Rebuilds both lists from scratch. Libraries are stored as entries, environments as positions
    // in their catalog, so that an edit through CurrentEnvironment reaches the catalog itself.
    _libraries.clear();
    _environments.clear();
    if (const LibraryPrefabCatalog* libraries = libraryCatalog.Get())
    {
        for (const LibraryPrefabCatalog::Entry& entry : libraries->Entries())
        {
            // An entry is offered only if it has an id and a prefab whose template is registered
            // under that name.
            if (!Strings::IsNullOrWhiteSpace(entry.Id) && entry.Prefab.IsSet() &&
                Engine::World::Templates::IsRegistered(entry.Prefab.Name()))
                _libraries.push_back(entry);
        }
    }
    if (const LibraryEnvironmentCatalog* environments = environmentCatalog.Get())
    {
        for (size_t i = 0; i < environments->Environments().size(); ++i)
        {
            // The stored index is the position in the full catalog, not in this filtered list. If
            // entry 0 has a blank id, the first item here refers to entry 1.
            if (!Strings::IsNullOrWhiteSpace(environments->Environments()[i].envId))
                _environments.push_back(EnvironmentRef{i});
        }
    }
    // Keeps the selection where possible: index 5 in a list now 3 long becomes 2. The empty case
    // is handled apart because std::clamp must not be given an upper bound of -1 below its lower
    // bound of 0.
    _libraryIndex = _libraries.empty() ? 0 : std::clamp(_libraryIndex, 0, LibraryCount() - 1);
    _environmentIndex = _environments.empty() ? 0 : std::clamp(_environmentIndex, 0, EnvironmentCount() - 1);
}

void LibraryEnvironmentPreviewController::NextLibrary()
{
    if (!HasPairing())
        return;
    // Running off the end also moves to the next environment, so repeated steps visit every
    // pairing. With 3 libraries and 2 environments, library 2 of environment 1 is followed by
    // library 0 of environment 0.
    if (++_libraryIndex >= LibraryCount())
    {
        _libraryIndex = 0;
        _environmentIndex = Wrap(_environmentIndex + 1, EnvironmentCount());
    }
    ApplySelection();
}

void LibraryEnvironmentPreviewController::PreviousLibrary()
{
    if (!HasPairing())
        return;
    // The mirror image of NextLibrary: from library 0 of environment 0, with the same 3 and 2, it
    // goes to library 2 of environment 1.
    if (--_libraryIndex < 0)
    {
        _libraryIndex = LibraryCount() - 1;
        _environmentIndex = Wrap(_environmentIndex - 1, EnvironmentCount());
    }
    ApplySelection();
}

void LibraryEnvironmentPreviewController::NextEnvironment()
{
    if (_environments.empty())
        return;
    // Changes the environment alone; the library stays, which makes it easy to compare one library
    // across environments.
    _environmentIndex = Wrap(_environmentIndex + 1, EnvironmentCount());
    ApplySelection();
}

void LibraryEnvironmentPreviewController::PreviousEnvironment()
{
    if (_environments.empty())
        return;
    _environmentIndex = Wrap(_environmentIndex - 1, EnvironmentCount());
    ApplySelection();
}

// Gives a pairing the same seed each time it is shown, so going back to it repeats the seed.
// Library 2 in environment 3 uses fallbackSeed + 3002. Seeds of different pairings stay apart
// while there are no more than 1000 libraries.
int32_t LibraryEnvironmentPreviewController::SeedFor(int32_t libraryIndex, int32_t environmentIndex) const
{
    return fallbackSeed + libraryIndex + environmentIndex * 1000;
}

const LibraryEnvironmentCatalog::EnvironmentEntry* LibraryEnvironmentPreviewController::CurrentEnvironment() const
{
    const LibraryEnvironmentCatalog* catalog = environmentCatalog.Get();
    if (catalog == nullptr || _environments.empty())
        return nullptr;
    const size_t index = _environments[static_cast<size_t>(_environmentIndex)].catalogIndex;
    // The index was recorded by RefreshLists, so it is checked again in case the catalog has
    // become shorter since.
    return index < catalog->Environments().size() ? &catalog->Environments()[index] : nullptr;
}

// The writable twin, used for saving: it returns the catalog's own entry, so changes made through
// the pointer are changes to the catalog.
LibraryEnvironmentCatalog::EnvironmentEntry* LibraryEnvironmentPreviewController::CurrentEnvironment()
{
    LibraryEnvironmentCatalog* catalog = environmentCatalog.Get();
    if (catalog == nullptr || _environments.empty())
        return nullptr;
    const size_t index = _environments[static_cast<size_t>(_environmentIndex)].catalogIndex;
    return index < catalog->environments.size() ? &catalog->environments[index] : nullptr;
}

// Showing a pairing ------------------------------------------------------------------------------------------------

void LibraryEnvironmentPreviewController::ApplySelection()
{
    // Each requirement that is not met leaves a status text and returns before anything in the
    // scene is touched.
    const LibraryEnvironmentCatalog::EnvironmentEntry* environment = CurrentEnvironment();
    if (_libraries.empty() || environment == nullptr)
    {
        _status = "Catalogs missing or empty.";
        return;
    }
    const LibraryPrefabCatalog::Entry& library = _libraries[static_cast<size_t>(_libraryIndex)];
    // A library that lists no shelves is generated with one.
    const int32_t shelfCount = std::max<int32_t>(1, static_cast<int32_t>(library.Shelves.size()));
    const LevelGenProfile* profile = testProfile.Get();
    if (!useTestProfile || profile == nullptr)
    {
        _status = "Missing LevelGenProfile.";
        return;
    }
    try
    {
        // Lives until the end of the try block, so the profile exists throughout the generation
        // and is destroyed on both the normal and the exception path.
        TemporaryProfile copy(*profile);
        copy->libraryId = library.Id;
        copy->shelves = shelfCount;
        const std::string envId = environment->envId;
        // Set before generating and before the applier is asked, so that both run with the new
        // environment id in place.
        LevelProgressRuntime::SetEnvironmentId(envId);
        const int32_t seed = SeedFor(_libraryIndex, _environmentIndex);
        auto level = LevelGenerator::Generate(seed, &*copy);
        LevelRuntimeLoader::PushPreview(level);
        // Optional: without an applier in the scene the level is still shown. Asked only after the
        // level has been pushed.
        if (auto* applier = Engine::World::FindFirst<LibraryEnvironmentApplier>(Inactive::Include))
            applier->RequestApply();
        // The new level may have a different height, so the scroll range of the previous one can
        // no longer be relied on.
        QueueScrollBoundsRecalculation();
        _status = Format("Env={0} Library={1} Shelves={2} Seed={3}", envId, library.Id, shelfCount, seed);
    }
    catch (const std::exception& error)
    {
        // A failed generation ends up as text on the panel and the tool stays usable; another
        // pairing can be chosen right away. Only exceptions derived from std::exception are
        // caught.
        _status = std::string("Generate failed: ") + error.what();
    }
}

// Scroll bounds ----------------------------------------------------------------------------------------------------

void LibraryEnvironmentPreviewController::QueueScrollBoundsRecalculation()
{
    // A routine still waiting for the previous pairing is stopped, so quick stepping leaves just
    // one recalculation, for the pairing shown last.
    if (_recalcRoutine.IsValid())
        StopRoutine(_recalcRoutine);
    _recalcRoutine = StartRoutine(RecalculateScrollBoundsRoutine());
}

Engine::World::Routine LibraryEnvironmentPreviewController::RecalculateScrollBoundsRoutine()
{
    Log::Info(Format("{0} Recalc start timeScale={1}.", LogTag, Engine::World::Time::TimeScale()), this);
    // The pushed level gets the next frame, up to its end, before anything is measured. Both waits
    // go by frames and not by game seconds, which matters because the time scale is 0.
    co_await Engine::World::Wait::NextFrame();
    co_await Engine::World::Wait::EndOfFrame();

    auto* controller = Engine::World::FindFirst<BoardInteractionController>(Inactive::Include);
    if (controller == nullptr)
    {
        Log::Warning("[ENV_PREVIEW] BoardInteractionController not found.", this);
        co_return;
    }
    const Engine::Core::FieldList* fields = Engine::Core::TypeRegistry::FieldsOf(*controller);
    // The method is called by name, so its registration is confirmed first; otherwise the routine
    // reports the problem and stops.
    if (fields == nullptr || fields->FindMethod("RecalculateScrollBounds") == nullptr)
    {
        _status = "RecalculateScrollBounds not found.";
        Log::Warning("[ENV_PREVIEW] RecalculateScrollBounds not found.", this);
        co_return;
    }

    // A missing camera is not a reason to stop. The recalculation still runs, and only the camera
    // logs and the reset at the end are skipped.
    Engine::Render::Camera* camera = CameraOf(*controller);
    if (camera != nullptr)
    {
        // Has an effect only if OnCreate found no main camera. It must come before the
        // recalculation, which can move the camera.
        CaptureCameraDefault(camera->Transform().Position());
        Log::Info(Format("{0} Camera pre-clamp pos={1}.", LogTag, camera->Transform().Position()), this);
    }
    else
    {
        Log::Warning("[ENV_PREVIEW] Camera not found.", this);
    }

    Engine::Math::Bounds bounds;
    const auto view = Engine::Core::TypeRegistry::GetField<Engine::World::Ref<BoardView>>(*controller, "boardView");
    // Used for the log alone. Extents are half sizes, so they are doubled to give the full size.
    if (view && view->Get() != nullptr && view->Get()->TryGetBoardBounds(bounds))
        Log::Info(Format("{0} Board bounds center={1} size={2}.", LogTag, bounds.center, bounds.extents * 2.0f), this);
    else
        Log::Warning("[ENV_PREVIEW] Board bounds not available.", this);

    LogScrollFields("pre", *controller);
    // Logged on both sides, so the effect of this one call can be read from the difference.
    Engine::Core::TypeRegistry::Invoke(*controller, "RecalculateScrollBounds");
    Log::Info("[ENV_PREVIEW] Recalc invoked.", this);
    if (camera != nullptr)
        Log::Info(Format("{0} Camera post-clamp pos={1}.", LogTag, camera->Transform().Position()), this);
    LogScrollFields("post", *controller);

    // Empty when the controller has no such field, and then the camera is left alone: the reset
    // needs a definite answer that scrolling is off.
    const std::optional<bool> scrolling = Engine::Core::TypeRegistry::GetField<bool>(*controller, "_scrollEnabled");
    if (camera != nullptr && _hasPreviewCameraDefault && scrolling.has_value() && !*scrolling)
    {
        const Vector3 offset = camera->Transform().Position() - _previewCameraDefaultPosition;
        // Compares the squared distance with 1e-10, so a drift of less than 0.00001 counts as
        // being in place and causes neither a move nor a log line.
        if (Vector3::Dot(offset, offset) >= 1e-10f)
        {
            // With scrolling off the player could not bring the camera back, so a shift left by an
            // earlier, scrollable pairing is undone here.
            camera->Transform().SetPosition(_previewCameraDefaultPosition);
            Log::Info(Format("{0} Camera reset to default pos={1}.", LogTag, _previewCameraDefaultPosition), this);
        }
    }
}

void LibraryEnvironmentPreviewController::LogScrollFields(const char* phase,
                                                          BoardInteractionController& controller) const
{
    using Engine::Core::TypeRegistry;
    const bool enabled = TypeRegistry::GetField<bool>(controller, "_scrollEnabled").value_or(false);
    // Not-a-number marks a limit that could not be read, so that it is not mistaken for a real
    // limit of 0. A missing scroll flag, by contrast, is logged as false.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float minY = TypeRegistry::GetField<float>(controller, "_minCameraY").value_or(nan);
    const float maxY = TypeRegistry::GetField<float>(controller, "_maxCameraY").value_or(nan);
    Log::Info(Format("{0} Scroll {1} enabled={2} minY={3} maxY={4}.", LogTag, phase, enabled, minY, maxY), this);
}

// Saving the overrides ---------------------------------------------------------------------------------------------

void LibraryEnvironmentPreviewController::SaveOverrides()
{
    // Checks everything it needs before the first write, so an early return leaves the catalog as
    // it was.
    if (environmentCatalog.Get() == nullptr || libraryCatalog.Get() == nullptr)
    {
        _status = "Catalog missing.";
        return;
    }
    LibraryEnvironmentCatalog::EnvironmentEntry* environment = CurrentEnvironment();
    if (_libraries.empty() || environment == nullptr)
    {
        _status = "Catalogs missing or empty.";
        return;
    }
    // The object carrying the provider serves as the library root; shelves, anchors and the base
    // are all looked up from its transform.
    auto* provider = Engine::World::FindFirst<ShelfAnchorProvider>(Inactive::Include);
    if (provider == nullptr)
    {
        _status = "ShelfAnchorProvider not found.";
        return;
    }
    Engine::World::Transform& root = provider->Transform();
    const LibraryPrefabCatalog::Entry& library = _libraries[static_cast<size_t>(_libraryIndex)];

    // The list is a reused member, so tags from an earlier save are removed first.
    _shelfOverrideTags.clear();
    const bool tagMode = LibraryEnvironmentOverrideUtility::TryCollectShelfTags(&root, _shelfOverrideTags);
    // Tags found in the scene decide the count. Without them the catalog's shelf list does, with
    // at least 1, the same rule ApplySelection uses.
    const int32_t shelfCount = tagMode ? static_cast<int32_t>(_shelfOverrideTags.size())
                                       : std::max<int32_t>(1, static_cast<int32_t>(library.Shelves.size()));

    // Returned by reference, so the assignments below write into the environment entry directly.
    // The shelf count is passed for all three arguments.
    LibraryEnvironmentCatalog::LayoutOverrideSet& set =
        environment->EnsureLayoutOverride(shelfCount, shelfCount, shelfCount);
    // Flag and value are set as a pair here and below, marking the stored position as one to be
    // used.
    set.libraryRoot.overridePosition = true;
    set.libraryRoot.localPosition = root.LocalPosition();

    // Bounded by both sizes. With 4 shelves in the scene and 3 override slots, 3 are written.
    const int32_t shelves = std::min(shelfCount, static_cast<int32_t>(set.shelfOverrides.size()));
    for (int32_t i = 0; i < shelves; ++i)
    {
        Engine::World::Transform* shelf = nullptr;
        if (tagMode)
        {
            // A tag slot may be null; the shelf then stays unresolved and is skipped.
            if (LibraryShelfTag* tag = _shelfOverrideTags[static_cast<size_t>(i)])
                shelf = &tag->Transform();
        }
        else if (static_cast<size_t>(i) < library.Shelves.size() &&
                 !Strings::IsNullOrWhiteSpace(library.Shelves[static_cast<size_t>(i)].ShelfPath))
        {
            // Fallback without tags: the path comes from the catalog and is resolved under the
            // root. The index test in the condition matters because a library with no shelves
            // still gets a count of 1.
            shelf =
                ShelfAnchorProvider::ResolveShelfTransform(&root, library.Shelves[static_cast<size_t>(i)].ShelfPath);
        }
        // A shelf that cannot be resolved keeps whatever override it had before, and the loop goes
        // on with the next.
        if (shelf == nullptr)
            continue;
        auto& shelfOverride = set.shelfOverrides[static_cast<size_t>(i)];
        shelfOverride.overrideTransform = true;
        // Position and scale are stored relative to the parent; rotation is not recorded.
        shelfOverride.localPosition = shelf->LocalPosition();
        shelfOverride.localScale = shelf->LocalScale();
        // The anchor list has its own length, so it is tested separately; a shelf beyond its end
        // still gets its transform saved.
        if (static_cast<size_t>(i) < set.anchorOverrides.size())
        {
            if (Engine::World::Transform* anchor = LibraryEnvironmentOverrideUtility::ResolveAnchorTransform(shelf))
            {
                set.anchorOverrides[static_cast<size_t>(i)].overridePosition = true;
                set.anchorOverrides[static_cast<size_t>(i)].localPosition = anchor->LocalPosition();
            }
        }
    }

    // Stays so when no base transform is found or no material entry matches the library. The shelf
    // overrides are kept either way.
    std::string baseResult = "Base not saved.";
    if (Engine::World::Transform* base =
            LibraryEnvironmentOverrideUtility::ResolveBaseTransform(&root, environmentCatalog->BaseRendererPath()))
    {
        for (auto& entry : environment->baseMaterials)
        {
            // Only the first entry that matches this library is updated.
            if (entry.Matches(library.Id))
            {
                entry.overrideTransform = true;
                entry.localPosition = base->LocalPosition();
                entry.localScale = base->LocalScale();
                baseResult = "Base saved.";
                break;
            }
        }
    }
    // The words "(fallback)" tell the user that the shelves came from the catalog paths and not
    // from tags.
    _status = "Saved overrides Env=" + environment->envId + " " +
              Format(tagMode ? "Shelves={0}." : "Shelves={0} (fallback).", shelfCount) + " " + baseResult;
}

// Input ------------------------------------------------------------------------------------------------------------

void LibraryEnvironmentPreviewController::HandleKeyboard()
{
    Engine::Input::Keyboard* keyboard = Engine::Input::Keyboard::Current();
    if (keyboard == nullptr)
        return;
    using Engine::Input::Key;
    // Independent tests, so two keys pressed in the same frame both act, and every arrow applies
    // its own new pairing.
    if (KeyPressed(*keyboard, Key::LeftArrow))
        PreviousLibrary();
    if (KeyPressed(*keyboard, Key::RightArrow))
        NextLibrary();
    if (KeyPressed(*keyboard, Key::UpArrow))
        PreviousEnvironment();
    if (KeyPressed(*keyboard, Key::DownArrow))
        NextEnvironment();
    if (KeyPressed(*keyboard, Key::Space))
        SaveOverrides();
}

void LibraryEnvironmentPreviewController::HandleMouse()
{
    Engine::Input::Mouse* mouse = Engine::Input::Mouse::Current();
    if (mouse == nullptr || !mouse->LeftButton().WasPressedThisFrame())
        return;
    // The pointer counts from the bottom of the screen, the panel from the top.
    const Vector2 pointer = mouse->Position().ReadValue();
    // On a screen 1080 high, a pointer at 700 from the bottom becomes 380 from the top, which lies
    // in the environment buttons' row from 352 to 416.
    const Vector2 point(pointer.x, static_cast<float>(Engine::World::Screen::Height()) - pointer.y);
    // Tested as a chain, so one click causes at most one step.
    if (Contains(_layout.previousEnvironment, point))
        PreviousEnvironment();
    else if (Contains(_layout.nextEnvironment, point))
        NextEnvironment();
    else if (Contains(_layout.previousLibrary, point))
        PreviousLibrary();
    else if (Contains(_layout.nextLibrary, point))
        NextLibrary();
}

// Panel ------------------------------------------------------------------------------------------------------------

std::string LibraryEnvironmentPreviewController::EnvironmentLabel() const
{
    const LibraryEnvironmentCatalog::EnvironmentEntry* environment = CurrentEnvironment();
    if (environment == nullptr)
        return "None";
    // A blank display name would leave only brackets around the id, so the id is shown alone.
    if (Strings::IsNullOrWhiteSpace(environment->displayName))
        return environment->envId;
    return environment->displayName + " (" + environment->envId + ")";
}

std::string LibraryEnvironmentPreviewController::LibraryLabel() const
{
    return _libraries.empty() ? std::string("None") : _libraries[static_cast<size_t>(_libraryIndex)].Id;
}

std::vector<std::string> LibraryEnvironmentPreviewController::PanelTexts() const
{
    // The order is a contract with OnImmediateGui, which picks the texts by position from 0 to 9;
    // adding or moving one here means changing the indices there. Positions shown to the user
    // count from 1.
    return {
        "Library Environment Preview",
        Format("Env {0}/{1}: {2}", _environmentIndex + 1, EnvironmentCount(), EnvironmentLabel()),
        Format("Library {0}/{1}: {2}", _libraryIndex + 1, LibraryCount(), LibraryLabel()),
        "Space: Save Overrides",
        "Arrows: \xE2\x86\x90/\xE2\x86\x92 library, \xE2\x86\x91/\xE2\x86\x93 environment",
        "Prev Env",
        "Next Env",
        "Prev Library",
        "Next Library",
        _status,
    };
}

void LibraryEnvironmentPreviewController::EnsureStyles()
{
    // The styles are prepared once, on the first drawn panel, and reused. Each starts from the
    // library's default style and changes only what differs.
    if (_stylesReady)
        return;
    _stylesReady = true;
    _titleLabelStyle = Engine::UI::Gui::LabelStyle();
    _titleLabelStyle.fontSize = 48.0f;
    _titleLabelStyle.bold = true;
    _infoLabelStyle = Engine::UI::Gui::LabelStyle();
    _infoLabelStyle.fontSize = 40.0f;
    _statusLabelStyle = Engine::UI::Gui::LabelStyle();
    _statusLabelStyle.fontSize = 40.0f;
    // Status texts can be long, such as an exception message, so this style wraps within its area.
    _statusLabelStyle.wordWrap = true;
    _buttonLabelStyle = Engine::UI::Gui::BoxStyle();
    _buttonLabelStyle.fontSize = 40.0f;
    _buttonLabelStyle.alignment = Engine::UI::TextAlignment::MiddleCenter;
}

void LibraryEnvironmentPreviewController::OnImmediateGui()
{
    if (!_initialized)
        return;
    EnsureStyles();
    // Computed again from the current screen size, by the same function OnUpdate uses, so the
    // drawn buttons and the clickable areas agree.
    _layout = ComputeLayout(static_cast<float>(Engine::World::Screen::Width()),
                            static_cast<float>(Engine::World::Screen::Height()));
    using Engine::UI::Gui;
    const std::vector<std::string> texts = PanelTexts();
    Gui::Box(_layout.panel);
    Gui::Label(_layout.title, texts[0], _titleLabelStyle);
    Gui::Label(_layout.environment, texts[1], _infoLabelStyle);
    Gui::Label(_layout.library, texts[2], _infoLabelStyle);
    Gui::Label(_layout.keys, texts[3], _infoLabelStyle);
    Gui::Label(_layout.hint, texts[4], _infoLabelStyle);
    // Drawn as plain boxes that do not react by themselves; HandleMouse tests the same rectangles
    // for clicks.
    Gui::Box(_layout.previousEnvironment, texts[5], _buttonLabelStyle);
    Gui::Box(_layout.nextEnvironment, texts[6], _buttonLabelStyle);
    Gui::Box(_layout.previousLibrary, texts[7], _buttonLabelStyle);
    Gui::Box(_layout.nextLibrary, texts[8], _buttonLabelStyle);
    Gui::Label(_layout.status, texts[9], _statusLabelStyle);
}

} // namespace QLX::Playground
