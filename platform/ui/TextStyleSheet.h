#pragma once

#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI
{

// One named style of a style sheet: the markup a <style=Name> tag opens and </style> closes with.
struct TextStyle
{
    std::string name;
    std::string openingDefinition;
    std::string closingDefinition;

    static const Core::FieldList& Fields();
};

// Named rich-text styles; the built-in one loads as "Style Sheets/Default Style Sheet".
class TextStyleSheet : public Assets::Asset
{
  public:
    TextStyleSheet() = default;

    // ASCII case-insensitive; null when absent.
    const TextStyle* Find(std::string_view name) const;
    const std::vector<TextStyle>& Styles() const { return styles; }
    void Add(TextStyle style) { styles.push_back(std::move(style)); }

    // The sheet labels use when none is set: "Style Sheets/Default Style Sheet" when it loads, else the built-in.
    static const TextStyleSheet& Default();

    static const Core::FieldList& Fields();

    std::vector<TextStyle> styles;
};

} // namespace Engine::UI
