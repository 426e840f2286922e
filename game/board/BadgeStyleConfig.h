#pragma once

#include "game/board/SharedMaterial.h"

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/ui/Font.h"

#include <string>

namespace Engine::Render
{
class DecalProjector;
}

namespace QLX::Runtime
{

// The look of a book's ordinal badge: its decal projector, label font and colours, numerals and texts.
class BadgeStyleConfig : public Engine::Assets::Asset
{
  public:
    enum class NumeralStyle
    {
        Arabic = 0,
        RomanUpper = 1,
        RomanLower = 2,
    };

    bool OverrideProjectorSize() const { return overrideProjectorSize; }
    const Engine::Math::Vector2& ProjectorSize() const { return projectorSize; }
    float ProjectorDepth() const { return projectorDepth; }
    const Engine::Math::Color& ProjectorTint() const { return projectorTint; }
    const std::shared_ptr<Engine::Render::Material>& ProjectorMaterial() const { return projectorMaterial.value; }
    Engine::UI::Font* FontAsset() const { return fontAsset.Get(); }
    const std::shared_ptr<Engine::Render::Material>& FontMaterial() const { return fontMaterial.value; }
    const Engine::Math::Color& TextColor() const { return textColor; }
    // The numeral style used when a request asks for Arabic numerals.
    NumeralStyle Style() const { return numeralStyle; }
    bool ShowNextOrdinal() const { return showNextOrdinal; }
    const std::string& Prefix() const { return prefix; }
    const std::string& SeparatorToNext() const { return separatorToNext; }
    bool ApplyTransformOffsets() const { return applyTransformOffsets; }
    const Engine::Math::Vector3& LocalPositionOffset() const { return localPositionOffset; }
    const Engine::Math::Vector3& LocalEulerOffset() const { return localEulerOffset; }
    const Engine::Math::Vector3& LocalScaleMultiplier() const { return localScaleMultiplier; }

    // Resizes the projector when asked; then either replaces its material, or tints the material it uses (not a
    // copy) through "_BaseColor" when that material declares it. Nothing without a projector.
    void ApplyToProjector(Engine::Render::DecalProjector* projector) const;

    void SetProjectorMaterial(std::shared_ptr<Engine::Render::Material> material);
    void SetFontMaterial(std::shared_ptr<Engine::Render::Material> material);

    static const Engine::Core::FieldList& Fields();

  private:
    bool overrideProjectorSize = true;
    Engine::Math::Vector2 projectorSize{0.18f, 0.32f};
    float projectorDepth = 0.005f;
    Engine::Math::Color projectorTint{1.0f, 1.0f, 1.0f, 1.0f};
    SharedMaterial projectorMaterial;
    Engine::Assets::AssetRef<Engine::UI::Font> fontAsset;
    SharedMaterial fontMaterial;
    Engine::Math::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    NumeralStyle numeralStyle = NumeralStyle::Arabic;
    bool showNextOrdinal = false;
    std::string prefix = "#";
    std::string separatorToNext = "\u2192";
    bool applyTransformOffsets = false;
    Engine::Math::Vector3 localPositionOffset;
    Engine::Math::Vector3 localEulerOffset;
    Engine::Math::Vector3 localScaleMultiplier{1.0f, 1.0f, 1.0f};
};

} // namespace QLX::Runtime
