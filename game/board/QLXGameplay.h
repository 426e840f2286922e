#pragma once

#include "platform/core/Event.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine::Input
{
class Action;
class ActionAsset;
class ActionMap;
struct CallbackContext;
} // namespace Engine::Input

namespace QLX::Runtime
{

// Typed access to the gameplay input description ("QLXGameplay": maps Board, QoL and MetaUI). The description is
// the authored "Input/QLXGameplay" file, carried in the code as well, so every wrapper builds its own independent
// set of actions from it. The room's click-to-move components own one each.
class QLXGameplay
{
  public:
    // Board callbacks, in slot order; each receives the started, performed and canceled notifications.
    class IBoardActions
    {
      public:
        virtual ~IBoardActions() = default;
        virtual void OnPoint(const Engine::Input::CallbackContext& context) = 0;
        virtual void OnPrimaryPress(const Engine::Input::CallbackContext& context) = 0;
        virtual void OnPrimaryRelease(const Engine::Input::CallbackContext& context) = 0;
        virtual void OnDragDelta(const Engine::Input::CallbackContext& context) = 0;
        virtual void OnHold(const Engine::Input::CallbackContext& context) = 0;
        virtual void OnSecondaryTap(const Engine::Input::CallbackContext& context) = 0;
    };
    class IQoLActions
    {
      public:
        virtual ~IQoLActions() = default;
    };
    class IMetaUIActions
    {
      public:
        virtual ~IMetaUIActions() = default;
    };

    // A light accessor over the wrapper's Board map.
    class BoardActions
    {
      public:
        explicit BoardActions(QLXGameplay& wrapper) : _wrapper(&wrapper) {}
        Engine::Input::Action* Point() const { return _wrapper->m_Board_Point; }
        Engine::Input::Action* PrimaryPress() const { return _wrapper->m_Board_PrimaryPress; }
        Engine::Input::Action* PrimaryRelease() const { return _wrapper->m_Board_PrimaryRelease; }
        Engine::Input::Action* DragDelta() const { return _wrapper->m_Board_DragDelta; }
        Engine::Input::Action* Hold() const { return _wrapper->m_Board_Hold; }
        Engine::Input::Action* SecondaryTap() const { return _wrapper->m_Board_SecondaryTap; }
        Engine::Input::ActionMap* Get() const { return _wrapper->m_Board; }
        void Enable() const;
        void Disable() const;
        bool Enabled() const;
        void AddCallbacks(IBoardActions* instance) const { _wrapper->AddCallbacks(instance); }
        void RemoveCallbacks(IBoardActions* instance) const { _wrapper->RemoveCallbacks(instance); }

      private:
        QLXGameplay* _wrapper;
    };

    // The description's text as authored.
    static std::string_view Json();
    // Where the scenes load the same description from.
    static constexpr const char* ResourcePath = "Input/QLXGameplay";

    // Builds the actions from the description and finds the three maps and thirteen actions; throws
    // KeyNotFoundError when one is missing.
    QLXGameplay();
    ~QLXGameplay();
    QLXGameplay(const QLXGameplay&) = delete;
    QLXGameplay& operator=(const QLXGameplay&) = delete;

    // Destroys the actions; the wrapper is unusable afterwards.
    void Dispose();

    BoardActions Board() { return BoardActions(*this); }

    // Enumeration over every action of the description.
    std::vector<Engine::Input::Action*> Actions() const;
    std::vector<Engine::Input::Action*>::const_iterator begin() const;
    std::vector<Engine::Input::Action*>::const_iterator end() const;

    // Ignores an absent or already registered receiver.
    void AddCallbacks(IBoardActions* instance);
    // Only a registered receiver is removed.
    void RemoveCallbacks(IBoardActions* instance);
    size_t BoardCallbackCount() const { return m_BoardActionsCallbackInterfaces.size(); }

    std::unique_ptr<Engine::Input::ActionAsset> asset;
    Engine::Input::ActionMap* m_Board = nullptr;
    Engine::Input::ActionMap* m_QoL = nullptr;
    Engine::Input::ActionMap* m_MetaUI = nullptr;
    Engine::Input::Action* m_Board_Point = nullptr;
    Engine::Input::Action* m_Board_PrimaryPress = nullptr;
    Engine::Input::Action* m_Board_PrimaryRelease = nullptr;
    Engine::Input::Action* m_Board_DragDelta = nullptr;
    Engine::Input::Action* m_Board_Hold = nullptr;
    Engine::Input::Action* m_Board_SecondaryTap = nullptr;
    Engine::Input::Action* m_QoL_Hint = nullptr;
    Engine::Input::Action* m_QoL_Undo = nullptr;
    Engine::Input::Action* m_QoL_SmartSwapToggle = nullptr;
    Engine::Input::Action* m_MetaUI_Pause = nullptr;
    Engine::Input::Action* m_MetaUI_Retry = nullptr;
    Engine::Input::Action* m_MetaUI_Confirm = nullptr;
    Engine::Input::Action* m_MetaUI_Cancel = nullptr;
    int m_KeyboardMouseSchemeIndex = -1;
    int m_TouchSchemeIndex = -1;
    int m_GamepadSchemeIndex = -1;

  private:
    struct Registration
    {
        IBoardActions* receiver = nullptr;
        // Three notifications of each of the six Board actions, in table order.
        std::vector<std::pair<Engine::Input::Action*, std::vector<Engine::Core::Subscription>>> hooks;
    };

    std::vector<Engine::Input::Action*> BoardSix() const;

    std::vector<IBoardActions*> m_BoardActionsCallbackInterfaces;
    std::vector<IQoLActions*> m_QoLActionsCallbackInterfaces;
    std::vector<IMetaUIActions*> m_MetaUIActionsCallbackInterfaces;
    std::vector<Registration> _registrations;
    std::vector<Engine::Input::Action*> _actions;
};

} // namespace QLX::Runtime
