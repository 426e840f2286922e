/*
 * Hands level configs to the enabled loaders, which raise LevelConfigured for their listeners. The
 * list of enabled loaders and the last pushed config are shared statics: PushPreview updates the
 * config and walks the list, and OnEnable replays the config to a loader that arrives later. The
 * list holds raw pointers, so a loader has to leave it when disabled or destroyed.
 */
#include "game/board/LevelRuntimeLoader.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <utility>

namespace QLX::Runtime
{

namespace
{

struct LoaderStatics
{
    LoaderStatics() { active.reserve(4); }

    std::vector<LevelRuntimeLoader*> active;
    LevelRuntimeLoader::ConfigPtr lastPreview;
};

// Created on first use, so the order in which other statics are initialised does not matter.
LoaderStatics& Statics()
{
    static LoaderStatics statics;
    return statics;
}

} // namespace

LevelRuntimeLoader::LevelRuntimeLoader() = default;

const Engine::Core::FieldList& LevelRuntimeLoader::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<LevelRuntimeLoader>();
    return list;
}

LevelRuntimeLoader::~LevelRuntimeLoader()
{
    // A loader destroyed while listed must not stay reachable from a later push.
    auto& active = Statics().active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

void LevelRuntimeLoader::PushPreview(ConfigPtr config)
{
    if (!config)
    {
        Engine::Core::Log::Error("[LevelRuntimeLoader] Received null config in PushPreview.");
        return;
    }
    // Stored before the walk, so a loader enabled by a handler already finds the new config in
    // OnEnable.
    Statics().lastPreview = config;
    // Handlers may enable or disable loaders: walk by index and re-read the length at each step.
    auto& active = Statics().active;
    for (size_t i = 0; i < active.size(); ++i)
    {
        active[i]->ApplyConfig(config);
    }
}

const std::vector<LevelRuntimeLoader*>& LevelRuntimeLoader::ActiveLoaders()
{
    return Statics().active;
}

const LevelRuntimeLoader::ConfigPtr& LevelRuntimeLoader::LastPreviewConfig()
{
    return Statics().lastPreview;
}

void LevelRuntimeLoader::ResetState()
{
    // Loaders that are still enabled drop out too and are listed again only at their next
    // OnEnable; their own current config stays.
    Statics().active.clear();
    Statics().lastPreview.reset();
}

void LevelRuntimeLoader::ApplyConfig(ConfigPtr config)
{
    if (!config)
    {
        return;
    }
    _currentConfig = std::move(config);
    // A local copy keeps the raised config alive and unchanged even if a handler applies another
    // one meanwhile.
    const ConfigPtr raised = _currentConfig;
    LevelConfigured.Raise(raised);
}

void LevelRuntimeLoader::OnEnable()
{
    auto& active = Statics().active;
    if (std::find(active.begin(), active.end(), this) == active.end())
    {
        active.push_back(this);
    }
    if (Statics().lastPreview)
    {
        ApplyConfig(Statics().lastPreview);
    }
}

void LevelRuntimeLoader::OnDisable()
{
    auto& active = Statics().active;
    active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

} // namespace QLX::Runtime
