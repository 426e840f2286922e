#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

#include <cstdint>
#include <string>

namespace Engine::UI
{

enum class HorizontalWrapMode
{
    Wrap,
    Overflow,
};

enum class VerticalWrapMode
{
    Truncate,
    Overflow,
};

// A plain label: text in one font, size and style, with the basic markup (<b>, <i>, <color>, <size>) when rich
// text is on. No font set = the built-in DejaVu Sans.
class TextLabel : public Graphic
{
  public:
    TextLabel();

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    // Null = the default font.
    Font* GetFont() const { return _font.Get(); }
    void SetFont(Font* font);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size);
    UI::FontStyle FontStyle() const { return _fontStyle; }
    void SetFontStyle(UI::FontStyle style);
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment);
    HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    bool RichText() const { return _richText; }
    void SetRichText(bool rich);

    float PreferredWidth() const override;
    float PreferredHeight() const override;
    // The current layout (laid out now when out of date).
    const TextLayoutResult& Layout() const;

    void BuildMesh(UiMesh& mesh, const UiMeshContext& context) override;

    static const Core::FieldList& Fields();

  private:
    TextLayoutSettings Settings() const;
    const std::vector<TextCharacter>& Characters() const;

    std::string _text;
    Assets::AssetRef<Font> _font;
    float _fontSize = 14.0f;
    UI::FontStyle _fontStyle = UI::FontStyle::Normal;
    TextAlignment _alignment = TextAlignment::UpperLeft;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Truncate;
    float _lineSpacing = 1.0f;
    bool _richText = true;

    // What the cached characters and layout were made from: compared on use, so every way of changing a field
    // (setters, fields by name, clones) is seen.
    struct ParseKey
    {
        std::string text;
        float size = 0.0f;
        Math::Color color;
        UI::FontStyle style = UI::FontStyle::Normal;
        bool rich = false;
        bool operator==(const ParseKey&) const = default;
    };
    struct LayoutKey
    {
        const Font* font = nullptr;
        Math::Rect rect;
        TextAlignment alignment = TextAlignment::UpperLeft;
        HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
        VerticalWrapMode vertical = VerticalWrapMode::Truncate;
        float lineSpacing = 0.0f;
        float pixelsPerUnit = 0.0f;
        std::uint64_t parse = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    mutable std::vector<TextCharacter> _chars;
    mutable ParseKey _parseKey;
    mutable std::uint64_t _parseSerial = 0;
    mutable bool _parsed = false;
    mutable TextLayoutResult _layout;
    mutable LayoutKey _layoutKey;
    mutable bool _laidOut = false;
    mutable float _pixelsPerUnit = 1.0f;
};

} // namespace Engine::UI
