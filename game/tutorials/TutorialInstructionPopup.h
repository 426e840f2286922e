#pragma once

#include "framework/ui/UIPopup.h"
#include "game/tutorials/TutorialPopupCatalog.h"
#include "platform/engine/Ref.h"

#include <any>
#include <optional>
#include <string>

namespace Engine::UI
{
class Button;
class Image;
class RichTextLabel;
} // namespace Engine::UI

namespace QLX::Tutorials
{

// The tutorial popup: a picture, a title, a body that starts beside the picture and continues under it, and one
// button that closes it. Any of the widgets may be missing; the step that needs it is then skipped.
class TutorialInstructionPopup : public DIVovoziDozo::UI::UIPopup
{
  public:
    TutorialInstructionPopup();
    ~TutorialInstructionPopup() override;

    // The data of the last show; none before the first.
    const TutorialInstructionPopupData* CachedData() const;

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::Image> illustrationImage;
    Engine::World::Ref<Engine::UI::RichTextLabel> titleLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> rightBodyLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> bottomBodyLabel;
    Engine::World::Ref<Engine::UI::Button> confirmButton;
    Engine::World::Ref<Engine::UI::RichTextLabel> confirmLabel;
    std::string fallbackConfirmLabel = "OK";

  protected:
    void OnShow(const std::any& context) override;

  private:
    void Apply(const TutorialInstructionPopupData& data);
    void LayOutBody(const std::string& body);
    void WireButton();
    void HandleConfirm();

    std::optional<TutorialInstructionPopupData> _cachedData;
};

} // namespace QLX::Tutorials
