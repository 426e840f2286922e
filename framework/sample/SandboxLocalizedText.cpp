/*
 * Keeps a label's text in step with a key, its arguments and the selected locale. Creation,
 * enabling, a new key or new arguments and a locale change all end in Apply, which finds the label
 * if needed, asks SandboxLocalization for the text and writes it. The locale subscription lasts
 * from OnEnable to OnDisable.
 */
#include "framework/sample/SandboxLocalizedText.h"

#include "framework/sample/SandboxLocalization.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"

namespace DIVovoziDozo::Samples
{

const Engine::Core::FieldList& SandboxLocalizedText::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SandboxLocalizedText>()
                                                    .Add("_entryKey", &SandboxLocalizedText::_entryKey)
                                                    .Add("_text", &SandboxLocalizedText::_text)
                                                    .Add("_tmpText", &SandboxLocalizedText::_tmpText);
    return list;
}

void SandboxLocalizedText::OnCreate()
{
    FindLabel();
    Apply();
}

void SandboxLocalizedText::OnEnable()
{
    // The localisation package outlives every scene; a label removed without being disabled is skipped.
    Engine::World::Ref<SandboxLocalizedText> self(this);
    _localeSubscription = Engine::L10n::Localization::SelectedLocaleChanged.Add(
        [self](const Engine::L10n::LocalePtr&)
        {
            if (self)
                self->Apply();
        });
    // Locale changes made while the component was disabled were not heard, so the text is
    // refreshed here.
    Apply();
}

void SandboxLocalizedText::OnDisable()
{
    Engine::L10n::Localization::SelectedLocaleChanged.Remove(_localeSubscription);
    _localeSubscription = {};
}

void SandboxLocalizedText::SetEntry(std::string entryKey, Engine::L10n::LocalArguments arguments)
{
    _entryKey = std::move(entryKey);
    _arguments = std::move(arguments);
    Apply();
}

void SandboxLocalizedText::SetArguments(Engine::L10n::LocalArguments arguments)
{
    _arguments = std::move(arguments);
    Apply();
}

// References already set are kept. Otherwise the plain label is preferred and the rich-text one is
// only looked for when there is none.
void SandboxLocalizedText::FindLabel()
{
    if (_text || _tmpText)
        return;
    _text = Object().GetComponent<Engine::UI::TextLabel>();
    if (!_text)
        _tmpText = Object().GetComponent<Engine::UI::RichTextLabel>();
}

void SandboxLocalizedText::Apply()
{
    FindLabel();
    // Without a key the label keeps the text it was authored with.
    if ((!_text && !_tmpText) || _entryKey.empty())
        return;
    const std::string text = SandboxLocalization::Get(_entryKey, _arguments);
    if (_text)
        _text->SetText(text);
    if (_tmpText)
        _tmpText->SetText(text);
}

} // namespace DIVovoziDozo::Samples
