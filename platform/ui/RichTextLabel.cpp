/*
 * Turns a label's markup into placed glyph quads on demand, through two caches in a row: the
 * parsed characters, then the layout made from them. Each is rebuilt only when its key of inputs
 * differs, so changing a property just stores it and the next query does the work. A label that
 * continues another takes that label's characters and overflow index instead of parsing its own
 * text. Canvas and world-space drawing both read the same cached layout, and enabled labels are
 * kept in one shared list.
 */
#include "platform/ui/RichTextLabel.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichTextSettings.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/detail/TextMesh.h"

namespace Engine::UI
{

RichTextLabel::RichTextLabel() = default;

namespace
{
// Never destroyed: labels owned by statics may go after it at exit.
std::vector<RichTextLabel*>& EnabledLabels()
{
    static auto* labels = new std::vector<RichTextLabel*>();
    return *labels;
}
void Unlist(RichTextLabel* label)
{
    auto& labels = EnabledLabels();
    labels.erase(std::remove(labels.begin(), labels.end(), label), labels.end());
}
} // namespace

// Unlists here too, so a label destroyed without a prior OnDisable() leaves no dangling pointer in
// the shared list.
RichTextLabel::~RichTextLabel()
{
    Unlist(this);
}

// The reference is to the live list: enabling or disabling a label while walking it invalidates
// the iterators.
const std::vector<RichTextLabel*>& RichTextLabel::Enabled()
{
    return EnabledLabels();
}

void RichTextLabel::OnDisable()
{
    Unlist(this);
    Graphic::OnDisable();
}

// Colour, size and text feed the parse and so raise the serial. Tint, group alpha and the
// transform are applied later, in BuildWorldQuads(), and leave it unchanged.
std::uint64_t RichTextLabel::LayoutSerialFor(float pixelsPerUnit)
{
    _pixelsPerUnit = pixelsPerUnit;
    // Raised just around the call: TextInfo() then takes world units without searching for a
    // canvas.
    _worldCall = true;
    TextInfo();
    _worldCall = false;
    return _layoutSerial;
}

void RichTextLabel::SetText(std::string text)
{
    _text = std::move(text);
}

// A label cannot continue itself, so linking to itself unlinks. The label linked before keeps its
// back reference, which ActiveSource() ignores once this one no longer points to it.
void RichTextLabel::SetLinkedLabel(RichTextLabel* label)
{
    if (label == this)
        label = nullptr;
    _linkedLabel = label;
    if (label != nullptr)
        label->_linkSource = this;
}

void RichTextLabel::OnEnable()
{
    Graphic::OnEnable();
    if (std::find(EnabledLabels().begin(), EnabledLabels().end(), this) == EnabledLabels().end())
        EnabledLabels().push_back(this);
    // The back reference is not among Fields(), so a link set through the field gets it here.
    if (RichTextLabel* linked = _linkedLabel.Get())
        linked->_linkSource = this;
}

// Tries the label's own sheet, then the settings' default, then the built-in one, so the result is
// never null.
const TextStyleSheet* RichTextLabel::EffectiveStyleSheet() const
{
    if (const TextStyleSheet* sheet = _styleSheet.Get())
        return sheet;
    if (const TextStyleSheet* sheet = RichTextSettings::DefaultStyleSheet())
        return sheet;
    return &TextStyleSheet::Default();
}

// The base colour, size and style are baked into each character, so they belong to the key beside
// the text. A new parse bumps _parseSerial, which makes TextInfo() lay out again.
const std::vector<TextCharacter>& RichTextLabel::Characters() const
{
    const TextStyleSheet* sheet = EffectiveStyleSheet();
    ParseKey key{_text, _fontSize, Color(), _fontStyle, sheet};
    if (_parsed && key == _parseKey)
        return _chars;
    RichTextContext context;
    context.tags = RichTextTags::Full;
    context.size = _fontSize;
    context.color = Color();
    context.bold = _fontStyle == UI::FontStyle::Bold || _fontStyle == UI::FontStyle::BoldItalic;
    context.italic = _fontStyle == UI::FontStyle::Italic || _fontStyle == UI::FontStyle::BoldItalic;
    context.styleSheet = sheet;
    _chars = ParseRichText(_text, context);
    _parseKey = std::move(key);
    _parsed = true;
    ++_parseSerial;
    return _chars;
}

// Checks the link from both ends: the source must still point here and still be in Linked mode.
// Otherwise this label shows its own text.
RichTextLabel* RichTextLabel::ActiveSource() const
{
    RichTextLabel* source = _linkSource.Get();
    if (source == nullptr || source->_linkedLabel.Get() != this || source->_overflow != TextOverflowMode::Linked)
        return nullptr;
    return source;
}

bool RichTextLabel::IsWorldSpace() const
{
    return Canvas() == nullptr;
}

const TextLayoutResult& RichTextLabel::TextInfo() const
{
    // Labels linked in a ring reach this one again through their sources; the call then ends with
    // the layout as it stands instead of recursing.
    if (_inLayout)
        return _layout;
    _inLayout = true;
    const RichTextLabel* source = ActiveSource();
    const std::vector<TextCharacter>* chars = nullptr;
    int start = 0;
    std::uint64_t serial = 0;
    if (source != nullptr)
    {
        const TextLayoutResult& before = source->TextInfo();
        // In a chain A, B, C, label B was laid out from A's characters, so C must read that same
        // array: B's overflow index counts in it, not in B's own text.
        chars = source->_layoutChars != nullptr ? source->_layoutChars : &source->_chars;
        start = before.firstOverflowCharacter;
        // The source's layout serial, not its parse serial: resizing the source moves the overflow
        // point without a new parse.
        serial = source->_layoutSerial;
    }
    else
    {
        chars = &Characters();
        serial = _parseSerial;
    }

    // Each input of the layout is repeated in the key below; one left out would let a stale layout
    // through. In world space 36 points come to 3.6 local units, under a canvas to 36.
    TextLayoutSettings settings;
    settings.font = _font.Get();
    settings.rect = Rect().Rect();
    settings.alignment = _alignment;
    settings.wrap = _wordWrapping;
    settings.overflow = _overflow;
    settings.lineSpacingExtra = _lineSpacing;
    // The renderer asks only of labels it knows to be in world space; others look for a canvas above.
    settings.unitsPerPoint = _worldCall || IsWorldSpace() ? kWorldUnitsPerPoint : 1.0f;
    settings.pixelsPerUnit = _pixelsPerUnit;
    LayoutKey key{settings.font,          settings.rect,          _alignment, _wordWrapping, _overflow, _lineSpacing,
                  settings.unitsPerPoint, settings.pixelsPerUnit, source,     serial,        start};
    if (!_laidOut || !(key == _layoutKey))
    {
        static const std::vector<TextCharacter> kNone;
        // Everything fitted in the label before this one: nothing to continue.
        const bool nothingLeft = source != nullptr && start < 0;
        // The pointer outlives this call, as a label further down the chain reads it; hence the
        // static empty vector. Index -1 from the source selects it, with a start of 0.
        _layoutChars = nothingLeft ? &kNone : chars;
        _layout = LayoutText(*_layoutChars, settings, nothingLeft ? 0 : start);
        _layoutKey = key;
        _laidOut = true;
        ++_layoutSerial;
        if (RichTextLabel* linked = _linkedLabel.Get(); linked != nullptr && _overflow == TextOverflowMode::Linked)
            linked->_linkSource = const_cast<RichTextLabel*>(this);
    }
    _inLayout = false;
    return _layout;
}

// Goes down the chain in order, since each label starts where the one before it overflowed.
void RichTextLabel::LayoutNow()
{
    TextInfo();
    if (RichTextLabel* linked = _linkedLabel.Get(); linked != nullptr && _overflow == TextOverflowMode::Linked)
        linked->LayoutNow();
}

float RichTextLabel::PreferredWidth() const
{
    return TextInfo().preferredWidth;
}

float RichTextLabel::PreferredHeight() const
{
    return TextInfo().preferredHeight;
}

void RichTextLabel::BuildMesh(UiMesh& mesh, const UiMeshContext& context)
{
    _pixelsPerUnit = context.pixelsPerUnit;
    // The label's colour is already in the characters, hence white here.
    detail::AppendTextQuads(TextInfo(), Math::Color::White(), mesh);
}

void RichTextLabel::BuildWorldQuads(UiDrawList& out, float pixelsPerUnit)
{
    _pixelsPerUnit = pixelsPerUnit;
    _worldCall = true;
    const TextLayoutResult& layout = TextInfo();
    _worldCall = false;
    // The layout holds neither tint nor group alpha, so both are multiplied into each glyph's
    // colour here.
    Math::Color tint = Tint();
    tint.a *= UiGroup::CombinedAlpha(Object());
    const Math::Matrix4x4& toWorld = Transform().LocalToWorldMatrix();
    for (const TextGlyphQuad& glyph : layout.quads)
    {
        const Math::Color32 color(glyph.color * tint);
        // Same order as the glyph's corners; changing one without the other would turn or mirror
        // the glyphs.
        const Math::Vector2 uvs[4] = {{glyph.uvMin.x, glyph.uvMin.y},
                                      {glyph.uvMin.x, glyph.uvMax.y},
                                      {glyph.uvMax.x, glyph.uvMax.y},
                                      {glyph.uvMax.x, glyph.uvMin.y}};
        UiVertex corners[4];
        for (int k = 0; k < 4; ++k)
        {
            corners[k].position = toWorld.MultiplyPoint3x4({glyph.corners[k].x, glyph.corners[k].y, 0.0f});
            corners[k].uv = uvs[k];
            corners[k].color = color;
        }
        out.AddQuad(corners, glyph.texture, false, {}, UiDrawSpace::World);
    }
}

const Core::FieldList& RichTextLabel::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<RichTextLabel>()
            .Include<Graphic>()
            .Add("_text", &RichTextLabel::_text, Core::FieldFlags::Authored | Core::FieldFlags::Named)
            .Add("_font", &RichTextLabel::_font, Core::FieldFlags::Authored)
            .Add("_fontMaterial", &RichTextLabel::_fontMaterial, Core::FieldFlags::Authored)
            .Add("_fontSize", &RichTextLabel::_fontSize, Core::FieldFlags::Authored)
            .Add("_fontStyle", &RichTextLabel::_fontStyle, Core::FieldFlags::Authored)
            .Add("_alignment", &RichTextLabel::_alignment, Core::FieldFlags::Authored)
            .Add("_wordWrapping", &RichTextLabel::_wordWrapping, Core::FieldFlags::Authored)
            .Add("_overflow", &RichTextLabel::_overflow, Core::FieldFlags::Authored)
            .Add("_lineSpacing", &RichTextLabel::_lineSpacing, Core::FieldFlags::Authored)
            .Add("_linkedLabel", &RichTextLabel::_linkedLabel, Core::FieldFlags::Authored)
            .Add("_styleSheet", &RichTextLabel::_styleSheet, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
