#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <memory>
#include <string>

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
class Template;
}

namespace QLX::Playground::UI::Store
{

// Opens the store from the scene's StorePopupProvider. One store at a time in the whole app; refused while signed
// out or offline (when the provider asks for it). Pressed inside another popup, it closes that popup while the
// store is shown and shows it again once the store closes.
class StoreOpenButton : public Engine::World::Component
{
  public:
    // On a store opened without a popup manager: runs the release once, the first time the store goes away.
    class StoreOpenReleaseHook : public Engine::World::Component
    {
      public:
        void Set(std::function<void()> release);
        bool Released() const { return _released; }

      protected:
        void OnDisable() override { Fire(); }
        void OnDestroy() override { Fire(); }

      private:
        void Fire();
        std::function<void()> _release;
        bool _released = false;
    };

    // On a store opened without a popup manager from inside another popup: shows that popup again, once.
    class ManualReturnHook : public Engine::World::Component
    {
      public:
        void Set(Engine::World::SceneObject* callingPopup, bool destroyTemplateAfterUse);
        bool ReopenRequested() const { return _reopenRequested; }

      protected:
        void OnDisable() override { Fire(); }
        void OnDestroy() override { Fire(); }

      private:
        void Fire();
        Engine::World::Ref<Engine::World::SceneObject> _template;
        bool _destroyTemplateAfterUse = false;
        bool _reopenRequested = false;
    };

    ~StoreOpenButton() override;

    void HandlePressed();
    void ReleaseOpenLock();

    bool HoldsOpenLock() const { return _holds && *_holds; }
    static bool IsStoreOpen();
    static void ResetForTests();

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Button> button;
    // Not read by the press: the provider's setting decides.
    bool requireOnline = true;
    Engine::World::Ref<Engine::World::SceneObject> fallbackParent;
    std::string fallbackCanvasName = "CanvasPopUp";

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OpenWithManager(const Engine::World::Template& store);
    void OpenWithoutManager(const Engine::World::Template& store);
    Engine::World::SceneObject* CallingPopup() const;
    Engine::World::SceneObject* FallbackParent() const;

    // Clears the lock for this press, also once the button is gone.
    std::function<void()> Releaser() const;

    // Shared with the release actions: true while this button holds the store-open lock.
    std::shared_ptr<bool> _holds;
    bool _subscribed = false;
};

} // namespace QLX::Playground::UI::Store
