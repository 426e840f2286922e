#pragma once

#include "framework/ui/UIScreen.h"
#include "game/state/LevelProgressData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class Button;
}
namespace Engine::World
{
class Routine;
class SceneObject;
class Transform;
} // namespace Engine::World

namespace QLX::Playground
{

class RoomVariantSwitcher;

// Marks a map icon's button with the environment it stands for.
class MapEnvironmentIconId final : public Engine::World::Component
{
  public:
    std::string envId;
    const std::string& EnvId() const { return envId; }
    static const Engine::Core::FieldList& Fields();
};

// The map: one icon per environment, lit and pressable where the star gate lets the player in (judged on fresh
// progress each time the map shows); a press shows that environment in the room until the main scene loads again
// and goes back home.
class MapScreenController final : public DIVovoziDozo::UI::UIScreen
{
  public:
    MapScreenController();
    ~MapScreenController() override;

    class IconEntry
    {
      public:
        IconEntry(std::string envId, Engine::UI::Button* button, Engine::World::SceneObject* active,
                  Engine::World::SceneObject* inactive);
        const std::string& EnvId() const { return _envId; }
        Engine::UI::Button* Button() const { return _button.Get(); }
        void Bind(std::function<void(const std::string&)> callback);
        void Unbind();
        void SetUnlocked(bool unlocked);

      private:
        std::string _envId;
        Engine::World::Ref<Engine::UI::Button> _button;
        Engine::World::Ref<Engine::World::SceneObject> _active;
        Engine::World::Ref<Engine::World::SceneObject> _inactive;
        uint64_t _clickHandler = 0;
    };

    Engine::World::Ref<Engine::World::Transform> iconsRoot;
    std::string activeChildName = "Active";
    std::string inactiveChildName = "Inactive";

    const std::vector<IconEntry>& Icons() const { return _icons; }
    const Runtime::LevelProgressData& LastProgress() const { return _lastProgressData; }
    void HandleIconPressed(const std::string& envId);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    void CollectIcons();
    void CollectFrom(Engine::World::Transform& root);
    RoomVariantSwitcher* ResolveSwitcher();
    Engine::World::Routine RefreshRoutine();
    void Evaluate(const Runtime::LevelProgressData& progress);

    std::vector<IconEntry> _icons;
    Engine::World::Ref<RoomVariantSwitcher> _switcher;
    Engine::World::RoutineHandle _refreshRoutine;
    Runtime::LevelProgressData _lastProgressData;
};

} // namespace QLX::Playground
