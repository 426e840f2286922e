/*
 * Queues typed text and editing keys in arrival order until the focused field drains them, and
 * raises an event when text input starts or stops being wanted.
 */
#include "platform/ui/TextEditing.h"

namespace Engine::UI
{

Core::Event<bool> TextEditing::TextInputWanted;

namespace
{
struct EditingState
{
    std::vector<TextEditing::Item> queue;
    bool wanted = false;
};

EditingState& State()
{
    // Never deleted, so destructors of statics that run late can still reach it.
    static auto* state = new EditingState();
    return *state;
}
} // namespace

void TextEditing::AddText(const std::string& utf8)
{
    if (!utf8.empty())
        State().queue.emplace_back(utf8);
}

void TextEditing::PressKey(EditKey key)
{
    State().queue.emplace_back(key);
}

std::vector<TextEditing::Item> TextEditing::Drain()
{
    std::vector<Item> items;
    items.swap(State().queue);
    return items;
}

bool TextEditing::WantsTextInput()
{
    return State().wanted;
}

void TextEditing::SetWanted(bool wanted)
{
    if (State().wanted == wanted)
        return;
    // Stored before raising, so listeners that call WantsTextInput see the new value.
    State().wanted = wanted;
    TextInputWanted.Raise(wanted);
}

void TextEditing::ResetForTests()
{
    State().queue.clear();
    State().wanted = false;
}

} // namespace Engine::UI
