/*
 * Declares the shelf node that links a level to its place in the room. The public fields are the
 * scene's wiring and can be left empty, since the code tests each reference before use. The
 * private members hold what ApplyState last set and what a tap has asked for, and they change only
 * through the node's own methods.
 */
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/physics/IColliderClickHandler.h"
#include "platform/ui/EventHandlers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::Anim
{
class ParticleSystem;
}
namespace Engine::UI
{
class RichTextLabel;
}
namespace Engine::World
{
class SceneObject;
class Transform;
} // namespace Engine::World
namespace DIVovoziDozo::Audio
{
class QLFmodAudioTrigger;
}

namespace QLX::Playground
{

class RoomLevelSelector;

// One shelf of the room that stands for a level: its number, a lock, the stars earned and a selection highlight
// with particles. A tap on it goes to the room's level selector, which decides whether it becomes the selection.
class ShelfLevelNode final : public Engine::World::Component,
                             public Engine::Physics::IColliderClickHandler,
                             public Engine::UI::IPointerClickHandler
{
  public:
    ShelfLevelNode();
    ~ShelfLevelNode() override;

    static constexpr const char* DebugTag = "[ShelfLevelNodeDBG]";

    // Starts at the same lower limit that SetLevelId enforces. Writing the field directly skips
    // both the limit and the label update.
    int32_t levelId = 1;
    std::string levelFileName;
    Engine::World::Ref<Engine::World::Transform> navAnchor;
    Engine::World::Ref<Engine::UI::RichTextLabel> levelLabel;
    Engine::World::Ref<Engine::World::SceneObject> lockedRoot;
    // Ordered from the first star to the last: entry i is hidden once more than i stars are earned
    // on an unlocked shelf.
    std::vector<Engine::World::Ref<Engine::World::SceneObject>> grayStars;
    Engine::World::Ref<Engine::World::SceneObject> selectionHighlight;
    Engine::World::Ref<Engine::Anim::ParticleSystem> selectionBurst;
    Engine::World::Ref<Engine::Anim::ParticleSystem> selectionLoop;
    bool enableDebugLogs = false;

    int32_t LevelId() const { return levelId; }
    const std::string& LevelFileName() const { return levelFileName; }
    bool IsUnlocked() const { return _isUnlocked; }
    bool IsSelected() const { return _isSelected; }
    Engine::World::Transform& Anchor() const;

    void SetLevelId(int32_t newLevelId);
    void Bind(RoomLevelSelector* selector);
    void ApplyState(bool unlocked, int32_t stars, bool selected);
    void RequestSelection();

    // Both kinds of click end in the same request, and RequestSelection drops the second one when
    // they arrive in one frame.
    void OnColliderClick() override { RequestSelection(); }
    void OnPointerClick(Engine::UI::PointerEventData&) override { RequestSelection(); }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;

  private:
    void WriteLabel();
    void PlayEffect(Engine::Anim::ParticleSystem* effect, bool restart, const char* name, bool& missingLogged);
    static void StopEffect(Engine::Anim::ParticleSystem* effect);
    void Debug(const std::string& line) const;

    Engine::World::Ref<RoomLevelSelector> _selector;
    // Reads as unlocked until the first ApplyState, so ask only after the selector has set the
    // state.
    bool _isUnlocked = true;
    bool _isSelected = false;
    bool _hasAppliedState = false;
    // Begins below zero, so a tap in frame 0 is not mistaken for a repeat.
    int64_t _lastSelectionFrame = -1;
    // Set by a tap and cleared by the next ApplyState, on each of its paths.
    bool _selectionFeedbackRequested = false;
    bool _missingBurstLogged = false;
    bool _missingLoopLogged = false;
    Engine::World::Ref<DIVovoziDozo::Audio::QLFmodAudioTrigger> _selectionAudioTrigger;
};

} // namespace QLX::Playground
