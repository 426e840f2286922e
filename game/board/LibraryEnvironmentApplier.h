#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::World
{
class Routine;
class SceneObject;
} // namespace Engine::World

namespace QLX::Runtime
{

class LevelRuntimeConfig;
class LevelRuntimeLoader;
class LibraryEnvironmentCatalog;
class ShelfAnchorProvider;

// Re-skins the library the board view placed, for the environment recorded for the level being played: the base
// and shelf materials of the environment catalog with their transform overrides, then the board's layout bounds.
class LibraryEnvironmentApplier final : public Engine::World::Component
{
  public:
    Engine::Assets::AssetRef<LibraryEnvironmentCatalog> catalog;
    Engine::World::Ref<LevelRuntimeLoader> loader;
    // Frames to wait for the library instance (negative reads as 0).
    int32_t maxFrameWait = 30;

    LibraryEnvironmentCatalog* Catalog() const { return catalog.Get(); }
    void RequestApply();

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config);
    void StartApply(const std::shared_ptr<const LevelRuntimeConfig>& config);
    Engine::World::Routine ApplyRoutine(std::shared_ptr<const LevelRuntimeConfig> config);

    Engine::World::Ref<LevelRuntimeLoader> _subscribed;
    Engine::World::RoutineHandle _applyRoutine;
};

} // namespace QLX::Runtime
