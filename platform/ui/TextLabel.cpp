/*
 * Turns a string and its style into glyph quads in two cached steps: Characters parses the markup,
 * and Layout places the parsed characters in the rectangle. Each step runs again only when its key
 * differs from the stored one. A parse raises _parseSerial, which is part of the layout key, so
 * new characters lead to a new layout. The setters only store values; the work is done when a
 * size, the layout or the mesh is asked for.
 */
#include "platform/ui/TextLabel.h"

#include "platform/core/Fields.h"
#include "platform/ui/detail/TextMesh.h"

#include <limits>

namespace Engine::UI
{

TextLabel::TextLabel()
{
    SetColor({0.196f, 0.196f, 0.196f, 1.0f});
}

void TextLabel::SetText(std::string text)
{
    _text = std::move(text);
}

void TextLabel::SetFont(Font* font)
{
    _font = font;
}

void TextLabel::SetFontSize(float size)
{
    // Negative sizes and NaN both fail the comparison and become 0.
    _fontSize = size > 0.0f ? size : 0.0f;
}

void TextLabel::SetFontStyle(UI::FontStyle style)
{
    _fontStyle = style;
}

void TextLabel::SetAlignment(TextAlignment alignment)
{
    _alignment = alignment;
}

void TextLabel::SetHorizontalOverflow(HorizontalWrapMode mode)
{
    _horizontalOverflow = mode;
}

void TextLabel::SetVerticalOverflow(VerticalWrapMode mode)
{
    _verticalOverflow = mode;
}

void TextLabel::SetLineSpacing(float spacing)
{
    _lineSpacing = spacing;
}

void TextLabel::SetRichText(bool rich)
{
    _richText = rich;
}

const std::vector<TextCharacter>& TextLabel::Characters() const
{
    ParseKey key{_text, _fontSize, Color(), _fontStyle, _richText};
    // The flag covers the first call, when the stored key does not describe a parse yet.
    if (_parsed && key == _parseKey)
        return _chars;
    RichTextContext context;
    context.tags = _richText ? RichTextTags::Basic : RichTextTags::None;
    context.size = _fontSize;
    // The base colour goes into the characters, so a colour change means a new parse and a new
    // layout.
    context.color = Color();
    context.bold = _fontStyle == UI::FontStyle::Bold || _fontStyle == UI::FontStyle::BoldItalic;
    context.italic = _fontStyle == UI::FontStyle::Italic || _fontStyle == UI::FontStyle::BoldItalic;
    _chars = ParseRichText(_text, context);
    _parseKey = std::move(key);
    _parsed = true;
    ++_parseSerial;
    return _chars;
}

// A field copied here must also be in LayoutKey, or a change to it would leave the old layout in
// use.
TextLayoutSettings TextLabel::Settings() const
{
    TextLayoutSettings settings;
    settings.font = _font.Get();
    settings.rect = Rect().Rect();
    settings.alignment = _alignment;
    settings.wrap = _horizontalOverflow == HorizontalWrapMode::Wrap;
    settings.overflow =
        _verticalOverflow == VerticalWrapMode::Truncate ? TextOverflowMode::Truncate : TextOverflowMode::Overflow;
    settings.lineSpacing = _lineSpacing;
    settings.pixelsPerUnit = _pixelsPerUnit;
    return settings;
}

const TextLayoutResult& TextLabel::Layout() const
{
    const std::vector<TextCharacter>& chars = Characters();
    const TextLayoutSettings settings = Settings();
    LayoutKey key{settings.font,     settings.rect, _alignment,     _horizontalOverflow,
                  _verticalOverflow, _lineSpacing,  _pixelsPerUnit, _parseSerial};
    if (_laidOut && key == _layoutKey)
        return _layout;
    _layout = LayoutText(chars, settings);
    _layoutKey = key;
    _laidOut = true;
    return _layout;
}

float TextLabel::PreferredWidth() const
{
    // Measured without wrapping, so it does not depend on the rectangle's width.
    return Layout().preferredWidth;
}

float TextLabel::PreferredHeight() const
{
    // With wrapping on, this depends on the rectangle's present width, so the width has to be
    // settled first.
    return Layout().preferredHeight;
}

void TextLabel::BuildMesh(UiMesh& mesh, const UiMeshContext& context)
{
    // Stored before Layout, which reads it through Settings and its key; until the first mesh the
    // layout assumes 1.
    _pixelsPerUnit = context.pixelsPerUnit;
    // The characters already carry the label's colour, so white is passed instead of applying it
    // twice.
    detail::AppendTextQuads(Layout(), Math::Color::White(), mesh);
}

const Core::FieldList& TextLabel::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<TextLabel>()
            .Include<Graphic>()
            .Add("_text", &TextLabel::_text, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_font", &TextLabel::_font, Core::FieldFlags::Authored)
            .Add("_fontSize", &TextLabel::_fontSize, Core::FieldFlags::Authored)
            .Add("_fontStyle", &TextLabel::_fontStyle, Core::FieldFlags::Authored)
            .Add("_alignment", &TextLabel::_alignment, Core::FieldFlags::Authored)
            .Add("_horizontalOverflow", &TextLabel::_horizontalOverflow, Core::FieldFlags::Authored)
            .Add("_verticalOverflow", &TextLabel::_verticalOverflow, Core::FieldFlags::Authored)
            .Add("_lineSpacing", &TextLabel::_lineSpacing, Core::FieldFlags::Authored)
            .Add("_richText", &TextLabel::_richText, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
