#pragma once

namespace Engine::UI
{

// Lets authored tween components (fade, colour, anchored position) reach UI values: fade drives the object's
// UiGroup alpha, else its graphic's colour alpha; colour drives the graphic's colour; anchored position drives the
// UiRect's anchor offset. The tween module cannot see the UI, so the UI adds these at install.
class UiTweenComponentTargets
{
  public:
    // Adds the three resolvers once per process (later calls do nothing).
    static void Register();
};

} // namespace Engine::UI
