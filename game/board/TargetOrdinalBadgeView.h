/*
 * Declares the badge component, whose two static helpers work from their arguments alone and so
 * can be used without a badge object.
 */
#pragma once

#include "game/board/BookMeta.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"

#include <cstdint>
#include <string>

namespace Engine::UI
{
class RichTextLabel;
}

namespace QLX::Runtime
{

class BadgeStyleConfig;
class SpineBadgeStyleReceiver;
struct BookOverlayRequest;

// Writes a book's target ordinal into a styled badge label ("#2 → 3").
class TargetOrdinalBadgeView final : public Engine::World::Component
{
  public:
    Engine::World::Ref<SpineBadgeStyleReceiver> styleReceiver;
    // May start empty; it is then filled from the style receiver's label on first need.
    Engine::World::Ref<Engine::UI::RichTextLabel> ordinalLabel;

    void Configure(const BookOverlayRequest& request, const BadgeStyleConfig* style);
    void ApplyContrastColor(const Engine::Math::Color& color);

    static TargetNumeralStyle ResolveNumeralStyle(const BadgeStyleConfig* style, TargetNumeralStyle requested);
    // Returns an empty string when there is no number to show.
    static std::string BuildLabel(int32_t ordinal, int32_t ordinalCount, TargetDisplayMode displayMode,
                                  TargetNumeralStyle numeralStyle, const BadgeStyleConfig* style, bool showNext);
    // Written on each Configure that finds a label, so a size set on the label itself does not
    // last.
    static constexpr float kFontSize = 46.0f;

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
