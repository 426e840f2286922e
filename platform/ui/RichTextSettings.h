#pragma once

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextStyleSheet.h"

namespace Engine::UI
{

// The rich-text defaults: loadable as "RichText Settings" (built in when no file overrides it).
class RichTextSettings : public Assets::Asset
{
  public:
    // Null = the built-in DejaVu Sans.
    Assets::AssetRef<Font> defaultFont;
    float defaultFontSize = 36.0f;
    // Null = "Style Sheets/Default Style Sheet".
    Assets::AssetRef<TextStyleSheet> defaultStyleSheet;

    static const Core::FieldList& Fields();
};

} // namespace Engine::UI
