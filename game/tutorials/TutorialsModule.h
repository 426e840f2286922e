#pragma once

namespace QLX::Tutorials
{

// The tutorial popups: asset and component types, the popup template, the generated pictures and the start-up hook
// that creates the director.
class TutorialsModule
{
  public:
    static constexpr const char* ModuleName = "QLX.Tutorials";
    static constexpr const char* PopupTemplate = "Tutorial/TutorialInstructionPopup";

    static void RegisterTypes();
    static void ResetStatics();
};

} // namespace QLX::Tutorials
