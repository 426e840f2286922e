#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <exception>
#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace DIVovoziDozo
{
class CoreBootstrap;
}
namespace DIVovoziDozo::SceneFlow
{
class SceneFlowBootstrap;
}

namespace QLX::Playground
{

// The text a boot step logs for a failure: an engine error's own message, else the exception's, else `whenUnknown`.
std::string BootFailureMessage(const std::exception_ptr& error, const std::string& whenUnknown = "unknown");

// The rich-text and audio packages keep their settings in singletons that a build can leave empty while the
// settings asset itself is loaded; run before the first scene and again by the boot, these fill an empty singleton
// from a loaded asset. Both are idempotent: once the singletons are set they return true at once.
class RuntimeStartupAssetPreloader
{
  public:
    static void Warmup();
    // True when the rich-text settings and their default style sheet are in place afterwards.
    static bool TryRestoreLettraSettings();
    // True when the audio middleware's settings are in place afterwards.
    static bool TryRestoreFmodSettings();
};

// Keeps the scene-flow host's object alive across scene loads, from the moment it is created.
class SceneFlowBootstrapKeeper : public Engine::World::Component
{
  public:
    static constexpr const char* TraceSource = "SceneFlowBootstrapKeeper";

    SceneFlowBootstrapKeeper();
    ~SceneFlowBootstrapKeeper() override;

    // The host to keep; its own object's when unset.
    Engine::World::Ref<DIVovoziDozo::SceneFlow::SceneFlowBootstrap> sceneFlowBootstrap;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
};

// On a development bootstrap object that brings its own scene-flow host and core boot, so that a scene can be
// started alone: it removes its object when another host is already there (the one that came from the Boot scene)
// and otherwise keeps its object alive across scene loads.
class DevBootstrapGuard : public Engine::World::Component
{
  public:
    DevBootstrapGuard();
    ~DevBootstrapGuard() override;

    Engine::World::Ref<DIVovoziDozo::SceneFlow::SceneFlowBootstrap> sceneFlowBootstrap;
    Engine::World::Ref<DIVovoziDozo::CoreBootstrap> coreBootstrap;

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
};

// Registered as a start-up hook; see TouchGooglePlayGamesAuth.
class GpgAuthAnchor
{
  public:
    static void TouchGooglePlayGamesAuth();
};

} // namespace QLX::Playground
