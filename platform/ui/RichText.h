#pragma once

#include "platform/math/Color.h"

#include <string_view>
#include <vector>

namespace Engine::UI
{

class TextStyleSheet;

// One character after markup: its code point and the style it is drawn with.
struct TextCharacter
{
    char32_t code = 0;
    float size = 0.0f;
    Math::Color color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    // Inside <nobr>: no line break between this and the next character.
    bool noBreak = false;
    // Byte offset of the character (or of the tag that produced it) in the source text.
    int sourceIndex = 0;
};

enum class RichTextTags
{
    // Text shown as written.
    None,
    // The plain label's set: <b>, <i>, <color=...>, <size=N>.
    Basic,
    // Rich-text labels: also <u>, <s>, <alpha=#AA>, <br>, <nobr>, <style=Name> and relative sizes.
    Full,
};

struct RichTextContext
{
    RichTextTags tags = RichTextTags::Full;
    float size = 36.0f;
    Math::Color color = Math::Color::White();
    bool bold = false;
    bool italic = false;
    // For <style=Name>; null = no styles.
    const TextStyleSheet* styleSheet = nullptr;
};

// Turns UTF-8 text with markup into styled characters. Tags that are unknown, malformed or not in the enabled set
// show literally; closing tags without an opening one are ignored. "\r" is dropped; "\n" and <br> are line breaks.
// Never throws.
std::vector<TextCharacter> ParseRichText(std::string_view text, const RichTextContext& context);

} // namespace Engine::UI
