#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace Engine::UI
{

enum class ImageType
{
    Simple,
    Filled,
};

enum class FillMethod
{
    Horizontal,
    Vertical,
    Radial90,
    Radial180,
    Radial360,
};

// Fill origins per method (the int FillOrigin holds one of these).
enum class FillOriginHorizontal
{
    Left,
    Right,
};
enum class FillOriginVertical
{
    Bottom,
    Top,
};
enum class FillOrigin90
{
    BottomLeft,
    TopLeft,
    TopRight,
    BottomRight,
};
enum class FillOrigin180
{
    Bottom,
    Left,
    Top,
    Right,
};
enum class FillOrigin360
{
    Bottom,
    Right,
    Top,
    Left,
};

// A sprite stretched over the rect (none: a plain quad in the colour), whole or filled to a fraction.
class Image : public Graphic
{
  public:
    Sprite* GetSprite() const { return _sprite.Get(); }
    void SetSprite(Sprite* sprite) { _sprite = sprite; }
    void SetSprite(const Assets::AssetRef<Sprite>& sprite) { _sprite = sprite; }
    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod Method() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    // 0..1 (clamped on set).
    float Fill() const { return _fill; }
    void SetFill(float fill);
    // Keep the sprite's width:height inside the rect.
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

    void BuildMesh(UiMesh& mesh, const UiMeshContext& context) override;
    // The sprite's size in pixels (no sprite: no preference).
    float PreferredWidth() const override;
    float PreferredHeight() const override;

    static const Core::FieldList& Fields();

  private:
    Math::Rect DrawRect() const;
    void BuildRadial(UiMesh& mesh, const Math::Rect& rect, const Math::Rect& uv, const UiTexture* texture) const;

    Assets::AssetRef<Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fill = 1.0f;
    bool _preserveAspect = false;
};

} // namespace Engine::UI
