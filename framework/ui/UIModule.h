#pragma once

namespace DIVovoziDozo::UI
{

// The UI core's explicit registration: component and asset types, enum names, and the built-in loading overlay
// template "SceneTransitionOverlay".
class UIModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo.UI";
    static constexpr const char* OverlayTemplateName = "SceneTransitionOverlay";

    static void RegisterTypes();
    // Forgets the UI singletons (tests; the engine reset has destroyed their objects).
    static void ResetStatics();
};

} // namespace DIVovoziDozo::UI
