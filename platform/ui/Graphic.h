#pragma once

#include "platform/math/Color.h"
#include "platform/ui/UiComponent.h"
#include "platform/ui/UiMesh.h"

namespace Engine::UI
{

// Something the UI draws and raycasts hit: a rectangle in its colour unless a subclass draws more. Only enabled
// graphics on active objects draw or take raycasts, so two graphics may share an object with one disabled.
class Graphic : public UiComponent
{
  public:
    Math::Color Color() const { return _color; }
    void SetColor(const Math::Color& color) { _color = color; }
    // The raycast target flag.
    bool TakesRaycasts() const { return _takesRaycasts; }
    void SetTakesRaycasts(bool takes) { _takesRaycasts = takes; }
    // Multiplies the colour when drawn: the colour-tint transition of a selectable sets it.
    Math::Color Tint() const { return _tint; }
    void SetTint(const Math::Color& tint) { _tint = tint; }

    // Local-space geometry in the graphic's own colour (the draw pass applies tint and group alpha).
    virtual void BuildMesh(UiMesh& mesh, const UiMeshContext& context);
    // After the rectangle test: subclasses may refuse points (none do by default).
    virtual bool AcceptsRaycastAt(const Math::Vector2& localPoint) const { return true; }

    // For layout groups: negative = no preference.
    virtual float PreferredWidth() const { return -1.0f; }
    virtual float PreferredHeight() const { return -1.0f; }

    static const Core::FieldList& Fields();

  private:
    Math::Color _color = Math::Color::White();
    bool _takesRaycasts = true;
    Math::Color _tint = Math::Color::White();
};

} // namespace Engine::UI
