#pragma once

#include "platform/assets/Asset.h"
#include "platform/ui/FontFace.h"

#include <memory>
#include <string>

namespace Engine::UI
{

enum class FontStyle
{
    Normal,
    Bold,
    Italic,
    BoldItalic,
};

// A font family as labels use it: a regular face and, when present, bold, italic and bold-italic faces. A style
// without its own face is drawn from the regular one made bold (thickened coverage) or italic (sheared quads).
class Font : public Assets::Asset
{
  public:
    Font() = default;
    Font(std::shared_ptr<FontFace> regular, std::shared_ptr<FontFace> bold = nullptr,
         std::shared_ptr<FontFace> italic = nullptr, std::shared_ptr<FontFace> boldItalic = nullptr);

    // DejaVu Sans with its bold and oblique faces, loaded once for the whole run. Looked for in $QLX_FONTS_DIR,
    // then assets/Fonts, then the system's fonts-dejavu folder; without it text draws nothing (one error logged).
    static Font& Default();
    // A family from one TrueType file; null when it cannot be read.
    static std::shared_ptr<Font> FromFile(const std::string& path);

    struct FaceChoice
    {
        const FontFace* face = nullptr;
        bool syntheticBold = false;
        bool syntheticItalic = false;
    };
    // The face for a style; a font without faces answers with the default font's.
    FaceChoice Select(bool bold, bool italic) const;
    bool HasFaces() const { return _regular != nullptr; }
    const FontFace* Regular() const { return _regular.get(); }

    // The ".ttf"/".otf" loader for Resources and the built-in "Fonts/DejaVuSans" and "Fonts/DejaVuSans-Bold".
    static void RegisterResources();

  private:
    std::shared_ptr<FontFace> _regular;
    std::shared_ptr<FontFace> _bold;
    std::shared_ptr<FontFace> _italic;
    std::shared_ptr<FontFace> _boldItalic;
};

} // namespace Engine::UI
