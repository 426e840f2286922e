#pragma once

#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

// Alpha, interactable and blocks-raycasts for a whole subtree. Each is combined with the enabled groups above it
// (alpha multiplied, the flags and-ed) up to and including the first group that ignores its parent groups.
class UiGroup : public UiComponent
{
  public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = alpha; }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

    // The combined values for an object (groups on the object itself included).
    static float CombinedAlpha(const World::SceneObject& object);
    static bool CombinedInteractable(const World::SceneObject& object);
    static bool CombinedBlocksRaycasts(const World::SceneObject& object);

    static const Core::FieldList& Fields();

    // Groups that have come alive in a scene and are not destroyed yet; with none, the combined values are the
    // defaults without a walk up the hierarchy.
    static int LiveCount();
    ~UiGroup() override;

  protected:
    void OnCreate() override;

  private:
    bool _counted = false;
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

} // namespace Engine::UI
