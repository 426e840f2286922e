#pragma once

#include "framework/records/AppState.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <deque>
#include <string>
#include <vector>

namespace Engine::UI
{
class Button;
class TextLabel;
} // namespace Engine::UI

namespace DIVovoziDozo::Samples
{

// Shows the newest lines of the engine log on a label while enabled, oldest first.
class CoreSandboxEventViewer : public Engine::World::Component
{
  public:
    static const Engine::Core::FieldList& Fields();

    const std::deque<std::string>& Lines() const { return _lines; }

    Engine::World::Ref<Engine::UI::TextLabel> _output;
    int _maxLines = 8;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnMessage(const std::string& text, const std::string& stackTrace, Engine::Core::LogType type);

    std::deque<std::string> _lines;
    std::string _builder;
    Engine::Core::Subscription _subscription;
};

// Sets up the sample's bottom navigation bar in code before the bar's controller collects its items.
class CoreSandboxBottomNavigationInitializer : public Engine::World::Component
{
  public:
    struct Entry
    {
        Engine::World::Ref<Engine::UI::Button> button;
        std::string id;
        SceneFlow::AppState targetState = SceneFlow::AppState::Home;
        std::vector<SceneFlow::AppState> associatedStates;

        static const Engine::Core::FieldList& Fields();
    };

    static constexpr int ExecutionOrderValue = -1000;

    // The label key an item id stands for ("home" -> "nav_home" ...), empty for any other id.
    static std::string LabelKeyFor(const std::string& id);

    static const Engine::Core::FieldList& Fields();

    std::vector<Entry> _entries;

  protected:
    void OnCreate() override;
};

} // namespace DIVovoziDozo::Samples
