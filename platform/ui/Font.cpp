/*
 * Turns a bold/italic request into a concrete face plus flags for what has to be imitated, and
 * finds and loads the faces behind it. Select is where these meet: a font without a regular face
 * passes the request on to the default family, which is built on first use from the first folder
 * that holds DejaVuSans.ttf. RegisterResources offers those same faces as built-in assets and
 * sends font files through FromFile.
 */
#include "platform/ui/Font.h"

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Engine::UI
{

namespace
{
std::string FindDefaultFontDir()
{
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("QLX_FONTS_DIR"); env != nullptr && *env != '\0')
        candidates.emplace_back(env);
    candidates.emplace_back(std::string(QLX_ASSETS_DIR) + "/Fonts");
    candidates.emplace_back("/usr/share/fonts/truetype/dejavu");
    std::error_code error;
    // Only the regular file decides, so a folder without the bold or oblique files still wins and
    // Select imitates those styles. With the error_code overload a failed check counts as absent
    // instead of throwing.
    for (const std::string& dir : candidates)
        if (std::filesystem::exists(dir + "/DejaVuSans.ttf", error))
            return dir;
    return {};
}

// A missing file gives null without a log entry, since the style faces are optional. A file that
// exists but cannot be parsed is still reported by FontFace.
std::shared_ptr<FontFace> LoadIfPresent(const std::string& dir, const char* file)
{
    std::error_code error;
    const std::string path = dir + "/" + file;
    if (!std::filesystem::exists(path, error))
        return nullptr;
    return FontFace::FromFile(path);
}
} // namespace

Font::Font(std::shared_ptr<FontFace> regular, std::shared_ptr<FontFace> bold, std::shared_ptr<FontFace> italic,
           std::shared_ptr<FontFace> boldItalic)
    : _regular(std::move(regular)), _bold(std::move(bold)), _italic(std::move(italic)),
      _boldItalic(std::move(boldItalic))
{
}

Font& Font::Default()
{
    // Runs once, on the first call, and the result is never deleted, so its faces outlive other
    // statics. A failed search is kept too: fonts installed later are not noticed during the run.
    static Font* font = []
    {
        const std::string dir = FindDefaultFontDir();
        if (dir.empty())
        {
            Core::Log::Error("[Font] DejaVu Sans was not found (set QLX_FONTS_DIR or install fonts-dejavu-core); "
                             "text will not be drawn.");
            return new Font();
        }
        auto* loaded =
            new Font(LoadIfPresent(dir, "DejaVuSans.ttf"), LoadIfPresent(dir, "DejaVuSans-Bold.ttf"),
                     LoadIfPresent(dir, "DejaVuSans-Oblique.ttf"), LoadIfPresent(dir, "DejaVuSans-BoldOblique.ttf"));
        loaded->SetName("DejaVuSans");
        return loaded;
    }();
    return *font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path)
{
    auto face = FontFace::FromFile(path);
    if (!face)
        return nullptr;
    // The face becomes the regular one, so Select imitates bold and italic for this font.
    auto font = std::make_shared<Font>(face);
    font->SetName(face->Name());
    return font;
}

Font::FaceChoice Font::Select(bool bold, bool italic) const
{
    // The identity test ends the recursion: a default font without a regular face would otherwise
    // ask itself forever. Its empty choice carries a null face, which callers must expect.
    if (_regular == nullptr)
        return this == &Default() ? FaceChoice{} : Default().Select(bold, italic);
    // Prefers the real bold face and shears it, then the real italic face and thickens it. With
    // only regular and bold loaded, the answer is the bold face with syntheticItalic set.
    if (bold && italic)
    {
        if (_boldItalic)
            return {_boldItalic.get(), false, false};
        if (_bold)
            return {_bold.get(), false, true};
        if (_italic)
            return {_italic.get(), true, false};
        return {_regular.get(), true, true};
    }
    if (bold)
        return _bold ? FaceChoice{_bold.get(), false, false} : FaceChoice{_regular.get(), true, false};
    if (italic)
        return _italic ? FaceChoice{_italic.get(), false, false} : FaceChoice{_regular.get(), false, true};
    return {_regular.get(), false, false};
}

void Font::RegisterResources()
{
    Assets::Resources::RegisterLoader(typeid(Font), {".ttf", ".otf"},
                                      [](const std::string& file) -> std::shared_ptr<Assets::Asset>
                                      { return Font::FromFile(file); });
    // Copies share the default faces, so a per-test asset reset never takes the glyph data away.
    auto share = []
    {
        auto font = std::make_shared<Font>(Default());
        font->SetName("DejaVuSans");
        return font;
    };
    Assets::Resources::RegisterBuiltIn("Fonts/DejaVuSans", share);
    Assets::Resources::RegisterBuiltIn("Fonts/DejaVuSans-Bold",
                                       []
                                       {
                                           // The bold face takes the regular slot and bold-italic
                                           // the italic slot, so a plain request already draws
                                           // bold. Without a bold file the regular face stands in
                                           // under the same name.
                                           const Font& d = Default();
                                           auto font = std::make_shared<Font>(d._bold ? d._bold : d._regular, nullptr,
                                                                              d._boldItalic, nullptr);
                                           font->SetName("DejaVuSans-Bold");
                                           return font;
                                       });
}

} // namespace Engine::UI
