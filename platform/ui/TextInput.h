#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

#include <string>

namespace Engine::UI
{

enum class InputContentType
{
    Standard,
    // Digits with an optional leading '-'.
    Integer,
    // Digits, one '.', an optional leading '-'.
    Decimal,
};

// A one-line input field. Selecting it (pointer or navigation) focuses it: typed text and editing keys arrive
// through TextEditing, are checked against the content type and the character limit, and show in the text
// component (a TextLabel or RichTextLabel); the placeholder shows while the text is empty. OnValueChanged fires on
// each change (SetTextSilently changes without it); Enter or losing focus ends the edit (OnEndEdit); Escape
// restores the text the edit started with.
class TextInput : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler, public ISubmitHandler
{
  public:
    const std::string& Text() const { return _text; }
    void SetText(const std::string& text);
    void SetTextSilently(const std::string& text);
    InputContentType ContentType() const { return _contentType; }
    void SetContentType(InputContentType type);
    // 0 = no limit; counted in characters.
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    Graphic* Placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);
    Graphic* TextComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Graphic* label);
    UiEvent<std::string>& OnValueChanged() { return _onValueChanged; }
    UiEvent<std::string>& OnEndEdit() { return _onEndEdit; }

    bool IsFocused() const { return _focused; }
    void Activate();
    void Deactivate();
    // In characters from the start.
    int CaretPosition() const { return _caret; }

    // What the content type lets through of `text` (characters checked in order, then cut to the limit).
    static std::string Sanitize(const std::string& text, InputContentType type, int limit);

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect(UiEventData& data) override;
    void OnDeselect(UiEventData& data) override;
    void OnUpdateSelected(UiEventData& data) override;
    void OnSubmit(UiEventData& data) override;

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Set(const std::string& text, bool notify);
    void Insert(const std::string& utf8);
    void ShowText();

    std::string _text;
    InputContentType _contentType = InputContentType::Standard;
    int _characterLimit = 0;
    World::Ref<Graphic> _placeholder;
    World::Ref<Graphic> _textComponent;
    UiEvent<std::string> _onValueChanged;
    UiEvent<std::string> _onEndEdit;

    bool _focused = false;
    int _caret = 0;
    std::string _original;
};

} // namespace Engine::UI
