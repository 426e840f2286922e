#pragma once

#include "platform/ui/LayoutGroup.h"

namespace Engine::UI
{

// Children in a row (horizontal) or a column (vertical), top-left first. With ControlChildSize on an axis the group
// sets the children's sizes from their min/preferred/flexible sizes; ForceExpand makes every child flexible.
class LinearLayout : public LayoutGroup
{
  public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing) { _spacing = spacing; }
    bool ControlChildWidth() const { return _controlWidth; }
    void SetControlChildWidth(bool control) { _controlWidth = control; }
    bool ControlChildHeight() const { return _controlHeight; }
    void SetControlChildHeight(bool control) { _controlHeight = control; }
    bool ForceExpandWidth() const { return _expandWidth; }
    void SetForceExpandWidth(bool expand) { _expandWidth = expand; }
    bool ForceExpandHeight() const { return _expandHeight; }
    void SetForceExpandHeight(bool expand) { _expandHeight = expand; }

    void Arrange() override;
    float PreferredSize(int axis) const override;
    float MinSize(int axis) const override;

    static const Core::FieldList& Fields();

  protected:
    explicit LinearLayout(bool vertical) : _vertical(vertical) {}
    std::uint64_t SettingsHash() const override;

  private:
    struct ChildSizes
    {
        float min;
        float preferred;
        float flexible;
    };
    ChildSizes SizesOf(const UiRect& child, int axis) const;
    float Total(int axis, bool preferred) const;
    float TotalFlexible(int axis) const;
    void ArrangeAxis(int axis);

    bool _vertical;
    float _spacing = 0.0f;
    bool _controlWidth = false;
    bool _controlHeight = false;
    bool _expandWidth = true;
    bool _expandHeight = true;
};

} // namespace Engine::UI
