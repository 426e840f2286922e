#pragma once

#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryPrefabCatalog.h"

#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routines.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/ui/GuiStyle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::World
{
class Routine;
}

namespace QLX::Runtime
{
class BoardInteractionController;
class LevelGenProfile;
class LibraryShelfTag;
} // namespace QLX::Runtime

namespace QLX::Playground
{

// The designers' tool for library environments: it steps through every library of the library catalog and every
// environment of the environment catalog, shows a level generated for each pairing on the board, and copies the
// shown library's shelf, anchor and base placement back into the environment's layout overrides (in memory). It
// freezes game time while it lives and draws its own panel; arrows, space and clicks on its buttons drive it.
class LibraryEnvironmentPreviewController final : public Engine::World::Component
{
  public:
    static constexpr const char* LogTag = "[ENV_PREVIEW]";

    Engine::Assets::AssetRef<Runtime::LibraryPrefabCatalog> libraryCatalog;
    Engine::Assets::AssetRef<Runtime::LibraryEnvironmentCatalog> environmentCatalog;
    bool allowInput = true;
    bool useTestProfile = true;
    // Every preview level is generated from a copy of it; without it nothing is generated.
    Engine::Assets::AssetRef<Runtime::LevelGenProfile> testProfile;
    int32_t fallbackSeed = 12345;

    // The panel's rectangles in screen pixels from the top-left corner.
    struct Layout
    {
        Engine::Math::Rect panel;
        Engine::Math::Rect title;
        Engine::Math::Rect environment;
        Engine::Math::Rect library;
        Engine::Math::Rect keys;
        Engine::Math::Rect hint;
        Engine::Math::Rect status;
        Engine::Math::Rect previousEnvironment;
        Engine::Math::Rect nextEnvironment;
        Engine::Math::Rect previousLibrary;
        Engine::Math::Rect nextLibrary;
    };
    static Layout ComputeLayout(float screenWidth, float screenHeight);
    // xMin <= x < xMin + width, likewise y.
    static bool Contains(const Engine::Math::Rect& rect, const Engine::Math::Vector2& point);

    // The steps; each cycling step ends by showing the new pairing.
    void NextLibrary();
    void PreviousLibrary();
    void NextEnvironment();
    void PreviousEnvironment();
    void SaveOverrides();
    void RefreshLists();
    void ApplySelection();
    // The seed of a pairing: the base plus the library index plus a thousand per environment index.
    int32_t SeedFor(int32_t libraryIndex, int32_t environmentIndex) const;

    int32_t LibraryIndex() const { return _libraryIndex; }
    int32_t EnvironmentIndex() const { return _environmentIndex; }
    int32_t LibraryCount() const { return static_cast<int32_t>(_libraries.size()); }
    int32_t EnvironmentCount() const { return static_cast<int32_t>(_environments.size()); }
    bool IsInitialized() const { return _initialized; }
    const std::string& Status() const { return _status; }
    std::string EnvironmentLabel() const;
    std::string LibraryLabel() const;
    // The panel's text lines in drawing order: title, environment, library, keys, hint, the four buttons, status.
    std::vector<std::string> PanelTexts() const;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnImmediateGui() override;
    void OnDestroy() override;

  private:
    // An environment of the catalog by its place there: overrides are saved into the catalog's own entry.
    struct EnvironmentRef
    {
        size_t catalogIndex = 0;
    };

    Engine::World::Routine StartupRoutine();
    Engine::World::Routine RecalculateScrollBoundsRoutine();
    void QueueScrollBoundsRecalculation();
    void CaptureCameraDefault(const Engine::Math::Vector3& position);
    void LogScrollFields(const char* phase, Runtime::BoardInteractionController& controller) const;
    void HandleKeyboard();
    void HandleMouse();
    void EnsureStyles();
    bool HasPairing() const { return !_libraries.empty() && !_environments.empty(); }
    // The current environment entry of the catalog, or none.
    const Runtime::LibraryEnvironmentCatalog::EnvironmentEntry* CurrentEnvironment() const;
    Runtime::LibraryEnvironmentCatalog::EnvironmentEntry* CurrentEnvironment();

    std::vector<Runtime::LibraryPrefabCatalog::Entry> _libraries;
    std::vector<EnvironmentRef> _environments;
    std::vector<Runtime::LibraryShelfTag*> _shelfOverrideTags;
    int32_t _libraryIndex = 0;
    int32_t _environmentIndex = 0;
    bool _initialized = false;
    std::string _status;
    float _previousTimeScale = 1.0f;
    Engine::World::RoutineHandle _recalcRoutine;
    bool _hasPreviewCameraDefault = false;
    Engine::Math::Vector3 _previewCameraDefaultPosition;
    Layout _layout;
    bool _stylesReady = false;
    Engine::UI::GuiStyle _titleLabelStyle;
    Engine::UI::GuiStyle _infoLabelStyle;
    Engine::UI::GuiStyle _statusLabelStyle;
    Engine::UI::GuiStyle _buttonLabelStyle;
};

} // namespace QLX::Playground
