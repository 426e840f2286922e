/*
 * Holds per-object size overrides as plain values. The setters start no layout themselves;
 * LayoutGroup reads the values when it measures a child, and its change check notices the
 * difference.
 */
#pragma once

#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

// Sizes a layout group reads for this object instead of its own guesses; negative = not set.
class LayoutHints : public UiComponent
{
  public:
    // Drops the child from the group's list entirely, so it takes up neither room nor spacing.
    bool IgnoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool ignore) { _ignoreLayout = ignore; }
    float MinWidth() const { return _minWidth; }
    void SetMinWidth(float v) { _minWidth = v; }
    float MinHeight() const { return _minHeight; }
    void SetMinHeight(float v) { _minHeight = v; }
    float PreferredWidth() const { return _preferredWidth; }
    void SetPreferredWidth(float v) { _preferredWidth = v; }
    float PreferredHeight() const { return _preferredHeight; }
    void SetPreferredHeight(float v) { _preferredHeight = v; }
    float FlexibleWidth() const { return _flexibleWidth; }
    void SetFlexibleWidth(float v) { _flexibleWidth = v; }
    float FlexibleHeight() const { return _flexibleHeight; }
    void SetFlexibleHeight(float v) { _flexibleHeight = v; }

    static const Core::FieldList& Fields();

  private:
    bool _ignoreLayout = false;
    // Zero is a real value here, so the unset default has to be negative.
    float _minWidth = -1.0f;
    float _minHeight = -1.0f;
    float _preferredWidth = -1.0f;
    float _preferredHeight = -1.0f;
    float _flexibleWidth = -1.0f;
    float _flexibleHeight = -1.0f;
};

} // namespace Engine::UI
