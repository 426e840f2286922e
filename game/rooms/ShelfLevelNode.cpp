/*
 * Shows one level's state on its shelf and turns taps into selection requests. A tap runs through
 * RequestSelection to the selector, and the visible result comes back through ApplyState, which
 * sets the lock, stars, highlight, particles and sound. The two halves share a flag that tells a
 * selection asked for by the player from one set by the program, so only the former is heard.
 * ApplyState also remembers the previous selection, which lets repeated calls with the same values
 * leave the running effects alone.
 */
#include "game/rooms/ShelfLevelNode.h"

#include "framework/audio/SoundComponents.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "game/rooms/RoomLevelSelector.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RichTextLabel.h"

#include <algorithm>

namespace QLX::Playground
{

using Engine::Core::Format;
using Engine::Core::Log;

ShelfLevelNode::ShelfLevelNode() = default;
ShelfLevelNode::~ShelfLevelNode() = default;

// The list is built on the first call and shared by all nodes. It holds pointers to members, so a
// new serialized field must be added here as well as in the class.
const Engine::Core::FieldList& ShelfLevelNode::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<ShelfLevelNode>()
                                                    .Add("levelId", &ShelfLevelNode::levelId)
                                                    .Add("levelFileName", &ShelfLevelNode::levelFileName)
                                                    .Add("navAnchor", &ShelfLevelNode::navAnchor)
                                                    .Add("levelLabel", &ShelfLevelNode::levelLabel)
                                                    .Add("lockedRoot", &ShelfLevelNode::lockedRoot)
                                                    .Add("grayStars", &ShelfLevelNode::grayStars)
                                                    .Add("selectionHighlight", &ShelfLevelNode::selectionHighlight)
                                                    .Add("selectionBurst", &ShelfLevelNode::selectionBurst)
                                                    .Add("selectionLoop", &ShelfLevelNode::selectionLoop)
                                                    .Add("enableDebugLogs", &ShelfLevelNode::enableDebugLogs);
    return list;
}

Engine::World::Transform& ShelfLevelNode::Anchor() const
{
    // Without an assigned anchor the shelf's own transform serves, so callers get a valid
    // reference either way.
    if (auto* anchor = navAnchor.Get())
        return *anchor;
    return Transform();
}

void ShelfLevelNode::OnCreate()
{
    _selectionAudioTrigger = GetComponent<DIVovoziDozo::Audio::QLFmodAudioTrigger>();
    // Both effects are silenced at creation, so nothing plays before ApplyState has chosen a
    // state.
    StopEffect(selectionBurst.Get());
    StopEffect(selectionLoop.Get());
    WriteLabel();
}

void ShelfLevelNode::WriteLabel()
{
    if (auto* label = levelLabel.Get())
        label->SetText(std::to_string(levelId));
}

void ShelfLevelNode::SetLevelId(int32_t newLevelId)
{
    // Level numbers start at 1: a call with 0 or -3 stores 1. The label is rewritten at once, so
    // it can't show the old number.
    levelId = std::max(1, newLevelId);
    WriteLabel();
}

void ShelfLevelNode::Bind(RoomLevelSelector* selector)
{
    _selector = selector;
}

void ShelfLevelNode::ApplyState(bool unlocked, int32_t stars, bool selected)
{
    _isUnlocked = unlocked;
    if (auto* lock = lockedRoot.Get())
        lock->SetActive(!unlocked);
    if (auto* highlight = selectionHighlight.Get())
        highlight->SetActive(selected);
    // A grey star covers each star not earned. With stars = 2 on an unlocked shelf, indexes 0 and
    // 1 are hidden and index 2 shows; on a locked shelf every grey star shows, whatever the count.
    const int32_t earned = std::clamp(stars, 0, 3);
    for (size_t i = 0; i < grayStars.size(); ++i)
        if (auto* star = grayStars[i].Get())
            star->SetActive(static_cast<int32_t>(i) >= earned || !unlocked);

    const bool wasSelected = _isSelected;
    _isSelected = selected;
    // The first state is only a starting point: a shelf already selected gets its loop, but no
    // burst or sound, as nothing was newly chosen.
    if (!_hasAppliedState)
    {
        _hasAppliedState = true;
        if (selected)
        {
            PlayEffect(selectionLoop.Get(), false, "selectionLoop", _missingLoopLogged);
        }
        else
        {
            StopEffect(selectionBurst.Get());
            StopEffect(selectionLoop.Get());
        }
        _selectionFeedbackRequested = false;
        return;
    }
    if (!selected)
    {
        if (wasSelected)
        {
            StopEffect(selectionBurst.Get());
            StopEffect(selectionLoop.Get());
        }
        // A tap that did not lead to a selection is forgotten here, so its sound can't play at
        // some later, unrelated selection.
        _selectionFeedbackRequested = false;
        return;
    }
    // The burst plays on a change to selected and also when the player taps the shelf that is
    // already selected. The sound needs the tap.
    if (!wasSelected || _selectionFeedbackRequested)
    {
        PlayEffect(selectionBurst.Get(), true, "selectionBurst", _missingBurstLogged);
        if (_selectionFeedbackRequested)
            if (auto* sound = _selectionAudioTrigger.Get())
                sound->Play();
    }
    _selectionFeedbackRequested = false;
    // No restart here, so a loop that is already running goes on without a visible jump.
    PlayEffect(selectionLoop.Get(), false, "selectionLoop", _missingLoopLogged);
}

void ShelfLevelNode::PlayEffect(Engine::Anim::ParticleSystem* effect, bool restart, const char* name,
                                bool& missingLogged)
{
    if (effect == nullptr)
    {
        // The flag belongs to the caller, one for each effect, so a missing effect is logged once
        // per node and not at every state change.
        if (!missingLogged)
        {
            missingLogged = true;
            Log::Warning(Format("{0} {1} missing on '{2}' level={3}.", DebugTag, name, Object().Name(), levelId));
        }
        return;
    }
    // StopEffect deactivates the object, so it has to be active again before the effect can play.
    if (!effect->Object().ActiveSelf())
        effect->Object().SetActive(true);
    // Stopping and clearing first removes the old particles and makes the IsPlaying test below
    // fail, so Play starts the burst from its beginning.
    if (restart)
    {
        effect->Stop(true);
        effect->Clear(true);
    }
    if (!effect->IsPlaying())
        effect->Play(true);
}

void ShelfLevelNode::StopEffect(Engine::Anim::ParticleSystem* effect)
{
    if (effect == nullptr)
        return;
    effect->Stop(true);
    effect->Clear(true);
    effect->Object().SetActive(false);
}

void ShelfLevelNode::Debug(const std::string& line) const
{
    if (enableDebugLogs)
        Log::Info(line);
}

void ShelfLevelNode::RequestSelection()
{
    auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
    auto* popups = root != nullptr ? root->PopupManager() : nullptr;
    if (popups != nullptr && popups->HasOpenPopup())
    {
        // This exit comes before the frame is recorded, so a blocked tap doesn't use up the
        // frame's one request.
        Debug(Format("{0} RequestSelection blocked by popup on '{1}' level={2}.", DebugTag, Object().Name(), levelId));
        return;
    }
    // A pointer click and the collider's own click can both report one tap in the same frame.
    const int64_t frame = Engine::World::Time::FrameIndex();
    if (_lastSelectionFrame == frame)
        return;
    _lastSelectionFrame = frame;
    // Set before the dispatch, so that an ApplyState made from within the selector's handler
    // already sees the request.
    _selectionFeedbackRequested = true;
    if (!_selector)
    {
        // Bind normally supplies the selector. An unbound node searches once, inactive objects
        // included, and keeps what it finds for later taps.
        _selector = Engine::World::FindFirst<RoomLevelSelector>(Engine::World::Inactive::Include);
        if (!_selector)
            Log::Warning(Format("{0} RequestSelection no RoomLevelSelector for '{1}' level={2}.", DebugTag,
                                Object().Name(), levelId));
    }
    RoomLevelSelector* selector = _selector.Get();
    Debug(Format("{0} RequestSelection dispatch '{1}' level={2} selector={3}.", DebugTag, Object().Name(), levelId,
                 selector != nullptr ? selector->Object().Name() : std::string("null")));
    if (selector != nullptr)
        selector->HandleShelfClicked(this);
}

} // namespace QLX::Playground
