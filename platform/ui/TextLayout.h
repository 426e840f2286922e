#pragma once

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RichText.h"

#include <vector>

namespace Engine::UI
{

class Font;
class UiTexture;

// Where text sits in its rectangle: vertical (upper, middle, lower) x horizontal (left, center, right).
enum class TextAlignment
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// What happens to lines below the rectangle.
enum class TextOverflowMode
{
    // Drawn anyway.
    Overflow,
    // Hidden; the last shown line ends in "…".
    Ellipsis,
    // Hidden.
    Truncate,
    // Hidden here and continued in the linked label.
    Linked,
};

struct TextLayoutSettings
{
    // Null = the default font.
    const Font* font = nullptr;
    // The label's rectangle in local units.
    Math::Rect rect;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;
    TextOverflowMode overflow = TextOverflowMode::Overflow;
    // Multiplies the font's line height.
    float lineSpacing = 1.0f;
    // Added to every line advance, in hundredths of an em of the line's size.
    float lineSpacingExtra = 0.0f;
    // Local units per point of font size: 1 on canvases, 0.1 for world-space text.
    float unitsPerPoint = 1.0f;
    // Screen pixels per local unit: picks the glyph atlas size.
    float pixelsPerUnit = 1.0f;
};

// One textured quad of laid-out text, corners bottom-left, top-left, top-right, bottom-right in local units.
struct TextGlyphQuad
{
    Math::Vector2 corners[4];
    Math::Vector2 uvMin;
    Math::Vector2 uvMax;
    Math::Color color;
    // An atlas page, or null for underline and strikethrough bars (white).
    const UiTexture* texture = nullptr;
    int characterIndex = 0;
};

struct TextLineInfo
{
    int firstCharacter = 0;
    // One past the line's last character.
    int endCharacter = 0;
    float width = 0.0f;
    float baseline = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
};

struct TextLayoutResult
{
    std::vector<TextGlyphQuad> quads;
    // The lines shown.
    std::vector<TextLineInfo> lines;
    // All lines, shown or not.
    int totalLineCount = 0;
    // Characters laid out (from the first one asked for) and how many of them are shown.
    int characterCount = 0;
    int visibleCharacterCount = 0;
    // The text is taller than the rectangle.
    bool overflowed = false;
    // Index (into the character list) of the first character not shown, -1 when everything is shown.
    int firstOverflowCharacter = -1;
    // Width of the longest line without wrapping; height of every line at the current wrapping.
    float preferredWidth = 0.0f;
    float preferredHeight = 0.0f;
};

// Lays out characters [firstCharacter, end) into the rectangle. Deterministic: positions depend on the font, the
// sizes and the rectangle, not on the pixel density (which only picks the atlas).
TextLayoutResult LayoutText(const std::vector<TextCharacter>& characters, const TextLayoutSettings& settings,
                            int firstCharacter = 0);

} // namespace Engine::UI
