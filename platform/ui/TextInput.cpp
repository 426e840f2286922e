/*
 * Edits one line of text that is stored as UTF-8 while the caret counts code points, so each edit
 * converts to UTF-32 and back. Activate captures the keys and remembers the starting text,
 * OnUpdateSelected applies the queued TextEditing items, and Deactivate releases the keys and
 * reports the result. Typing, pasting and the text setters all go through Set, which filters the
 * text, updates the label and then raises the change event.
 */
#include "platform/ui/TextInput.h"

#include "platform/core/Fields.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerModule.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/detail/Utf8.h"

#include <algorithm>

namespace Engine::UI
{

namespace
{
// Judges c against the text it would enter at index at. Unfinished numbers such as "-" pass, so a
// number can be typed step by step; whoever parses the text must cope with them.
bool Accepts(InputContentType type, const std::u32string& text, int at, char32_t c)
{
    // Control characters, newline and tab among them, are refused for each content type, which
    // keeps the field on one line.
    if (c < 0x20 || c == 0x7F)
        return false;
    switch (type)
    {
    case InputContentType::Standard:
        return true;
    case InputContentType::Integer:
        // A digit may not go in front of a leading '-': with "-5" and at 0, '3' is refused, since
        // "3-5" is no number.
        if (c >= U'0' && c <= U'9')
            return !(at == 0 && !text.empty() && text.front() == U'-');
        return c == U'-' && at == 0 && (text.empty() || text.front() != U'-');
    case InputContentType::Decimal:
        if (c >= U'0' && c <= U'9')
            return !(at == 0 && !text.empty() && text.front() == U'-');
        if (c == U'.')
            return text.find(U'.') == std::u32string::npos && !(at == 0 && !text.empty() && text.front() == U'-');
        return c == U'-' && at == 0 && (text.empty() || text.front() != U'-');
    }
    return false;
}
} // namespace

std::string TextInput::Sanitize(const std::string& text, InputContentType type, int limit)
{
    std::u32string out;
    for (char32_t c : detail::ToUtf32(text))
    {
        if (limit > 0 && static_cast<int>(out.size()) >= limit)
            break;
        // Judged against what was kept so far, not against the input: Integer turns "1-2.5" into
        // "125", because the '-' no longer comes first.
        if (Accepts(type, out, static_cast<int>(out.size()), c))
            out.push_back(c);
    }
    return detail::ToUtf8(out);
}

void TextInput::SetText(const std::string& text)
{
    Set(text, true);
}

void TextInput::SetTextSilently(const std::string& text)
{
    Set(text, false);
}

void TextInput::Set(const std::string& text, bool notify)
{
    // Some setters pass _text itself as text, so the result is built in a local and text is not
    // read once _text is assigned.
    const std::string next = Sanitize(text, _contentType, _characterLimit);
    const bool changed = next != _text;
    _text = next;
    _caret = std::min(_caret, static_cast<int>(detail::ToUtf32(_text).size()));
    // Without focus the caret waits at the end; with focus it moves only if the text became too
    // short for it.
    if (!_focused)
        _caret = static_cast<int>(detail::ToUtf32(_text).size());
    ShowText();
    if (changed && notify)
        _onValueChanged.Invoke(_text);
}

void TextInput::SetContentType(InputContentType type)
{
    _contentType = type;
    // Filters the present text by the new type, which raises OnValueChanged if characters drop
    // out.
    SetText(_text);
}

void TextInput::SetCharacterLimit(int limit)
{
    _characterLimit = std::max(0, limit);
    SetText(_text);
}

void TextInput::SetPlaceholder(Graphic* placeholder)
{
    _placeholder = placeholder;
    ShowText();
}

void TextInput::SetTextComponent(Graphic* label)
{
    _textComponent = label;
    // Otherwise typed markup such as <b> would style the text instead of being shown.
    if (auto* plain = dynamic_cast<TextLabel*>(label))
        plain->SetRichText(false);
    ShowText();
}

void TextInput::ShowText()
{
    std::string shown = _text;
    if (_focused)
    {
        std::u32string chars = detail::ToUtf32(_text);
        // The caret mark goes only into the displayed copy: "abc" with caret 1 shows "a|bc" while
        // _text stays "abc".
        chars.insert(chars.begin() + std::clamp(_caret, 0, static_cast<int>(chars.size())), U'|');
        shown = detail::ToUtf8(chars);
    }
    if (auto* plain = dynamic_cast<TextLabel*>(_textComponent.Get()))
        plain->SetText(shown);
    else if (auto* rich = dynamic_cast<RichTextLabel*>(_textComponent.Get()))
        rich->SetText(shown);
    if (Graphic* placeholder = _placeholder.Get())
        placeholder->SetEnabled(_text.empty());
}

void TextInput::Activate()
{
    // Selection and click both lead here; returning early keeps _original from being overwritten
    // in mid-edit.
    if (_focused || !IsInteractable())
        return;
    _focused = true;
    _original = _text;
    _caret = static_cast<int>(detail::ToUtf32(_text).size());
    // Keys typed before focus are not ours.
    TextEditing::Drain();
    TextEditing::SetWanted(true);
    PointerModule::SetKeysCaptured(true);
    ShowText();
}

void TextInput::Deactivate()
{
    if (!_focused)
        return;
    // Cleared first, so a nested call returns at once and ShowText draws no caret.
    _focused = false;
    TextEditing::SetWanted(false);
    PointerModule::SetKeysCaptured(false);
    ShowText();
    _onEndEdit.Invoke(_text);
}

void TextInput::Insert(const std::string& utf8)
{
    std::u32string chars = detail::ToUtf32(_text);
    for (char32_t c : detail::ToUtf32(utf8))
    {
        if (_characterLimit > 0 && static_cast<int>(chars.size()) >= _characterLimit)
            break;
        if (!Accepts(_contentType, chars, _caret, c))
            continue;
        chars.insert(chars.begin() + _caret, c);
        ++_caret;
    }
    // One Set for the whole string, so a paste raises OnValueChanged at most once.
    Set(detail::ToUtf8(chars), true);
}

void TextInput::OnUpdateSelected(UiEventData& data)
{
    if (!_focused)
        return;
    for (const TextEditing::Item& item : TextEditing::Drain())
    {
        // Enter, Escape or a listener may have ended the edit; the remaining items are already
        // drained and are dropped.
        if (!_focused)
            break;
        if (const auto* text = std::get_if<std::string>(&item))
        {
            Insert(*text);
            continue;
        }
        // Decoded afresh for each item, since the one before may have changed the text.
        std::u32string chars = detail::ToUtf32(_text);
        const int length = static_cast<int>(chars.size());
        switch (std::get<EditKey>(item))
        {
        case EditKey::Backspace:
            if (_caret > 0)
            {
                chars.erase(chars.begin() + (_caret - 1));
                // Moved before Set, whose listeners may read the caret: "abc" with caret 2 becomes
                // "ac" with caret 1.
                --_caret;
                Set(detail::ToUtf8(chars), true);
            }
            break;
        case EditKey::Delete:
            if (_caret < length)
            {
                chars.erase(chars.begin() + _caret);
                Set(detail::ToUtf8(chars), true);
            }
            break;
        case EditKey::Left:
            _caret = std::max(0, _caret - 1);
            break;
        case EditKey::Right:
            _caret = std::min(length, _caret + 1);
            break;
        case EditKey::Home:
            _caret = 0;
            break;
        case EditKey::End:
            _caret = length;
            break;
        case EditKey::Enter:
            Deactivate();
            break;
        case EditKey::Escape:
            // Restored before Deactivate, so OnEndEdit carries the starting text.
            Set(_original, true);
            Deactivate();
            break;
        case EditKey::Copy:
            Clipboard::SetText(_text);
            break;
        case EditKey::Paste:
            Insert(Clipboard::GetText());
            break;
        }
        // Caret moves do not pass through Set, so the label is redrawn here.
        ShowText();
    }
    data.Use();
}

void TextInput::OnPointerClick(PointerEventData& data)
{
    if (data.button == PointerButton::Left)
        Activate();
}

void TextInput::OnSelect(UiEventData& data)
{
    Selectable::OnSelect(data);
    Activate();
}

void TextInput::OnDeselect(UiEventData& data)
{
    Deactivate();
    Selectable::OnDeselect(data);
}

void TextInput::OnSubmit(UiEventData& data)
{
    (void)data;
    // Deactivate leaves the selection alone, so a submit after Enter can start a new edit.
    Activate();
}

void TextInput::OnEnable()
{
    Selectable::OnEnable();
    // Fields written by name skip the setters, so the text is filtered here, without an event.
    _text = Sanitize(_text, _contentType, _characterLimit);
    _caret = static_cast<int>(detail::ToUtf32(_text).size());
    if (auto* plain = dynamic_cast<TextLabel*>(_textComponent.Get()))
        plain->SetRichText(false);
    ShowText();
}

void TextInput::OnDisable()
{
    // Ends a running edit, so that a disabled field does not keep the keys captured.
    Deactivate();
    Selectable::OnDisable();
}

const Core::FieldList& TextInput::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<TextInput>()
            .Include<Selectable>()
            .Add("_text", &TextInput::_text, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_contentType", &TextInput::_contentType, Core::FieldFlags::Authored)
            .Add("_characterLimit", &TextInput::_characterLimit, Core::FieldFlags::Authored)
            .Add("_placeholder", &TextInput::_placeholder, Core::FieldFlags::Authored)
            .Add("_textComponent", &TextInput::_textComponent, Core::FieldFlags::Authored)
            .Add("_onValueChanged", &TextInput::_onValueChanged, Core::FieldFlags::Authored)
            .Add("_onEndEdit", &TextInput::_onEndEdit, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
