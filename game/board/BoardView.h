/*
 * Declares the component that holds a level's visible board as lists kept side by side: slot
 * anchors, the books standing on them, and the shelf tag views. Level, swap and reset handlers are
 * the private entry points for change, while the public Try methods are const queries that report
 * success as a bool and hand results back through reference parameters. Swap animations pass
 * through a queue of requests, each carrying its own completion callback. Scene objects are mostly
 * held through Ref handles, the book factory is owned outright, and the level config is shared.
 */
#pragma once

#include "game/board/LibraryPrefabCatalog.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Bounds.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Render
{
class Camera;
}
namespace Engine::World
{
// Declaring a function that returns a Routine by value works with this forward declaration, but
// defining or calling AnimateSwap needs the full type.
class Routine;
class SceneObject;
class Transform;
} // namespace Engine::World

namespace QLX::Runtime
{

class BoardController;
class BoardGrid;
class BookColorPalette;
class BookFactory;
class BookOverlayCatalog;
class BookPrefabCatalog;
class BookView;
class GameMasterSettings;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
class LibraryEnvironmentCatalog;
class LibraryShelfTag;
class ShelfAnchorProvider;
class ShelfTagMarker;
class ShelfTagView;

// Shows the board in 3D: the level's library, one anchor per slot, one book per slot standing on its anchor, and
// the shelf tags; then mirrors the controller's swaps, answers the interaction's hit tests and reports the
// board's bounds.
class BoardView final : public Engine::World::Component
{
  public:
    // A default request names no slot, because -1 cannot index a list, and its OnComplete is
    // empty. Calling an empty std::function throws, so test it before the call.
    struct SwapAnimationRequest
    {
        int32_t IndexA = -1;
        int32_t IndexB = -1;
        float Duration = 0.0f;
        std::function<void()> OnComplete;
    };

    struct ShelfTagDescriptor
    {
        // The string is taken by value and moved, so a temporary id is not copied. With this
        // constructor there is no default one, so a vector of descriptors has to be filled by
        // adding elements and cannot be grown with a plain resize.
        ShelfTagDescriptor(std::string overlayId, int32_t colorIndex, bool applyTint)
            : OverlayId(std::move(overlayId)), ColorIndex(colorIndex), ApplyTint(applyTint)
        {
        }
        std::string OverlayId;
        int32_t ColorIndex;
        bool ApplyTint;
    };

    static constexpr int32_t LanguageOverlayCount = 50;
    static constexpr int32_t GenreOverlayCount = 50;

    BoardView();
    // BookFactory is only forward declared here and unique_ptr needs the complete type to delete
    // it. The destructor therefore has to be defined where BookFactory is fully known; defaulting
    // it in this header would break files that lack that definition.
    ~BoardView() override;

    // References, set in the scene or by Configure.
    Engine::World::Ref<BoardController> boardController;
    Engine::World::Ref<LevelRuntimeLoader> loader;
    Engine::Assets::AssetRef<BookPrefabCatalog> bookCatalog;
    Engine::Assets::AssetRef<BookOverlayCatalog> overlayCatalog;
    Engine::Assets::AssetRef<BookColorPalette> colorPalette;
    Engine::Assets::AssetRef<LibraryPrefabCatalog> libraryCatalog;
    Engine::Assets::AssetRef<LibraryEnvironmentCatalog> environmentCatalog;
    Engine::Assets::AssetRef<GameMasterSettings> gameMasterSettings;
    Engine::World::Ref<ShelfAnchorProvider> anchorProvider;
    Engine::World::Ref<Engine::World::Transform> booksRoot;
    std::string fallbackLibraryId = "LIBRARY_DEFAULT";
    bool debugSwapFlow = false;
    float defaultShelfTagSpacing = 0.18f;
    float defaultShelfTagDepthOffset = 0.0f;

    bool DebugSwapFlow() const { return debugSwapFlow; }
    void SetDebugSwapFlow(bool on) { debugSwapFlow = on; }
    QLX::Runtime::GameMasterSettings* GetGameMasterSettings() const { return gameMasterSettings.Get(); }

    // There is no parameter for environmentCatalog, gameMasterSettings, anchorProvider or
    // booksRoot, so those four have to be set in the scene or assigned directly.
    void Configure(BoardController* controller, LevelRuntimeLoader* runtimeLoader, BookPrefabCatalog* prefabCatalog,
                   BookOverlayCatalog* overlays, LibraryPrefabCatalog* libraries, const std::string& defaultLibraryId,
                   BookColorPalette* palette);

    // Both results are reference parameters, so read them only after a true return. The method is
    // const, yet the BookView it hands out is mutable.
    bool TryRaycast(const Engine::Math::Vector2& pointer, const Engine::Render::Camera* camera, BookView*& view,
                    int32_t& slot) const;
    bool TryGetSlotFromPointer(const Engine::Math::Vector2& pointer, const Engine::Render::Camera* camera,
                               int32_t& slot) const;
    bool TryGetSlotIndex(const BookView* view, int32_t& index) const;
    bool TryGetAnchor(int32_t slot, Engine::World::Transform*& anchor) const;
    bool TryGetBookAtSlot(int32_t slot, BookView*& view) const;
    BookView* GetOccupant(int32_t slot) const;
    bool TryResolveSlotFromBounds(const Engine::Math::Bounds& draggedBounds, const BookView* excluded, int32_t& slot,
                                  float& score) const;
    // Static, so it works from the two boxes alone and can be called without a board.
    static float CalculateOverlap(const Engine::Math::Bounds& a, const Engine::Math::Bounds& b);
    void SetHighlight(int32_t slot);
    void ClearHighlight();
    void ApplyAnchorTransform(BookView* view, int32_t slot) const;
    // The callback is taken by value because it has to outlive this call inside a queued request.
    // Anything it captures by reference must live until it has run or been dropped.
    void EnqueueSwapAnimation(int32_t indexA, int32_t indexB, float duration, std::function<void()> onComplete);
    void DiscardNextSwapAnimation();
    bool TryGetBoardBounds(Engine::Math::Bounds& bounds) const;
    bool TryGetLibraryFrameBounds(Engine::Math::Bounds& bounds) const;
    void RefreshLayoutBounds();

    // What the view holds now (tools, the scene's camera framing and tests read it).
    const std::vector<Engine::World::Ref<BookView>>& Occupants() const { return _slotOccupants; }
    // Returns the live list, not a snapshot. Copy it before doing anything that may rebuild the
    // tags, since changing a vector can invalidate iterators into it.
    const std::vector<Engine::World::Ref<ShelfTagView>>& ShelfTagViews() const { return _shelfTagViews; }
    Engine::World::SceneObject* LibraryInstance() const;
    const std::string& ActiveLibraryId() const { return _activeLibraryId; }
    // Counts only requests still in the queue: with two queued and one taken out, it returns 1.
    size_t PendingSwapAnimations() const { return _swapAnimationQueue.size(); }
    bool UsesProceduralAnchors() const { return !_proceduralAnchors.empty(); }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Attach();
    void Detach();
    void OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config);
    void OnSwapPerformed(int32_t indexA, int32_t indexB);
    void OnBoardReset();
    void ShowLevel(const std::shared_ptr<const LevelRuntimeConfig>& config);
    bool EnsureLibraryInstance(const std::string& requestedId);
    void DestroyLibraryInstance();
    void ResolveBooksRoot(Engine::World::Transform& reference);
    void ApplyEnvironmentLayout(Engine::World::Transform& libraryRoot, const LibraryPrefabCatalog::Entry* entry);
    bool ResolveSlotAnchors(const LevelRuntimeConfig& config);
    void BuildProceduralAnchors(const LevelRuntimeConfig& config);
    void DisposeProceduralAnchors();
    void ClearBooks();
    void SpawnBooks(const LevelRuntimeConfig& config);
    bool TryGetAnchorPose(const BookView* view, int32_t slot, Engine::Math::Vector3& position,
                          Engine::Math::Quaternion& rotation) const;
    // Books and callback come by value, so the routine does not depend on its caller's variables,
    // which may be gone when a later frame resumes it.
    Engine::World::Routine AnimateSwap(Engine::World::Ref<BookView> bookA, int32_t slotA,
                                       Engine::World::Ref<BookView> bookB, int32_t slotB, float duration,
                                       std::function<void()> onComplete);
    void MeasureFrameBounds();
    Engine::World::Transform& LibraryRootOrSelf() const;
    int32_t RowsForCurrentLevel() const;

    // Shelf tags.
    void BuildShelfTags(const LevelRuntimeConfig& config);
    void DisposeShelfTags();
    // The marker is a pointer here but a reference in ObtainTagViews, so a shelf without a marker
    // must be sorted out before that call.
    std::vector<ShelfTagDescriptor> ResolveShelfTagDescriptors(const LevelRuntimeConfig& config, int32_t shelf,
                                                               const ShelfTagMarker* marker) const;
    std::vector<ShelfTagView*> ObtainTagViews(ShelfTagMarker& marker, int32_t count);
    ShelfTagView* EnsureTagView(Engine::World::SceneObject& object);
    float ShelfTagSpacing() const;
    float ShelfTagDepthOffset() const;

    // A plain pointer that neither owns the grid nor keeps it alive; it is null until set.
    const BoardGrid* _grid = nullptr;
    std::unique_ptr<BookFactory> _factory;
    // Shared ownership keeps the config alive for as long as the view holds it, even if the loader
    // drops its own copy.
    std::shared_ptr<const LevelRuntimeConfig> _currentConfig;
    std::vector<Engine::World::Ref<Engine::World::Transform>> _slotAnchors;
    std::vector<Engine::World::Ref<Engine::World::Transform>> _proceduralAnchors;
    Engine::World::Ref<Engine::World::Transform> _proceduralAnchorRoot;
    std::vector<Engine::World::Ref<BookView>> _slotOccupants;
    Engine::World::Ref<BookView> _highlightedView;
    bool _eventsAttached = false;
    Engine::World::Ref<Engine::World::SceneObject> _libraryInstance;
    std::string _activeLibraryId;
    // Stored by value, which is why the catalog's header is included instead of forward declared.
    // The entry always exists, so _hasLibraryEntry has to say whether its contents mean anything.
    LibraryPrefabCatalog::Entry _activeLibraryEntry;
    bool _hasLibraryEntry = false;
    Engine::Math::Bounds _libraryFrameBounds;
    // Tells measured bounds from the default value, which looks like any other box.
    bool _hasLibraryFrameBounds = false;
    // Raw pointers, unlike the Ref lists around them, so they must not be used once the tags they
    // point to are destroyed.
    std::vector<LibraryShelfTag*> _shelfOverrideTags;
    std::deque<SwapAnimationRequest> _swapAnimationQueue;
    std::vector<Engine::World::Ref<ShelfTagView>> _shelfTagViews;
    std::vector<Engine::World::Ref<Engine::World::SceneObject>> _shelfTagClones;
    // The authored pose of each marker whose own object is its shelf's first tag (arranging moves it).
    std::vector<
        std::pair<Engine::World::Ref<ShelfTagMarker>, std::pair<Engine::Math::Vector3, Engine::Math::Quaternion>>>
        _markerBasePoses;
    // Kept apart from the public loader and boardController, which can be reassigned at any time;
    // this pair can still name the earlier objects.
    Engine::World::Ref<LevelRuntimeLoader> _attachedLoader;
    Engine::World::Ref<BoardController> _attachedController;
};

} // namespace QLX::Runtime
