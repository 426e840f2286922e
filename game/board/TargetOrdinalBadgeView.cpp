/*
 * Turns an overlay request and an optional badge style into the text on a badge. Configure lets
 * the style receiver dress the badge first, then settles the numeral style and writes the label.
 * ApplyContrastColor belongs after Configure, since applying a style also sets the text colour of
 * the receiver's label.
 */
#include "game/board/TargetOrdinalBadgeView.h"

#include "game/board/BadgeStyleConfig.h"
#include "game/board/BookFactory.h"
#include "game/board/BookOverlayRequest.h"
#include "game/board/SpineBadgeStyleReceiver.h"

#include "platform/ui/RichTextLabel.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& TargetOrdinalBadgeView::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<TargetOrdinalBadgeView>()
                                                    .Add("styleReceiver", &TargetOrdinalBadgeView::styleReceiver)
                                                    .Add("ordinalLabel", &TargetOrdinalBadgeView::ordinalLabel);
    return list;
}

void TargetOrdinalBadgeView::Configure(const BookOverlayRequest& request, const BadgeStyleConfig* style)
{
    SpineBadgeStyleReceiver* receiver = styleReceiver.Get();
    if (receiver != nullptr && style != nullptr)
    {
        receiver->ApplyStyle(style);
        // A label that is already assigned is kept; otherwise the receiver's label is adopted and
        // remembered.
        if (!ordinalLabel)
        {
            ordinalLabel = receiver->Label();
        }
    }
    auto* label = ordinalLabel.Get();
    if (label == nullptr)
    {
        return;
    }
    const TargetNumeralStyle numerals = ResolveNumeralStyle(style, request.NumeralStyle);
    // Either side can ask for the next ordinal; neither can veto the other.
    const bool showNext = request.ShowNextOrdinal || (style != nullptr && style->ShowNextOrdinal());
    label->SetText(BuildLabel(request.Ordinal, request.OrdinalCount, request.DisplayMode, numerals, style, showNext));
    label->SetFontSize(kFontSize);
    label->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
}

void TargetOrdinalBadgeView::ApplyContrastColor(const Engine::Math::Color& color)
{
    // Repeats the label lookup because Configure adopts the receiver's label only when it is given
    // a style.
    if (!ordinalLabel)
    {
        if (auto* receiver = styleReceiver.Get())
        {
            ordinalLabel = receiver->Label();
        }
    }
    if (auto* label = ordinalLabel.Get())
    {
        label->SetColor(color);
    }
}

TargetNumeralStyle TargetOrdinalBadgeView::ResolveNumeralStyle(const BadgeStyleConfig* style,
                                                               TargetNumeralStyle requested)
{
    // Arabic doubles as "no preference": a request for RomanUpper stands, while one for Arabic
    // yields to the style's choice.
    if (requested != TargetNumeralStyle::Arabic)
    {
        return requested;
    }
    if (style == nullptr)
    {
        return TargetNumeralStyle::Arabic;
    }
    switch (style->Style())
    {
    case BadgeStyleConfig::NumeralStyle::RomanUpper:
        return TargetNumeralStyle::RomanUpper;
    case BadgeStyleConfig::NumeralStyle::RomanLower:
        return TargetNumeralStyle::RomanLower;
    default:
        return TargetNumeralStyle::Arabic;
    }
}

std::string TargetOrdinalBadgeView::BuildLabel(int32_t ordinal, int32_t ordinalCount, TargetDisplayMode displayMode,
                                               TargetNumeralStyle numeralStyle, const BadgeStyleConfig* style,
                                               bool showNext)
{
    // Ordinals start at 1, so zero or less gives an empty text, as does the glyph-only mode.
    if (ordinal <= 0 || displayMode == TargetDisplayMode::GlyphOnly)
    {
        return {};
    }
    const std::string prefix = style != nullptr ? style->Prefix() : "#";
    const std::string number = BookFactory::FormatOrdinalValue(ordinal, numeralStyle);
    // The next ordinal is dropped at the end of a known count: 3 of 3 gives "#3", 2 of 3 gives "#2
    // → 3". A count of zero or less means no known end.
    if (!showNext || (ordinalCount > 0 && ordinalCount < ordinal + 1))
    {
        return prefix + number;
    }
    // An empty separator falls back to the arrow, but an empty prefix from a style is used as it
    // is.
    const std::string separator =
        style != nullptr && !style->SeparatorToNext().empty() ? style->SeparatorToNext() : "\u2192";
    return prefix + number + " " + separator + " " + BookFactory::FormatOrdinalValue(ordinal + 1, numeralStyle);
}

} // namespace QLX::Runtime
