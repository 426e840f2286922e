/*
 * Builds a popup template in code and wires each shown instance. RegisterTemplate hands over a
 * builder that creates the panel, label and two buttons and stores them in the popup's references.
 * When the popup is shown, OnShow fills in the text and attaches the click handlers that complete
 * it.
 */
#include "FlowDemoPopup.h"

#include "FlowDemoScenes.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

#include <string>

namespace FlowDemo
{

using Engine::World::SceneObject;

const Engine::Core::FieldList& FlowDemoPopup::Fields()
{
    // A static local is built once, on the first call; later calls return the same list by
    // reference.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<FlowDemoPopup>()
                                                    .Include<DIVovoziDozo::UI::UIPopup>()
                                                    .Add("_message", &FlowDemoPopup::_message)
                                                    .Add("_confirm", &FlowDemoPopup::_confirm)
                                                    .Add("_close", &FlowDemoPopup::_close);
    return list;
}

void FlowDemoPopup::OnShow(const std::any& context)
{
    // The type must be exactly std::string: a const char* or an empty context gives an empty
    // label, and checking first keeps any_cast from throwing.
    if (_message)
        _message->SetText(context.type() == typeid(std::string) ? std::any_cast<std::string>(context) : "");
    // Run-time listeners are not cloned with the template: attach them on the shown instance.
    if (_confirm)
    {
        // Clearing first keeps one handler per button if this instance is shown again; otherwise
        // one click would call Complete twice.
        _confirm->OnClick().RemoveAllListeners();
        _confirm->OnClick().AddListener([this] { Complete(DIVovoziDozo::UI::UIPopupResult::Confirm); });
    }
    if (_close)
    {
        _close->OnClick().RemoveAllListeners();
        _close->OnClick().AddListener([this] { Complete(DIVovoziDozo::UI::UIPopupResult::Cancel); });
    }
}

void FlowDemoPopup::RegisterTemplate()
{
    Engine::World::Templates::Register(
        TemplateName,
        [](SceneObject& root)
        {
            Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(root);
            rect.SetSizeOffset({880.0f, 780.0f});
            root.AddComponent<Engine::UI::Image>()->SetColor({0.96f, 0.90f, 0.78f, 1.0f});
            auto* group = root.AddComponent<Engine::UI::UiGroup>();
            auto* popup = root.AddComponent<FlowDemoPopup>();
            popup->_canvasGroup = group;
            SceneObject& message = SceneObject::Create("Message", root);
            auto* label = message.AddComponent<Engine::UI::RichTextLabel>();
            label->SetFontSize(42.0f);
            label->SetColor({0.23f, 0.14f, 0.09f, 1.0f});
            label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
            label->SetTakesRaycasts(false);
            Engine::UI::UiRect& messageRect = Engine::UI::UiRect::Ensure(message);
            messageRect.SetAnchors({0.5f, 0.72f}, {0.5f, 0.72f});
            messageRect.SetSizeOffset({800.0f, 260.0f});
            popup->_message = label;
            // Both buttons get empty handlers here, because a lambda bound to the template's popup
            // would complete that object and not the shown one.
            popup->_confirm =
                &FlowDemoScenes::MakeButton(root, "Confirm", "OK", {0.5f, 0.40f}, {0.20f, 0.38f, 0.33f, 1.0f}, [] {});
            popup->_close =
                &FlowDemoScenes::MakeButton(root, "Close", "Close", {0.5f, 0.17f}, {0.49f, 0.23f, 0.23f, 1.0f}, [] {});
        });
}

} // namespace FlowDemo
