/*
 * Draws UI in a real SDL and OpenGL window and checks the pixels that come out, and that mouse
 * events in SDL's queue reach a button. A drawing test builds a camera, canvas and widgets, steps
 * frames, requests a screenshot, steps once more so that it is taken, and loads the image to
 * compare colours. Canvas pixels (1080 x 1920) and screen pixels (half that) both count from the
 * bottom-left, while SDL's mouse rows count from the top. Without a display or a suitable window
 * the tests are skipped.
 */
#include "tests/platform/render/WindowTestSupport.h"
#include "tests/platform/render/XvfbDisplay.h"

#include "platform/app/TestHost.h"
#include "platform/app/WindowHost.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "platform/render/RenderWindow.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTexture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace Engine;
using Math::Color;
using Math::Color32;
using Math::Vector2;

namespace
{

// Width and height are both half the reference, so the scale is 0.5 however the scaler weighs one
// against the other. A new size needs a new kScale, because ToScreen depends on it.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
// The reference canvas is 1080 x 1920: half scale on this window.
constexpr float kScale = 0.5f;
// The camera's clear colour (0.1, 0.2, 0.6) in bytes: 25.5, 51 and 153. Change the two together,
// or every background check fails.
const Color32 kClear{26, 51, 153, 255};

// A real SDL window under a private X server, driven frame by frame as the runner does (events, frame, present).
class UiWindowTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The display must be up before the window can open on it. GTEST_SKIP returns from SetUp
        // and the test body does not run, but TearDown still does, with `host` and `window`
        // possibly null.
        display = std::make_unique<XvfbDisplay>();
        if (!display->Ready())
            GTEST_SKIP() << "No X server for the windowed test: " << display->Error();
        host = std::make_unique<App::TestHost>(App::TestHost::Options{kWidth, kHeight});
        App::WindowHost::Options options;
        options.width = kWidth;
        options.height = kHeight;
        // With vsync and pacing both off, frames are not held back to the rate of a display.
        options.vsync = false;
        options.pace = false;
        std::string error;
        {
            // The braces end the macro's scope right after the window is made, so the rest of the
            // set-up stays outside it.
            QLX_LEAKS_IGNORED_HERE;
            window = App::WindowHost::Create(options, error);
        }
        if (window == nullptr)
            GTEST_SKIP() << "No OpenGL 3.3 window under Xvfb: " << error;
        KeepGraphicsDriverLoaded();
        World::Scenes::Register("UiWindowScene", [](World::Scene&) {});
        // The scene itself builds nothing. Loading is asynchronous, so a frame is stepped before
        // the test body starts to create objects.
        World::Scenes::LoadAsync("UiWindowScene");
        Frame();
    }

    void TearDown() override
    {
        {
            QLX_LEAKS_IGNORED_HERE;
            // Things go in the reverse order of their creation, so the window closes while the X
            // server it is connected to still runs. Resetting a null pointer does nothing, which
            // covers a skipped set-up.
            window.reset();
        }
        host.reset();
        display.reset();
    }

    // One frame as the windowed runner steps it.
    void Frame()
    {
        // Events come first, so that the step sees the input queued since the last frame. Present
        // comes last and shows what the step produced.
        window->PumpEvents();
        host->Step();
        window->Present();
    }

    // A mouse button event at screen pixels (from the bottom-left) put into SDL's own queue, as the X server would.
    void PushMouseButton(Vector2 screen, bool down)
    {
        SDL_Event event;
        // SDL_Event is a union with more fields than are set below; zeroing it keeps stray bytes
        // out of the rest.
        std::memset(&event, 0, sizeof(event));
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window->Window().WindowId();
        event.button.which = 0;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = static_cast<int>(screen.x);
        // SDL counts rows from the top, so the row is flipped: screen y 480 becomes 960 - 1 - 480
        // = 479.
        event.button.y = kHeight - 1 - static_cast<int>(screen.y);
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a
        // negative number on error. A failed ASSERT leaves this helper only; the calling test
        // carries on.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // `centre` counts from the bottom-left corner of the direct parent, not of the canvas: the
    // toggle's check mark at (70, 70) sits in the middle of its 140 x 140 parent.
    static UI::UiRect& Place(World::SceneObject& object, Vector2 centre, Vector2 size)
    {
        auto& rect = UI::UiRect::Ensure(object);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetSizeOffset(size);
        rect.SetAnchorOffset(centre);
        return rect;
    }

    static UI::Image& ImageAt(World::SceneObject& parent, const std::string& name, Vector2 centre, Vector2 size,
                              Color color)
    {
        auto& object = World::SceneObject::Create(name, parent);
        auto* image = object.AddComponent<UI::Image>();
        image->SetColor(color);
        Place(object, centre, size);
        return *image;
    }

    static UI::TextLabel& LabelIn(World::SceneObject& parent, const std::string& text, float size, Color color)
    {
        auto& object = World::SceneObject::Create("Label", parent);
        auto* label = object.AddComponent<UI::TextLabel>();
        // The label covers its whole parent, so the centred alignment puts the text in the middle
        // of the button or field it belongs to.
        UI::UiRect::Ensure(object).StretchToFill();
        label->SetText(text);
        label->SetFontSize(size);
        label->SetAlignment(UI::TextAlignment::MiddleCenter);
        label->SetColor(color);
        return *label;
    }

    // Canvas pixels as screen pixels.
    static Vector2 ToScreen(Vector2 canvas) { return {canvas.x * kScale, canvas.y * kScale}; }

    // Fractions are cut off: canvas (457, 1500) reads pixel (228, 750). Rows need no flip, since
    // the loaded screenshot counts them from the bottom as the canvas does.
    static Color32 At(const Render::Texture& shot, Vector2 canvas)
    {
        const Vector2 s = ToScreen(canvas);
        return shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // Alpha is not compared. The default tolerance absorbs rounding, such as 0.1 * 255 = 25.5.
    static void ExpectColor(Color32 actual, Color32 expected, const char* what, int tolerance = 4)
    {
        EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
    }

    // Pixels of a canvas rectangle that are not the clear colour (text ink on the background).
    static int InkIn(const Render::Texture& shot, Vector2 centre, Vector2 size)
    {
        // The differences of the three channels are added up, computed as int so that a darker
        // pixel does not wrap around. White differs by 229 + 204 + 102 = 535, while a glyph's
        // faint edge pixel stays under the limit and is not counted.
        return CountIn(shot, centre, size,
                       [](Color32 c)
                       { return std::abs(c.r - kClear.r) + std::abs(c.g - kClear.g) + std::abs(c.b - kClear.b) > 60; });
    }

    template <class Predicate>
    static int CountIn(const Render::Texture& shot, Vector2 centre, Vector2 size, Predicate predicate)
    {
        // The count is in screen pixels, a quarter of the canvas area: a region of 400 x 160
        // covers 200 x 80 and can give at most 16000. The upper bounds are excluded, so regions
        // that touch share no pixel.
        const Vector2 lo = ToScreen({centre.x - size.x / 2, centre.y - size.y / 2});
        const Vector2 hi = ToScreen({centre.x + size.x / 2, centre.y + size.y / 2});
        int ink = 0;
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
            {
                if (predicate(shot.GetPixel(x, y)))
                    ++ink;
            }
        return ink;
    }

    // The order matters: members are destroyed from last to first, so the window goes before the
    // host and the display, just as in TearDown.
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<App::TestHost> host;
    std::unique_ptr<App::WindowHost> window;
};

// The scaler is left at its defaults, and kScale relies on them: the positions in these tests hold
// for a reference of 1080 x 1920.
World::SceneObject& MakeOverlayCanvas()
{
    auto& object = World::SceneObject::Create("Canvas");
    object.AddComponent<UI::Canvas>();
    object.AddComponent<UI::CanvasScaler>();
    object.AddComponent<UI::UiRaycaster>();
    return object;
}

// The camera provides the known background: where no widget draws, a pixel should read as kClear.
void MakeCamera()
{
    auto& object = World::SceneObject::Create("Main Camera");
    object.SetTag("MainCamera");
    object.Transform().SetPosition({0, 0, -10});
    object.AddComponent<Render::Camera>()->SetClearColor(Color(0.1f, 0.2f, 0.6f, 1));
}

// Only the click test calls this; the drawing tests take no pointer input.
void MakeEventSystem()
{
    auto& object = World::SceneObject::Create("EventSystem");
    object.AddComponent<UI::UiEventSystem>();
    object.AddComponent<UI::StandalonePointerModule>();
}

} // namespace

TEST_F(UiWindowTest, EveryWidgetDrawsIntoTheWindow)
{
    // The positions below hold for this window size alone, so the test stops here if the screen
    // differs.
    ASSERT_EQ(World::Screen::Width(), kWidth);
    ASSERT_EQ(World::Screen::Height(), kHeight);
    MakeCamera();
    auto& canvas = MakeOverlayCanvas();
    // Text needs a font with faces. Without one the ink counts at the end are left out, while the
    // checks of solid colours still run.
    const bool hasFont = UI::Font::Default().HasFaces();

    ImageAt(canvas, "Red", {270, 1700}, {300, 200}, Color(1, 0, 0, 1));

    auto& plain = World::SceneObject::Create("Plain Text", canvas);
    Place(plain, {810, 1700}, {400, 160});
    auto* plainLabel = plain.AddComponent<UI::TextLabel>();
    plainLabel->SetText("Hello");
    plainLabel->SetFontSize(72);
    plainLabel->SetAlignment(UI::TextAlignment::MiddleCenter);
    plainLabel->SetColor(Color::White());

    auto& rich = World::SceneObject::Create("Rich Text", canvas);
    Place(rich, {540, 1450}, {900, 160});
    auto* richLabel = rich.AddComponent<UI::RichTextLabel>();
    richLabel->SetText("<b>Bold</b> and <color=#FFFF00>yellow</color>");
    richLabel->SetFontSize(64);
    richLabel->SetAlignment(UI::TextAlignment::MiddleCenter);
    richLabel->SetColor(Color::White());

    auto& buttonImage = ImageAt(canvas, "Button", {270, 1150}, {320, 140}, Color(0, 0.8f, 0, 1));
    buttonImage.Object().AddComponent<UI::Button>();
    LabelIn(buttonImage.Object(), "Tap", 56, Color::Black());

    auto& toggleImage = ImageAt(canvas, "Toggle", {810, 1150}, {140, 140}, Color::White());
    auto* toggle = toggleImage.Object().AddComponent<UI::Toggle>();
    // The mark covers 80 x 80 in the middle of the toggle, canvas y 1110 to 1190, which leaves a
    // white border of 30 around it to sample.
    auto& check = ImageAt(toggleImage.Object(), "Check", {70, 70}, {80, 80}, Color(0, 0, 0, 1));
    toggle->SetCheckGraphic(&check);
    toggle->SetIsOn(true);

    auto& sliderImage = ImageAt(canvas, "Slider", {540, 950}, {800, 40}, Color(0.3f, 0.3f, 0.3f, 1));
    auto* slider = sliderImage.Object().AddComponent<UI::Slider>();
    auto& fill = ImageAt(sliderImage.Object(), "Fill", {0, 0}, {0, 0}, Color(1, 0.5f, 0, 1));
    auto& fillRect = UI::UiRect::Ensure(fill.Object());
    fillRect.StretchToFill();
    slider->SetFillRect(&fillRect);
    // The track spans x 140 to 940, so at 0.5 the fill should end at x 540. The samples at 340 and
    // 740 lie in the middle of each half.
    slider->SetValue(0.5f);

    auto& dropdownImage = ImageAt(canvas, "Dropdown", {540, 750}, {500, 90}, Color::White());
    auto* dropdown = dropdownImage.Object().AddComponent<UI::Dropdown>();
    dropdown->SetCaptionText(&LabelIn(dropdownImage.Object(), "", 48, Color::Black()));
    dropdown->AddOptions(std::vector<std::string>{"First", "Second"});

    auto& inputImage = ImageAt(canvas, "Input", {540, 560}, {600, 90}, Color(0.9f, 0.9f, 0.9f, 1));
    auto* input = inputImage.Object().AddComponent<UI::TextInput>();
    input->SetTextComponent(&LabelIn(inputImage.Object(), "", 48, Color::Black()));
    input->SetText("typed");

    // A 600 x 300 view whose content is taller: the part below the viewport is clipped away.
    auto& viewImage = ImageAt(canvas, "Scroll", {540, 260}, {600, 300}, Color(0.2f, 0.2f, 0.2f, 1));
    auto* view = viewImage.Object().AddComponent<UI::ScrollView>();
    auto& viewport = World::SceneObject::Create("Viewport", viewImage.Object());
    viewport.AddComponent<UI::Image>();
    // The viewport's image gives the mask its shape but is not drawn itself, so the dark grey of
    // the view behind it stays visible beside the item.
    viewport.AddComponent<UI::Mask>()->SetShowMaskImage(false);
    UI::UiRect::Ensure(viewport).StretchToFill();
    auto& content = World::SceneObject::Create("Content", viewport);
    auto& contentRect = UI::UiRect::Ensure(content);
    // Anchored along the viewport's top edge with the pivot at the top, the content takes the
    // viewport's width and hangs down 600, twice the height of the view.
    contentRect.SetAnchors({0, 1}, {1, 1});
    contentRect.SetPivot({0.5f, 1});
    contentRect.SetSizeOffset({0, 600});
    contentRect.SetAnchorOffset({0, 0});
    view->SetViewport(&UI::UiRect::Ensure(viewport));
    view->SetContent(&contentRect);
    // Content-local: the view spans x 0..600; the content hangs from the top of the viewport (y 0 down to -600).
    auto& item = ImageAt(content, "Item", {300, -300}, {400, 560}, Color(0, 1, 1, 1));
    // Place anchored the item to the bottom-left. Moving the anchors to the top-left keeps the
    // offset, so (300, -300) now counts from the content's top: the item reaches from 20 to 580
    // below it.
    UI::UiRect::Ensure(item.Object()).SetAnchors({0, 1}, {0, 1});

    // The first frame lays out and draws the widgets. Screenshot only files a request, which the
    // next frame carries out; the pending count of 0 confirms that before the file is loaded.
    Frame();
    const std::string path = (std::filesystem::path(host->DataFolder()) / "widgets.png").string();
    ASSERT_TRUE(Render::Screenshot(path));
    Frame();
    EXPECT_EQ(Render::PendingScreenshots(), 0);
    std::string error;
    auto shot = Render::Texture::Load(path, true, &error);
    ASSERT_NE(shot, nullptr) << error;
    ASSERT_EQ(shot->Width(), kWidth);
    ASSERT_EQ(shot->Height(), kHeight);

    ExpectColor(shot->GetPixel(3, 3), kClear, "clear colour in a corner");
    ExpectColor(shot->GetPixel(kWidth - 3, kHeight - 3), kClear, "clear colour in the other corner");
    ExpectColor(At(*shot, {270, 1700}), {255, 0, 0, 255}, "solid red image centre");
    // Sampled 30 canvas pixels below the button's centre, to miss the text. The expected green is
    // 0.8 * 255 = 204.
    ExpectColor(At(*shot, {270, 1120}), {0, 204, 0, 255}, "button below its label", 8);
    ExpectColor(At(*shot, {810, 1150}), {0, 0, 0, 255}, "toggle check mark");
    ExpectColor(At(*shot, {810, 1090}), {255, 255, 255, 255}, "toggle background around the check");
    ExpectColor(At(*shot, {340, 950}), {255, 128, 0, 255}, "slider fill, left half", 6);
    ExpectColor(At(*shot, {740, 950}), {77, 77, 77, 255}, "slider track, right half", 6);
    // The view covers y 110 to 410. The item spans x 340 to 740 and, without clipping, y -170 to
    // 390. So (540, 360) shows the item, (280, 260) lies to its left, and (540, 90) would show it
    // if the mask did not cut it off.
    ExpectColor(At(*shot, {540, 360}), {0, 255, 255, 255}, "scroll item inside the viewport");
    ExpectColor(At(*shot, {280, 260}), {51, 51, 51, 255}, "scroll view background beside the item");
    ExpectColor(At(*shot, {540, 90}), kClear, "the item's part outside the view is clipped");
    if (hasFont)
    {
        EXPECT_GT(InkIn(*shot, {810, 1700}, {400, 160}), 200) << "plain text ink";
        EXPECT_GT(InkIn(*shot, {540, 1450}, {900, 160}), 400) << "rich text ink";
        // The region holds 400 * 160 / 4 = 16000 screen pixels, and the ink must stay under half
        // of them.
        EXPECT_LT(InkIn(*shot, {810, 1700}, {400, 160}), 400 * 160 / 4 / 2) << "text, not a filled box";
        const auto yellow = [](Color32 c) { return c.r > 200 && c.g > 200 && c.b < 80; };
        // The line is centred on x 540, so the coloured run falls in the right-hand region, x 610
        // to 990, and the bold run in the left-hand one, x 180 to 480. The gap between them leaves
        // room for the middle word.
        EXPECT_GT(CountIn(*shot, {800, 1450}, {380, 160}, yellow), 100) << "the coloured run of the rich text";
        EXPECT_EQ(CountIn(*shot, {330, 1450}, {300, 160}, yellow), 0) << "the bold run keeps the label colour";
        // All three channels must be below 60, so neither the light fields and the green button
        // nor the clear colour, with its blue of 153, count as dark.
        const auto dark = [](Color32 c) { return c.r < 60 && c.g < 60 && c.b < 60; };
        EXPECT_GT(CountIn(*shot, {540, 750}, {500, 90}, dark), 50) << "the dropdown caption shows the option";
        EXPECT_GT(CountIn(*shot, {540, 560}, {600, 90}, dark), 50) << "the input field shows its text";
        EXPECT_GT(CountIn(*shot, {270, 1150}, {320, 140}, dark), 50) << "the button label";
    }
}

// A picture painted in code, 64 x 64: its left half the colour given, its right half white.
std::shared_ptr<UI::UiTexture> PaintedPicture(Color32 colour, int& paints)
{
    auto texture = std::make_shared<UI::UiTexture>();
    // The painter is kept and called when pixels are needed, not here. It copies the colour but
    // refers to the caller's counter, which must therefore outlive every call.
    texture->SetPainter(64, 64, UI::UiTextureFormat::Rgba8,
                        [colour, &paints]
                        {
                            ++paints;
                            std::vector<std::uint8_t> px;
                            for (int y = 0; y < 64; ++y)
                                for (int x = 0; x < 64; ++x)
                                {
                                    const Color32 c = x < 32 ? colour : Color32{255, 255, 255, 255};
                                    // Four bytes per pixel in the order r, g, b, a, to match
                                    // Rgba8: 64 * 64 * 4 = 16384 bytes in all.
                                    px.insert(px.end(), {c.r, c.g, c.b, c.a});
                                }
                            return px;
                        });
    return texture;
}

TEST_F(UiWindowTest, APaintedPictureStaysOnScreenAfterItsCopyIsLetGoAndWhenItIsUploadedAgain)
{
    MakeCamera();
    auto& canvas = MakeOverlayCanvas();
    int firstPaints = 0;
    auto first = PaintedPicture({255, 0, 0, 255}, firstPaints);
    // The sprite is made from a bare pointer. `first` stays in scope to the end of the test, where
    // its pixels are asked about again.
    auto firstSprite = UI::Sprite::Create(first.get(), Math::Rect(0, 0, 64, 64));
    ImageAt(canvas, "First", {270, 1400}, {400, 400}, Color::White()).SetSprite(firstSprite);
    // Several frames run, not one, so that the count of 1 also shows that drawing the same picture
    // again does not repaint it.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(firstPaints, 1) << "painted once for its upload";
    EXPECT_FALSE(first->HoldsPixels()) << "the CPU copy goes once the picture is on the GPU";

    // More pictures of the same size: the renderer may rebuild where it keeps them and upload the first again.
    std::vector<std::shared_ptr<UI::UiTexture>> more;
    std::vector<Assets::AssetRef<UI::Sprite>> sprites;
    int morePaints = 0;
    for (int i = 0; i < 6; ++i)
    {
        // The vectors keep the textures and sprites for the whole test, as the screenshot and the
        // last loop still depend on them.
        more.push_back(PaintedPicture({0, 0, 255, 255}, morePaints));
        sprites.push_back(UI::Sprite::Create(more.back().get(), Math::Rect(0, 0, 64, 64)));
        ImageAt(canvas, "More" + std::to_string(i), {150.0f + 150.0f * static_cast<float>(i), 600}, {120, 120},
                Color::White())
            .SetSprite(sprites.back());
    }
    Frame();
    const std::string path = (std::filesystem::path(host->DataFolder()) / "painted.png").string();
    ASSERT_TRUE(Render::Screenshot(path));
    Frame();
    std::string error;
    auto shot = Render::Texture::Load(path, true, &error);
    ASSERT_NE(shot, nullptr) << error;
    // The picture spans x 70 to 470, so its halves are centred on 170 and 370. Reading it after
    // the others have been uploaded shows that it survived them.
    ExpectColor(At(*shot, {170, 1400}), {255, 0, 0, 255}, "the first picture's painted left half");
    ExpectColor(At(*shot, {370, 1400}), {255, 255, 255, 255}, "the first picture's right half");
    // The first small picture is centred on x 150 and is 120 wide, so its blue half is centred on
    // 120. The last one is centred on 150 + 150 * 5 = 900, so its white half is centred on 930.
    ExpectColor(At(*shot, {120, 600}), {0, 0, 255, 255}, "a later picture");
    ExpectColor(At(*shot, {930, 600}), {255, 255, 255, 255}, "the last later picture's right half");
    EXPECT_EQ(morePaints, 6);
    // The paint count of the first picture is not compared again, since another upload would need
    // another paint. What must hold is that no CPU copy stays behind afterwards.
    EXPECT_FALSE(first->HoldsPixels());
    for (const auto& texture : more)
        EXPECT_FALSE(texture->HoldsPixels());
}

TEST_F(UiWindowTest, PicturesOfManySizesDrawInOneCallWithTheirOwnEdges)
{
    MakeCamera();
    auto& canvas = MakeOverlayCanvas();
    // Pictures share pages of a texture atlas: enlarged, their outermost screen pixels must still show their own
    // edge texels, not a neighbour's in the page.
    const Color32 red{255, 0, 0, 255};
    const Color32 blue{0, 0, 255, 255};
    const Color32 white{255, 255, 255, 255};
    const Color32 green{0, 200, 0, 255};
    const Color32 yellow{255, 255, 0, 255};
    std::vector<Color32> halves(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            halves[static_cast<std::size_t>(y * 8 + x)] = x < 4 ? red : blue;
    // The white frame is one texel wide and the same on all four sides, so the result does not
    // depend on which row comes first.
    std::vector<Color32> framed(6 * 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            framed[static_cast<std::size_t>(y * 6 + x)] = x == 0 || y == 0 || x == 5 || y == 5 ? white : green;
    std::vector<std::shared_ptr<Render::Texture>> textures = {
        Render::Texture::FromPixels(8, 4, halves), Render::Texture::FromPixels(6, 6, framed),
        Render::Texture::FromPixels(10, 2, std::vector<Color32>(20, yellow))};
    // Clamping repeats the edge texel past the border, so filtering there cannot bring in the
    // colour of the opposite side.
    for (auto& texture : textures)
        texture->SetWrapMode(Render::TextureWrapMode::Clamp);
    // Create takes a pointer to non-const, hence the cast; the textures were not created const, so
    // it is valid. The sprite covers the whole texture, and a white image leaves its colours as
    // they are.
    auto picture = [&](const char* name, const Render::Texture& texture, Vector2 centre, Vector2 size)
    {
        auto& image = ImageAt(canvas, name, centre, size, Color::White());
        image.SetSprite(UI::Sprite::Create(
            const_cast<Render::Texture*>(&texture),
            Math::Rect(0, 0, static_cast<float>(texture.Width()), static_cast<float>(texture.Height()))));
    };
    // 40 canvas pixels (20 screen pixels) per texel.
    picture("Halves", *textures[0], {300, 1500}, {320, 160});
    // The caption is created between two pictures, so its glyphs lie among them in the hierarchy.
    // A single draw is then possible only if text and pictures share it. The caption's own image
    // is fully transparent.
    if (UI::Font::Default().HasFaces())
        LabelIn(ImageAt(canvas, "Caption", {540, 1300}, {600, 100}, Color(0, 0, 0, 0)).Object(), "100", 56,
                Color::White());
    picture("Framed", *textures[1], {700, 1500}, {240, 240});
    picture("Bar", *textures[2], {540, 1000}, {400, 80});

    Frame();
    const std::string path = (std::filesystem::path(host->DataFolder()) / "pictures.png").string();
    ASSERT_TRUE(Render::Screenshot(path));
    Frame();
    // The statistics describe the last frame only, so they are read straight after it.
    EXPECT_EQ(Render::LastFrameStats().uiBatches, 1) << "pictures of three sizes and text in one draw";
    std::string error;
    auto shot = Render::Texture::Load(path, true, &error);
    ASSERT_NE(shot, nullptr) << error;

    // Canvas points 2 canvas pixels (1 screen pixel) inside each picture's edges.
    ExpectColor(At(*shot, {142, 1500}), red, "left edge of the halves", 8);
    ExpectColor(At(*shot, {300 - 80, 1500}), red, "red half");
    ExpectColor(At(*shot, {300 + 80, 1500}), blue, "blue half");
    // The picture covers x 140 to 460, screen columns 70 to 230, and x 457 reads column 228. That
    // pixel's centre is 1.5 pixels from the edge, or 0.075 of a 20-pixel texel, where a bilinear
    // filter also reaches beyond the picture.
    ExpectColor(At(*shot, {457, 1500}), blue, "right edge of the halves", 8);
    ExpectColor(At(*shot, {300 - 80, 1422}), red, "bottom edge of the red half", 8);
    ExpectColor(At(*shot, {300 + 80, 1577}), blue, "top edge of the blue half", 8);
    ExpectColor(At(*shot, {700, 1500}), green, "inside the frame");
    // The frame picture spans x 580 to 820 and y 1380 to 1620, with a border 40 canvas pixels
    // wide, so all four samples fall within its white texels.
    ExpectColor(At(*shot, {582, 1500}), white, "left edge of the frame", 8);
    ExpectColor(At(*shot, {817, 1500}), white, "right edge of the frame", 8);
    ExpectColor(At(*shot, {700, 1382}), white, "bottom edge of the frame", 8);
    ExpectColor(At(*shot, {700, 1617}), white, "top edge of the frame", 8);
    ExpectColor(At(*shot, {342, 1000}), yellow, "left end of the bar", 8);
    ExpectColor(At(*shot, {540, 962}), yellow, "bottom of the bar", 8);
    ExpectColor(At(*shot, {540, 1037}), yellow, "top of the bar", 8);
    // This point lies between the bar, which ends at y 1040, and the caption, which starts at y
    // 1250.
    ExpectColor(At(*shot, {540, 1100}), kClear, "beside the pictures");
}

TEST_F(UiWindowTest, ATapPushedIntoSdlClicksTheButton)
{
    MakeCamera();
    MakeEventSystem();
    auto& canvas = MakeOverlayCanvas();
    auto& buttonImage = ImageAt(canvas, "Button", {540, 960}, {400, 200}, Color(0, 0.8f, 0, 1));
    auto* button = buttonImage.Object().AddComponent<UI::Button>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    // Lays out the button before any pointer event has to hit it.
    Frame();

    // A press and release outside the button do nothing.
    PushMouseButton(ToScreen({100, 100}), true);
    // The button covers x 340 to 740 and y 860 to 1060, so (100, 100) misses it. Press and release
    // each get their own frame, which lets the test look between them.
    Frame();
    PushMouseButton(ToScreen({100, 100}), false);
    Frame();
    EXPECT_EQ(clicks, 0);

    // Canvas (540, 960) is the button's centre and becomes screen (270, 480). No mouse motion is
    // sent; the button event itself carries the position.
    PushMouseButton(ToScreen({540, 960}), true);
    Frame();
    EXPECT_EQ(clicks, 0) << "a click needs the release";
    PushMouseButton(ToScreen({540, 960}), false);
    Frame();
    EXPECT_EQ(clicks, 1);
}
