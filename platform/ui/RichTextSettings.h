#pragma once

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextStyleSheet.h"

namespace Engine::UI
{

// The rich-text defaults, authored as "RichText Settings" under the resources.
class RichTextSettings : public Assets::Asset
{
  public:
    static constexpr const char* ResourcePath = "RichText Settings";

    // Null = the built-in DejaVu Sans.
    Assets::AssetRef<Font> defaultFont;
    float defaultFontSize = 36.0f;
    // The sheet of labels that name none; null = the built-in sheet.
    Assets::AssetRef<TextStyleSheet> defaultStyleSheet;

    // The settings in use: the ones set, else "RichText Settings" loaded once from the resources and kept; none
    // when neither exists (a build that lost the file, or one whose settings were never set).
    static RichTextSettings* Instance();
    // The settings in use from now on; none forgets them, and the next Instance() loads the file again.
    static void SetInstance(RichTextSettings* settings);
    // The default sheet of the settings in use; none without settings or without a sheet.
    static TextStyleSheet* DefaultStyleSheet();
    // Sets the default sheet of the settings in use; nothing without settings.
    static void SetDefaultStyleSheet(TextStyleSheet* sheet);

    static const Core::FieldList& Fields();
};

} // namespace Engine::UI
