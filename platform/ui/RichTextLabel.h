#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextStyleSheet.h"

#include <cstdint>
#include <string>

namespace Engine::UI
{

class UiDrawList;

// A rich-text label: <b>, <i>, <u>, <s>, <color>, <size>, <alpha>, <br>, <nobr>, <style> markup (unknown tags
// show literally), 3x3 alignment, word wrapping and an overflow mode. With overflow Linked, the text that does not
// fit continues in the linked label (whose own text is not shown meanwhile). Setting the text never throws.
// Without a canvas above it the label is world-space text: its rect is in local units and a point of font size is
// 0.1 local units; the render module draws it through BuildWorldQuads.
class RichTextLabel : public Graphic
{
  public:
    static constexpr float kWorldUnitsPerPoint = 0.1f;

    RichTextLabel();

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    // Null = the default font.
    Font* GetFont() const { return _font.Get(); }
    void SetFont(Font* font) { _font = font; }
    // The render module's material for the text (kept as an opaque asset here).
    Assets::Asset* FontMaterial() const { return _fontMaterial.Get(); }
    void SetFontMaterial(Assets::Asset* material) { _fontMaterial = material; }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size > 0.0f ? size : 0.0f; }
    UI::FontStyle FontStyle() const { return _fontStyle; }
    void SetFontStyle(UI::FontStyle style) { _fontStyle = style; }
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    bool WordWrapping() const { return _wordWrapping; }
    void SetWordWrapping(bool wrap) { _wordWrapping = wrap; }
    TextOverflowMode OverflowMode() const { return _overflow; }
    void SetOverflowMode(TextOverflowMode mode) { _overflow = mode; }
    // Extra space between lines, in hundredths of an em.
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }
    RichTextLabel* LinkedLabel() const { return _linkedLabel.Get(); }
    void SetLinkedLabel(RichTextLabel* label);
    // Null = the rich-text settings' default sheet, else the built-in one.
    TextStyleSheet* StyleSheet() const { return _styleSheet.Get(); }
    void SetStyleSheet(TextStyleSheet* sheet) { _styleSheet = sheet; }

    // Lays the text out now (and the linked label after it).
    void LayoutNow();
    const TextLayoutResult& TextInfo() const;
    int CharacterCount() const { return TextInfo().characterCount; }
    int LineCount() const { return static_cast<int>(TextInfo().lines.size()); }
    bool IsTextOverflowing() const { return TextInfo().overflowed; }
    // -1 when everything fits.
    int FirstOverflowCharacter() const { return TextInfo().firstOverflowCharacter; }

    float PreferredWidth() const override;
    float PreferredHeight() const override;

    void BuildMesh(UiMesh& mesh, const UiMeshContext& context) override;

    // No canvas above: drawn by the render module in the 3D pass.
    bool IsWorldSpace() const;
    // World-space text as world-space quads (colour, tint and alpha applied); `pixelsPerUnit` = screen pixels per
    // local unit at the label's distance, for the atlas size.
    void BuildWorldQuads(UiDrawList& out, float pixelsPerUnit);
    // Lays the text out for `pixelsPerUnit` (as BuildWorldQuads does) and answers a number that changes whenever
    // the layout does, so the renderer can keep a label's quads until its text, size or atlas changes.
    std::uint64_t LayoutSerialFor(float pixelsPerUnit);

    // Labels enabled on active objects, in the order they went live (the renderer's world-space text walks them
    // instead of the whole scene).
    static const std::vector<RichTextLabel*>& Enabled();

    static const Core::FieldList& Fields();

    ~RichTextLabel() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct ParseKey
    {
        std::string text;
        float size = 0.0f;
        Math::Color color;
        UI::FontStyle style = UI::FontStyle::Normal;
        const TextStyleSheet* sheet = nullptr;
        bool operator==(const ParseKey&) const = default;
    };
    struct LayoutKey
    {
        const Font* font = nullptr;
        Math::Rect rect;
        TextAlignment alignment = TextAlignment::UpperLeft;
        bool wrap = true;
        TextOverflowMode overflow = TextOverflowMode::Overflow;
        float lineSpacing = 0.0f;
        float unitsPerPoint = 1.0f;
        float pixelsPerUnit = 0.0f;
        const void* source = nullptr;
        std::uint64_t parse = 0;
        int start = 0;
        bool operator==(const LayoutKey&) const = default;
    };

    const std::vector<TextCharacter>& Characters() const;
    // The label this one continues, when that label still links here.
    RichTextLabel* ActiveSource() const;
    const TextStyleSheet* EffectiveStyleSheet() const;

    std::string _text;
    Assets::AssetRef<Font> _font;
    Assets::AssetRef<Assets::Asset> _fontMaterial;
    float _fontSize = 36.0f;
    UI::FontStyle _fontStyle = UI::FontStyle::Normal;
    TextAlignment _alignment = TextAlignment::UpperLeft;
    bool _wordWrapping = true;
    TextOverflowMode _overflow = TextOverflowMode::Overflow;
    float _lineSpacing = 0.0f;
    World::Ref<RichTextLabel> _linkedLabel;
    Assets::AssetRef<TextStyleSheet> _styleSheet;

    mutable World::Ref<RichTextLabel> _linkSource;
    mutable std::vector<TextCharacter> _chars;
    mutable ParseKey _parseKey;
    mutable bool _parsed = false;
    // Bumped by each parse (this label's own layout depends on it) and by each layout (the label continuing this
    // one depends on that); one counter for both made every layout stale at once.
    mutable std::uint64_t _parseSerial = 0;
    mutable std::uint64_t _layoutSerial = 0;
    mutable TextLayoutResult _layout;
    // The characters the layout was made from (this label's own, or those of the label it continues).
    mutable const std::vector<TextCharacter>* _layoutChars = nullptr;
    mutable LayoutKey _layoutKey;
    mutable bool _laidOut = false;
    mutable bool _inLayout = false;
    mutable float _pixelsPerUnit = 1.0f;
    mutable bool _worldCall = false;
};

} // namespace Engine::UI
