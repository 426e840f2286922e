#pragma once

namespace QLX::Playground
{

// What the level tools ask of the level's end screen, which lives in the level-play module above this one: its
// component implements this, so a replay or a reload found in the scene can put it back to the start of a level.
class ILevelEndScreen
{
  public:
    virtual ~ILevelEndScreen() = default;
    // Hides the result panels, their buttons and popups and clears the shown results. Never fails.
    virtual void ResetState() = 0;
};

} // namespace QLX::Playground
