/*
 * Turns a button press into one open store popup and undoes the effects of that press when the
 * store goes away. HandlePressed checks the provider and, if asked to, the online state, takes the
 * app-wide lock, and opens the store through the active popup manager or, without one, by
 * instantiating the template under a canvas. The lock comes back through a release action: a
 * result callback runs it on the manager path, a hook component on the store instance runs it on
 * the other. A popup the button sat in returns as a new instance with a manager, and as the same
 * object without one.
 */
#include "game/store/StoreOpenButton.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopup.h"
#include "framework/ui/UIPopupManager.h"
#include "game/state/CloudCodeApi.h"
#include "game/state/PlayerStateCache.h"
#include "game/store/StorePopupController.h"
#include "game/store/StorePopupProvider.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"
#include "platform/engine/Tasks.h"
#include "platform/engine/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace QLX::Playground::UI::Store
{
namespace
{

using Engine::Core::Log;

// Shared by all buttons in the process. Which press took it is recorded separately in that
// button's _holds.
bool g_storeOpen = false;

// Clears the lock for the button that took it, also once that button is gone.
void Release(bool& holdsLock, Engine::UI::Button* button)
{
    // A second release for the same press stops here, so a late one cannot free the lock after
    // another press has taken it.
    if (!holdsLock)
        return;
    holdsLock = false;
    g_storeOpen = false;
    if (button != nullptr)
        button->SetInteractable(true);
}

// One frame after the store closed, the calling popup comes back as a new instance of its template.
Engine::World::Task<> ShowAgainNextFrame(Engine::World::Ref<DIVovoziDozo::UI::UIPopupManager> manager,
                                         const Engine::World::Template* callingTemplate)
{
    co_await Engine::World::NextFrame();
    // The manager may be destroyed during the wait, so the Ref is read only after it.
    if (auto* popups = manager.Get(); popups != nullptr && callingTemplate != nullptr)
        popups->ShowPopup(callingTemplate);
}

} // namespace

// ---- hooks

void StoreOpenButton::StoreOpenReleaseHook::Set(std::function<void()> release)
{
    _release = std::move(release);
    // Arms the hook again, even on an instance that has already fired.
    _released = false;
}

// A store that is hidden and then destroyed gets here twice, from OnDisable and from OnDestroy;
// the second call must do nothing.
void StoreOpenButton::StoreOpenReleaseHook::Fire()
{
    if (_released || !_release)
        return;
    _released = true;
    // Moved out and cleared before it runs, so a nested Fire finds no action left, and the
    // captured state is freed when this call returns.
    auto release = std::move(_release);
    _release = nullptr;
    release();
}

void StoreOpenButton::ManualReturnHook::Set(Engine::World::SceneObject* callingPopup, bool destroyTemplateAfterUse)
{
    // Despite the member's name, this is the live scene object of the calling popup, which was
    // only hidden.
    _template = callingPopup;
    _destroyTemplateAfterUse = destroyTemplateAfterUse;
    _reopenRequested = false;
}

void StoreOpenButton::ManualReturnHook::Fire()
{
    if (_reopenRequested)
        return;
    // The calling popup may have been destroyed while the store was up; then there is nothing to
    // show again.
    auto* calling = _template.Get();
    if (calling == nullptr)
        return;
    // Set before Show, so a disable or destroy that happens inside it cannot show the popup a
    // second time.
    _reopenRequested = true;
    if (auto* popup = calling->GetComponent<DIVovoziDozo::UI::UIPopup>())
        popup->Show({});
    if (_destroyTemplateAfterUse)
        Engine::World::Destroy(*calling);
}

// ---- the button

StoreOpenButton::~StoreOpenButton() = default;

bool StoreOpenButton::IsStoreOpen()
{
    return g_storeOpen;
}

void StoreOpenButton::ResetForTests()
{
    g_storeOpen = false;
}

void StoreOpenButton::OnCreate()
{
    // A button assigned through the fields wins over the one on the same object.
    if (!button)
        button = GetComponent<Engine::UI::Button>();
}

void StoreOpenButton::OnEnable()
{
    if (auto* b = button.Get(); b != nullptr && !_subscribed)
    {
        b->OnClick().AddListener(this, &StoreOpenButton::HandlePressed);
        _subscribed = true;
    }
}

void StoreOpenButton::OnDisable()
{
    if (auto* b = button.Get(); b != nullptr && _subscribed)
        b->OnClick().RemoveListener(this, &StoreOpenButton::HandlePressed);
    // Cleared even when the button is gone, so the next enable can subscribe to whichever button
    // is set by then.
    _subscribed = false;
}

void StoreOpenButton::ReleaseOpenLock()
{
    if (_holds)
        Release(*_holds, IsAlive() ? button.Get() : nullptr);
}

std::function<void()> StoreOpenButton::Releaser() const
{
    // Does not capture this: the shared flag and a Ref to the button are enough, so the action
    // still frees the lock after this component is destroyed.
    return [holds = _holds, pressed = Engine::World::Ref<Engine::UI::Button>(button.Get())]
    {
        if (holds)
            Release(*holds, pressed.Get());
    };
}

Engine::World::SceneObject* StoreOpenButton::CallingPopup() const
{
    auto* popup = Object().GetInParent<DIVovoziDozo::UI::UIPopup>(Engine::World::Inactive::Include);
    // A button inside the store itself has no calling popup; otherwise the store would be set to
    // return after its own close.
    if (popup == nullptr || dynamic_cast<StorePopupController*>(popup) != nullptr)
        return nullptr;
    return &popup->Object();
}

void StoreOpenButton::HandlePressed()
{
    // The lock is taken only after the checks below have passed, so their early returns have
    // nothing to undo.
    if (g_storeOpen)
        return;
    StorePopupProvider* provider = nullptr;
    if (!StorePopupProvider::TryGet(provider) || provider->StorePopupPrefab() == nullptr)
    {
        Log::Warning("[StoreOpenButton] StorePopupProvider missing or prefab not assigned.", this);
        return;
    }
    if (provider->RequireOnline())
    {
        if (!CloudCodeApi::IsSignedIn())
        {
            Log::Warning("[StoreOpenButton] Nimbo sign-in missing; store blocked.", this);
            return;
        }
        CloudWallet wallet;
        // The wallet's contents are not used; it only has to exist, and the cache must also report
        // that it is online.
        if (!PlayerStateCache::TryGetWallet(wallet) || !PlayerStateCache::IsOnline())
        {
            Log::Warning("[StoreOpenButton] Nimbo offline; store blocked.", this);
            return;
        }
    }
    // A new flag for each press. Release actions of an earlier press keep their own flag, not this
    // one.
    _holds = std::make_shared<bool>(true);
    g_storeOpen = true;
    if (auto* b = button.Get())
        b->SetInteractable(false);
    const Engine::World::Template& store = *provider->StorePopupPrefab();
    auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
    // This check is what lets OpenWithManager use the root and its manager without testing them
    // again.
    if (root != nullptr && root->PopupManager() != nullptr)
        OpenWithManager(store);
    else
        OpenWithoutManager(store);
}

void StoreOpenButton::OpenWithManager(const Engine::World::Template& store)
{
    DIVovoziDozo::UI::UIPopupManager* manager = DIVovoziDozo::UI::UICoreRoot::Active()->PopupManager();
    // The release outlives a calling popup that the manager destroys with this button inside.
    const std::function<void()> release = Releaser();

    Engine::World::SceneObject* calling = CallingPopup();
    if (calling == nullptr)
    {
        manager->ShowPopup(&store, {}, [release](DIVovoziDozo::UI::UIPopupResult) { release(); });
        return;
    }
    // Read before Complete, while the manager still reports the calling popup as current. If
    // another popup is current, the template stays null and the calling popup is closed for good.
    const Engine::World::Template* callingTemplate =
        manager->CurrentPopup() != nullptr && &manager->CurrentPopup()->Object() == calling ? manager->CurrentPrefab()
                                                                                            : nullptr;
    // From here on the calling popup, and this button inside it, may be destroyed, so the rest
    // uses only locals and the parameter.
    calling->GetComponent<DIVovoziDozo::UI::UIPopup>()->Complete(DIVovoziDozo::UI::UIPopupResult::Custom);
    const Engine::World::Ref<DIVovoziDozo::UI::UIPopupManager> managerRef(manager);
    manager->ShowPopup(&store, {},
                       [release, managerRef, callingTemplate](DIVovoziDozo::UI::UIPopupResult)
                       {
                           // Released first, so the lock is already free when the calling popup
                           // returns a frame later with its own buttons.
                           release();
                           if (callingTemplate != nullptr && managerRef)
                               ShowAgainNextFrame(managerRef, callingTemplate).ForgetLogged();
                       });
}

// Goes from the most specific choice to the least: the assigned parent, a canvas with the
// configured name in either letter case, the canvas around this button, then whichever canvas is
// found first.
Engine::World::SceneObject* StoreOpenButton::FallbackParent() const
{
    if (auto* parent = fallbackParent.Get())
        return parent;
    for (auto* canvas : Engine::World::FindAll<Engine::UI::Canvas>(Engine::World::Inactive::Include))
        if (Engine::Core::Strings::Equals(canvas->Object().Name(), fallbackCanvasName,
                                          Engine::Core::StringComparison::OrdinalIgnoreCase))
            return &canvas->Object();
    if (auto* own = Object().GetInParent<Engine::UI::Canvas>(Engine::World::Inactive::Include))
        return &own->Object();
    if (auto* any = Engine::World::FindFirst<Engine::UI::Canvas>())
        return &any->Object();
    return nullptr;
}

void StoreOpenButton::OpenWithoutManager(const Engine::World::Template& store)
{
    Engine::World::SceneObject* parent = FallbackParent();
    if (parent == nullptr)
    {
        Log::Warning("[StoreOpenButton] Popup parent not found; cannot open store.", this);
        // HandlePressed has already taken the lock and disabled the button; without this, no store
        // could be opened again.
        ReleaseOpenLock();
        return;
    }
    Engine::World::SceneObject* calling = CallingPopup();
    // Hidden, not completed: the same object has to survive so that ManualReturnHook can show it
    // again.
    if (calling != nullptr)
        calling->GetComponent<DIVovoziDozo::UI::UIPopup>()->HideImmediate();
    Engine::World::SceneObject& instance = Engine::World::Instantiate(store, &parent->Transform(), false);
    if (auto* popup = instance.GetComponent<DIVovoziDozo::UI::UIPopup>())
        popup->Show({});
    auto* hook = instance.GetComponent<StoreOpenReleaseHook>();
    if (hook == nullptr)
        hook = instance.AddComponent<StoreOpenReleaseHook>();
    hook->Set(Releaser());
    if (calling != nullptr)
    {
        auto* back = instance.GetComponent<ManualReturnHook>();
        if (back == nullptr)
            back = instance.AddComponent<ManualReturnHook>();
        back->Set(calling, false);
    }
}

const Engine::Core::FieldList& StoreOpenButton::Fields()
{
    using B = StoreOpenButton;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("button", &B::button)
                                                    .Add("requireOnline", &B::requireOnline)
                                                    .Add("fallbackParent", &B::fallbackParent)
                                                    .Add("fallbackCanvasName", &B::fallbackCanvasName);
    return list;
}

} // namespace QLX::Playground::UI::Store
