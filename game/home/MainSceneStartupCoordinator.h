#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scenes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace QLX::Playground
{

// Tells the scene flow when the main scene may be shown: within a frame budget it makes sure a home screen exists
// and the room level selector initialises, and marks the scene ready as soon as either holds; past the budget and
// a short window of real time it marks it ready anyway, so a broken scene never keeps the player behind the
// loading overlay. Every loaded "Main" gets exactly one.
class MainSceneStartupCoordinator : public Engine::World::Component
{
  public:
    static constexpr const char* BootTelemetrySource = "MainSceneStartupCoordinator";
    static constexpr const char* RuntimeMarker = "main-startup-v2";
    static constexpr const char* MainSceneName = "Main";

    static const Engine::Core::FieldList& Fields();

    std::string initialScreenId = "home";
    int32_t maxBootstrapFrames = 120;
    float emergencyReadyDelaySeconds = 1.0f;

    // Start-up hooks: the one after the first scene has loaded, and the earliest one that forgets it.
    static void RegisterRuntimeBootstrap();
    static void ResetRuntimeBootstrap();
    static void TryEnsureInstance(const Engine::World::Scene& scene);
    static bool HasHomeScreen();
    static std::string FormatRootNames(const std::vector<Engine::World::SceneObject*>& roots);

    bool ReadyMarked() const { return _readyMarked; }
    bool HomeScreenRequested() const { return _homeScreenRequested; }
    bool IsBootstrapRunning() const { return _bootstrapRoutine.IsRunning(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    template <class T> T* FindInHostScene() const;
    template <class T> int CountInHostScene() const;
    void EnsureHomeScreen(int frame);
    void EnsureRoomSelector(int frame);
    bool SelectorInitialized() const;
    bool TryMarkReady(const std::string& reason, float startRealtime);
    void ForceMarkReady(const std::string& reason, float startRealtime);
    void LogSceneInventory(const std::string& stage) const;
    Engine::World::Routine BootstrapRoutine();
    static void OnSceneLoaded(Engine::World::Scene scene, Engine::World::LoadSceneMode mode);

    Engine::World::RoutineHandle _bootstrapRoutine;
    bool _homeScreenRequested = false;
    bool _readyMarked = false;
};

} // namespace QLX::Playground
