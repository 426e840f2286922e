#pragma once

#include <cstdint>
#include <memory>

namespace Engine::Render
{
class Texture;
}

namespace QLX::Runtime
{

// The board's generated art: spine cloth, symbols, numerals, letters, mosaic strips, badge, chain, highlight, tag
// swatch and particle dots. Each texture is drawn once on first use and shared for the rest of the run. Symbols
// are white ink on a clear ground so the overlay colour tints them; same-sized textures share one texture array,
// so every book's decals draw in a handful of batches.
class BoardArt
{
  public:
    static constexpr int32_t kSymbolCount = 50;
    static constexpr int32_t kVolumeCount = 10;
    static constexpr int32_t kLetterCount = 50;
    static constexpr int32_t kMosaicPictures = 16;
    // A mosaic picture is cut into this many strips, one per column of the widest shelf.
    static constexpr int32_t kMosaicColumns = 12;

    // White cloth with a darker band near the top and the bottom; the palette colour tints it.
    static std::shared_ptr<Engine::Render::Texture> Spine();
    static std::shared_ptr<Engine::Render::Texture> LanguageSymbol(int32_t index);
    static std::shared_ptr<Engine::Render::Texture> GenrePictogram(int32_t index);
    // 1..10, drawn as Roman numerals.
    static std::shared_ptr<Engine::Render::Texture> VolumeNumeral(int32_t value);
    // 0..49: A..Z, then AA..AX.
    static std::shared_ptr<Engine::Render::Texture> Letter(int32_t index);
    static std::shared_ptr<Engine::Render::Texture> MosaicStrip(int32_t picture, int32_t column);
    static std::shared_ptr<Engine::Render::Texture> Badge();
    static std::shared_ptr<Engine::Render::Texture> Chain();
    static std::shared_ptr<Engine::Render::Texture> Highlight();
    static std::shared_ptr<Engine::Render::Texture> TagSwatch();
    static std::shared_ptr<Engine::Render::Texture> SoftDot();
    // Wall and floor grain, tinted by their materials.
    static std::shared_ptr<Engine::Render::Texture> Wallpaper();
    static std::shared_ptr<Engine::Render::Texture> Planks();
};

} // namespace QLX::Runtime
