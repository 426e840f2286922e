#pragma once

#include "game/board/LevelRuntimeConfig.h"

#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace QLX::Runtime
{

// The gameplay scene's entry point for a level: whoever has a config pushes it, and every enabled loader applies
// it and raises LevelConfigured, which the board controller, timer, view and HUDs follow.
class LevelRuntimeLoader : public Engine::World::Component
{
  public:
    using ConfigPtr = std::shared_ptr<const LevelRuntimeConfig>;
    using LevelConfigHandler = std::function<void(const ConfigPtr&)>;

    LevelRuntimeLoader();
    ~LevelRuntimeLoader() override;

    // Stores the config as the last pushed one and applies it to every enabled loader, in the order they were
    // enabled. An absent config is logged as an error and changes nothing.
    static void PushPreview(ConfigPtr config);
    // Every enabled loader, in enable order.
    static const std::vector<LevelRuntimeLoader*>& ActiveLoaders();
    // The last config pushed; kept across scenes so a loader enabled later applies it at once.
    static const ConfigPtr& LastPreviewConfig();
    // Forgets the loaders and the last pushed config (start-up registration and tests).
    static void ResetState();

    // An absent config is ignored; otherwise it becomes CurrentConfig and LevelConfigured is raised with it.
    void ApplyConfig(ConfigPtr config);
    const ConfigPtr& CurrentConfig() const { return _currentConfig; }

    Engine::Core::Event<const ConfigPtr&> LevelConfigured;

    static const Engine::Core::FieldList& Fields();

  protected:
    // Enabling lists the loader and applies the last pushed config; disabling unlists it.
    void OnEnable() override;
    void OnDisable() override;

  private:
    ConfigPtr _currentConfig;
};

} // namespace QLX::Runtime
