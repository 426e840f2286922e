/*
 * Builds the map screen in code and hands it to the UI navigator. Register stores a builder as a
 * named template together with a copy of the environment list; when the template is built, the
 * builder lays out backdrop, title, close button and a grid of icons under a controller.
 * RegisterWithNavigator then links the template to the screen id, so Register has to come first.
 * The registrar component delays that second step to the scene's start, when a UI root can be
 * there. Each icon has a lit and a dark face, of which the dark one starts hidden.
 */
#include "game/rooms/content/MapScreen.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/board/content/EnvironmentLooks.h"
#include "game/play/GamePlayArt.h"
#include "game/rooms/MapScreenController.h"
#include "game/rooms/content/RoomArt.h"
#include "game/shared/GamePalette.h"
#include "game/shared/QuillmereLocalizedText.h"
#include "game/shared/UiShapes.h"

#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <memory>

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::Image;
using Engine::UI::Place;
using Engine::World::SceneObject;

namespace
{
using namespace Palette;

const Color kParchment(0.95f, 0.90f, 0.80f, 1.0f);
const Color kGrey(0.55f, 0.53f, 0.50f, 1.0f);
const Color kDarkGrey(0.36f, 0.35f, 0.33f, 1.0f);
constexpr float kIcon = 420.0f;
// The pitch is measured from centre to centre: 470 less the icon's 420 leaves a gap of 50 between
// columns, and 500 leaves 80 between rows. Two columns are 470 + 420 = 890 wide, which fits the
// icon area of 1000.
constexpr float kPitchX = 470.0f;
constexpr float kPitchY = 500.0f;

std::vector<std::string>& Registered()
{
    // The list the template was last registered with. Being local to the function, it is
    // constructed on first use and doesn't depend on the order in which static objects are set up.
    static std::vector<std::string> environments;
    return environments;
}

using UiShapes::AddImage;

void TexturePicture(SceneObject& object, const std::shared_ptr<Engine::Render::Texture>& texture, const Color& color)
{
    // The sprite points at the texture; the texture lives as long as the program, like the room's own art.
    static std::vector<std::shared_ptr<Engine::Render::Texture>> keep;
    // The sprite is given a raw pointer, so this list is what guarantees the texture an owner
    // after the caller's shared pointer is gone.
    keep.push_back(texture);
    auto* image = object.AddComponent<Image>();
    image->SetSprite(Engine::UI::Sprite::Create(
        texture.get(),
        Engine::Math::Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())),
        {0.5f, 0.5f}));
    image->SetColor(color);
    // The picture lies over the icon's button and must not catch the taps meant for it.
    image->SetTakesRaycasts(false);
}

Engine::UI::RichTextLabel& Label(SceneObject& parent, const std::string& name, Vector2 offset, Vector2 size,
                                 const std::string& text, float fontSize, const Color& color)
{
    return UiShapes::AddRichLabel(parent, name, {0.5f, 0.5f}, offset, size, text, fontSize, true, color);
}

Color Darker(Color c, float f)
{
    // Alpha is kept, so only the brightness changes: a channel of 0.5 with factor 0.8 becomes 0.4.
    return Color(c.r * f, c.g * f, c.b * f, c.a);
}

// The lit face: a small picture of the room in its own colours (wall, floor, a door), with the room's number.
void BuildActiveFace(SceneObject& icon, const std::string& envId, int32_t number)
{
    const auto& look = Runtime::EnvironmentLooks::For(envId);
    // The face is 420 - 28 = 392 wide, the same size the panel is painted at, and leaves 14 of the
    // wooden frame showing on each side.
    auto& face = Place(icon, "Active", {0.5f, 0.5f}, {0.0f, 0.0f}, {kIcon - 28.0f, kIcon - 28.0f});
    AddImage(face, GamePlayArt::Panel(392, 392, 44), look.wall);
    auto& floor = Place(face, "Floor", {0.5f, 0.0f}, {0.0f, 92.0f}, {360.0f, 160.0f});
    AddImage(floor, GamePlayArt::Panel(360, 160, 36), look.floor);
    auto& door = Place(face, "Door", {0.5f, 0.5f}, {110.0f, 40.0f}, {80.0f, 130.0f});
    AddImage(door, GamePlayArt::Panel(80, 130, 14), Darker(look.carcass, 0.8f));
    auto& disc = Place(face, "NumberDisc", {0.5f, 0.5f}, {-40.0f, 10.0f}, {170.0f, 170.0f});
    AddImage(disc, GamePlayArt::Panel(170, 170, 85), kCream);
    Label(disc, "Number", {0.0f, 0.0f}, {170.0f, 170.0f}, std::to_string(number), 100.0f, kBrown);
}

// The dark face: grey, a padlock and the number, so the player sees which room waits behind the gate.
void BuildInactiveFace(SceneObject& icon, int32_t number)
{
    auto& face = Place(icon, "Inactive", {0.5f, 0.5f}, {0.0f, 0.0f}, {kIcon - 28.0f, kIcon - 28.0f});
    AddImage(face, GamePlayArt::Panel(392, 392, 44), kGrey);
    auto& lock = Place(face, "Padlock", {0.5f, 0.5f}, {0.0f, 30.0f}, {170.0f, 170.0f});
    TexturePicture(lock, RoomArt::Padlock(), Color::White());
    Label(face, "Number", {0.0f, -120.0f}, {200.0f, 100.0f}, std::to_string(number), 80.0f, kDarkGrey);
    // A new icon shows its lit face until the two faces are switched. Both are built up front, so
    // the switch only has to change which one is active.
    face.SetActive(false);
}

void BuildIcon(SceneObject& parent, const std::string& envId, int32_t index, int32_t count)
{
    // Two columns, or a single centred one for a lone icon. With count = 5 there are (5 + 1) / 2 =
    // 3 rows; index 4 falls in column 0, row 2, at x = -235 and y = (1 - 2) * 500 = -500, while
    // index 0 sits at y = 500. An odd last icon therefore stays on the left and is not centred.
    // The count is at least 1 here, since the caller's loop doesn't run for an empty list.
    const int32_t columns = count > 1 ? 2 : 1;
    const int32_t rows = (count + columns - 1) / columns;
    const int32_t column = index % columns;
    const int32_t row = index / columns;
    const float x = columns == 1 ? 0.0f : (column == 0 ? -0.5f : 0.5f) * kPitchX;
    const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kPitchY;
    // The shadow is a sibling created before the icon so that it lies behind it. Its size of 448
    // is the icon's 420 plus a soft margin of 14 on each side, and it sits 8 lower.
    auto& shadow = Place(parent, MapScreen::IconName(envId) + " Shadow", {0.5f, 0.5f}, {x, y - 8.0f},
                         {kIcon + 28.0f, kIcon + 28.0f});
    AddImage(shadow, GamePlayArt::Shadow(static_cast<int>(kIcon), static_cast<int>(kIcon), 56, 14),
             Color(0.0f, 0.0f, 0.0f, 0.30f));
    auto& icon = Place(parent, MapScreen::IconName(envId), {0.5f, 0.5f}, {x, y}, {kIcon, kIcon});
    auto& frame = AddImage(icon, GamePlayArt::Panel(static_cast<int>(kIcon), static_cast<int>(kIcon), 56), kWood, true);
    auto* button = icon.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(&frame);
    // The id ties this object to its environment, so it can be matched by value and not by parsing
    // the object's name.
    icon.AddComponent<MapEnvironmentIconId>()->envId = envId;
    BuildActiveFace(icon, envId, index + 1);
    BuildInactiveFace(icon, index + 1);
}

// The map goes back where it was opened from; with no history (opened directly) it stays.
class MapCloseButton final : public Engine::World::Component
{
  public:
    Engine::World::Ref<Engine::UI::Button> button;

    static const Engine::Core::FieldList& Fields()
    {
        static const Engine::Core::FieldList list =
            Engine::Core::FieldList::Of<MapCloseButton>().Add("button", &MapCloseButton::button);
        return list;
    }

  protected:
    void OnEnable() override
    {
        // The subscription is kept so that OnDisable can remove exactly this listener. Without
        // that, each hide and show would add another one and a single tap would go back several
        // times.
        if (auto* b = button.Get())
            _click = b->OnClick().AddListener([this] { Close(); });
    }
    void OnDisable() override
    {
        if (auto* b = button.Get())
            b->OnClick().RemoveListener(_click);
        // Emptied so that no stale subscription is left to be removed a second time.
        _click = {};
    }

  private:
    static void Close()
    {
        // With no active UI root, or a root without a navigator, the tap does nothing.
        if (auto* root = DIVovoziDozo::UI::UICoreRoot::Active())
            if (auto* navigator = root->Navigator())
                navigator->GoBack();
    }
    Engine::Core::Subscription _click;
};

// Hands the map to the navigator once the scene's objects are live (a scene that makes its own UI root has it by
// then).
class MapScreenRegistrar final : public Engine::World::Component
{
  protected:
    void OnStart() override { MapScreen::RegisterWithNavigator(); }
};

void BuildMapScreen(SceneObject& root, const std::vector<std::string>& environments)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    // A canvas of its own above the home's HUD, which stays where it is under the map.
    auto* canvas = root.AddComponent<Engine::UI::Canvas>();
    canvas->SetOwnSorting(true);
    canvas->SetSortingOrder(MapScreen::SortingOrder);
    root.AddComponent<Engine::UI::UiRaycaster>();
    auto* screen = root.AddComponent<MapScreenController>();
    screen->_screenId = MapScreen::ScreenId;

    // The backdrop takes the taps, so nothing of the home or the room under it answers while the map shows.
    auto& backdrop = SceneObject::Create("Backdrop", root);
    Engine::UI::UiRect::Ensure(backdrop).StretchToFill();
    auto* shade = backdrop.AddComponent<Image>();
    shade->SetColor(kParchment);

    auto& title = Place(root, "Title", {0.5f, 1.0f}, {0.0f, -230.0f}, {800.0f, 140.0f});
    Engine::UI::AddLabel(title, "Mappa", 100.0f, true, kBrown);
    // The text above is the label's initial content; the key names the entry for the localised
    // title.
    title.AddComponent<Localization::QuillmereLocalizedText>()->entryKey = "Home_Map";

    auto& close = Place(root, "CloseButton", {1.0f, 1.0f}, {-120.0f, -230.0f}, {130.0f, 130.0f});
    auto& closeImage = AddImage(close, GamePlayArt::Panel(130, 130, 65), kRed, true);
    auto* closeButton = close.AddComponent<Engine::UI::Button>();
    closeButton->SetTargetGraphic(&closeImage);
    auto& cross = Place(close, "X", {0.5f, 0.5f}, {0.0f, 0.0f}, {130.0f, 130.0f});
    Engine::UI::AddLabel(cross, "X", 60.0f, true, Color::White());
    close.AddComponent<MapCloseButton>()->button = closeButton;

    auto& icons = Place(root, "Icons", {0.5f, 0.5f}, {0.0f, -60.0f}, {1000.0f, 1400.0f});
    // The controller gets the parent of the icons directly. The icons are added below it
    // afterwards, so their paths start at this object.
    screen->iconsRoot = &icons.Transform();
    // Taken as a signed 32-bit number to match BuildIcon's index arithmetic. An empty list gives a
    // screen with title and close button but no icons.
    const auto count = static_cast<int32_t>(environments.size());
    for (int32_t i = 0; i < count; ++i)
        BuildIcon(icons, environments[static_cast<size_t>(i)], i, count);
}

} // namespace

std::string MapScreen::IconName(const std::string& envId)
{
    return "Icon_" + envId;
}

void MapScreen::Register(const std::vector<std::string>& environments)
{
    // The comparison includes the order: the same environments in another sequence count as a
    // change, because the index decides an icon's place and number.
    if (Engine::World::Templates::IsRegistered(TemplateName) && Registered() == environments)
        return;
    Registered() = environments;
    // The list is captured by value, since the builder can run long after the caller's vector is
    // gone.
    Engine::World::Templates::Register(TemplateName,
                                       [environments](SceneObject& root) { BuildMapScreen(root, environments); });
}

void MapScreen::AddRegistrar(SceneObject& object)
{
    // An object that already has a registrar is left alone, so calling this twice adds only one.
    if (object.GetComponent<MapScreenRegistrar>() == nullptr)
        object.AddComponent<MapScreenRegistrar>();
}

bool MapScreen::RegisterWithNavigator()
{
    auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
    // Also false while the template is not registered, as there would be nothing to hand over.
    if (root == nullptr || root->Navigator() == nullptr || !Engine::World::Templates::IsRegistered(TemplateName))
        return false;
    root->Navigator()->RegisterScreenPrefab(ScreenId, Engine::World::Templates::Get(TemplateName));
    return true;
}

} // namespace QLX::Playground
