#pragma once

#include "platform/assets/Asset.h"
#include "platform/core/Fields.h"
#include "platform/math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QLX::Runtime
{

// The book colours: a book's ColorIndex picks an entry, wrapping around. A colour whose alpha is 0 counts as not
// set.
class BookColorPalette : public Engine::Assets::Asset
{
  public:
    struct Entry
    {
        std::string name;
        // Colour of the book body.
        Engine::Math::Color baseColor = Engine::Math::Color::Clear();
        // Colour for overlays drawn on the book.
        Engine::Math::Color overlayContrastColor = Engine::Math::Color::Clear();

        const std::string& Name() const { return name; }
        const Engine::Math::Color& BaseColor() const { return baseColor; }
        const Engine::Math::Color& OverlayContrastColor() const { return overlayContrastColor; }
        bool HasBaseColor() const { return baseColor.a > 0.0f; }
        bool HasOverlayContrast() const { return overlayContrastColor.a > 0.0f; }

        static const Engine::Core::FieldList& Fields();
    };

    std::vector<Entry> entries;
    // Name of the entry used when colours are forced to the default.
    std::string defaultName = "Default";

    int32_t Count() const { return static_cast<int32_t>(entries.size()); }
    // The first entry named like defaultName, ignoring case; false with an all-zero entry when there is none.
    bool TryGetDefault(Entry& entry) const;
    // The entry at the wrapped index; an all-zero entry when the palette is empty.
    Entry GetEntry(int32_t index) const;
    bool TryGetEntry(int32_t index, Entry& entry) const;
    // The mathematical remainder in 0..length-1 (-1 gives length - 1); 0 when length is 0 or less.
    static int32_t WrapIndex(int32_t index, int32_t length);

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
