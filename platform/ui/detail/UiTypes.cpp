/*
 * Publishes UI classes, enums and text assets to the engine's registries under their names.
 * RegisterUiTypes holds the whole list and runs it under a once flag: UiRect first, then the
 * enums, the components, and last the text assets and built-in resources. Components go through a
 * small template that prefixes the name and records the base classes, while enums and assets are
 * passed with their full names.
 */
#include "platform/ui/detail/UiTypes.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/ActionPointerModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicDrawer.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/KitPopupOpener.h"
#include "platform/ui/LayoutHints.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PhysicsPointerRaycaster.h"
#include "platform/ui/RectClip.h"
#include "platform/ui/RichDropdown.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/RichTextSettings.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/TextStyleSheet.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/VerticalLayout.h"

#include <mutex>

namespace Engine::UI::detail
{

namespace
{
// The module name given with the enums, components and asset types registered below. The
// "Engine.UI." prefix of the type names is written separately, so changing this constant alone
// does not rename any type.
constexpr const char* kModule = "Engine.UI";

// B lists the bases of T beyond World::Component and UiComponent, such as Graphic for Image. The
// name is passed as a string and not derived from T, so renaming a class in C++ leaves its
// registered name as it was until the string changes too.
template <class T, class... B> void Component(const char* name)
{
    auto registration = Core::TypeRegistry::Register<T>(std::string("Engine.UI.") + name, kModule);
    // C++ has no run-time list of a class's bases, so they are spelled out here. The `template`
    // keyword is required because the type of `registration` depends on T; without it the `<`
    // would parse as a comparison.
    registration.template Bases<World::Component, UiComponent, B...>();
    registration.Factory();
}
template <class T, class... B> void Plain(const char* name)
{
    auto registration = Core::TypeRegistry::Register<T>(std::string("Engine.UI.") + name, kModule);
    registration.template Bases<World::Component, B...>();
    registration.Factory();
}
} // namespace

void RegisterUiTypes()
{
    // Concurrent callers wait until the running call has finished, so each returns with the list
    // complete. Should the lambda throw, the flag stays unset and the next call runs the list
    // again from its start.
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            // UiRect is a kind of Transform and goes through Transform's own registration, not
            // through the Component helper.
            World::Transform::RegisterType<UiRect>();
            using Core::TypeRegistry;
            // Each pair ties a string to an enumerator by hand. An enumerator added to one of
            // these enums needs its own pair here, as nothing collects them automatically.
            TypeRegistry::RegisterEnum<CanvasRenderMode>("Engine.UI.CanvasRenderMode", kModule,
                                                         {{"ScreenOverlay", CanvasRenderMode::ScreenOverlay},
                                                          {"ScreenCamera", CanvasRenderMode::ScreenCamera},
                                                          {"WorldSpace", CanvasRenderMode::WorldSpace}});
            TypeRegistry::RegisterEnum<CanvasScaleMode>(
                "Engine.UI.CanvasScaleMode", kModule,
                {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                 {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
            TypeRegistry::RegisterEnum<FontStyle>("Engine.UI.FontStyle", kModule,
                                                  {{"Normal", FontStyle::Normal},
                                                   {"Bold", FontStyle::Bold},
                                                   {"Italic", FontStyle::Italic},
                                                   {"BoldItalic", FontStyle::BoldItalic}});
            // Three vertical positions by three horizontal ones, listed row by row: nine pairs.
            TypeRegistry::RegisterEnum<TextAlignment>("Engine.UI.TextAlignment", kModule,
                                                      {{"UpperLeft", TextAlignment::UpperLeft},
                                                       {"UpperCenter", TextAlignment::UpperCenter},
                                                       {"UpperRight", TextAlignment::UpperRight},
                                                       {"MiddleLeft", TextAlignment::MiddleLeft},
                                                       {"MiddleCenter", TextAlignment::MiddleCenter},
                                                       {"MiddleRight", TextAlignment::MiddleRight},
                                                       {"LowerLeft", TextAlignment::LowerLeft},
                                                       {"LowerCenter", TextAlignment::LowerCenter},
                                                       {"LowerRight", TextAlignment::LowerRight}});
            // "Overflow" and "Truncate" occur again in the wrap modes below, as "UpperLeft" does
            // in GridCorner. Each enum has its own table, so an equal string stands for a
            // different type's value there.
            TypeRegistry::RegisterEnum<TextOverflowMode>("Engine.UI.TextOverflowMode", kModule,
                                                         {{"Overflow", TextOverflowMode::Overflow},
                                                          {"Ellipsis", TextOverflowMode::Ellipsis},
                                                          {"Truncate", TextOverflowMode::Truncate},
                                                          {"Linked", TextOverflowMode::Linked}});
            TypeRegistry::RegisterEnum<HorizontalWrapMode>(
                "Engine.UI.HorizontalWrapMode", kModule,
                {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
            TypeRegistry::RegisterEnum<VerticalWrapMode>(
                "Engine.UI.VerticalWrapMode", kModule,
                {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
            TypeRegistry::RegisterEnum<ImageType>("Engine.UI.ImageType", kModule,
                                                  {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
            TypeRegistry::RegisterEnum<FillMethod>("Engine.UI.FillMethod", kModule,
                                                   {{"Horizontal", FillMethod::Horizontal},
                                                    {"Vertical", FillMethod::Vertical},
                                                    {"Radial90", FillMethod::Radial90},
                                                    {"Radial180", FillMethod::Radial180},
                                                    {"Radial360", FillMethod::Radial360}});
            TypeRegistry::RegisterEnum<GridCorner>("Engine.UI.GridCorner", kModule,
                                                   {{"UpperLeft", GridCorner::UpperLeft},
                                                    {"UpperRight", GridCorner::UpperRight},
                                                    {"LowerLeft", GridCorner::LowerLeft},
                                                    {"LowerRight", GridCorner::LowerRight}});
            TypeRegistry::RegisterEnum<GridAxis>(
                "Engine.UI.GridAxis", kModule,
                {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}});
            TypeRegistry::RegisterEnum<GridConstraint>("Engine.UI.GridConstraint", kModule,
                                                       {{"Flexible", GridConstraint::Flexible},
                                                        {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                                        {"FixedRowCount", GridConstraint::FixedRowCount}});

            // The helper adds the prefix, so "Canvas" is registered as "Engine.UI.Canvas"; writing
            // the full name here would double it.
            Component<Canvas>("Canvas");
            Component<CanvasScaler>("CanvasScaler");
            Component<UiGroup>("UiGroup");
            // Registered in its own right with just the two common bases. The image and label
            // types below name Graphic as an extra base, which records them as graphics too.
            Component<Graphic>("Graphic");
            Component<GraphicDrawer>("GraphicDrawer");
            Component<Image, Graphic>("Image");
            Component<TextureImage, Graphic>("TextureImage");
            Component<TextLabel, Graphic>("TextLabel");
            Component<RichTextLabel, Graphic>("RichTextLabel");
            Component<Mask>("Mask");
            Component<RectClip>("RectClip");
            Component<LayoutHints>("LayoutHints");
            // The horizontal, vertical and grid layouts share LayoutGroup as their extra recorded
            // base.
            Component<HorizontalLayout, LayoutGroup>("HorizontalLayout");
            Component<VerticalLayout, LayoutGroup>("VerticalLayout");
            Component<GridLayout, LayoutGroup>("GridLayout");

            // Asset types bypass the Component helper, so their names carry the full prefix.
            Assets::RegisterAssetType<TextStyleSheet>("Engine.UI.TextStyleSheet", kModule);
            Assets::RegisterAssetType<RichTextSettings>("Engine.UI.RichTextSettings", kModule);
            Font::RegisterResources();
            // The sheet is built in code by this lambda under a resource path. The lambda captures
            // nothing, so it stays valid after RegisterUiTypes has returned.
            Assets::Resources::RegisterBuiltIn("Style Sheets/Default Style Sheet",
                                               []
                                               {
                                                   // make_shared constructs a separate sheet from
                                                   // Default(), so the naming below affects just this
                                                   // object.
                                                   auto sheet =
                                                       std::make_shared<TextStyleSheet>(TextStyleSheet::Default());
                                                   // Matches the last segment of the resource path
                                                   // above; keep the two in step.
                                                   sheet->SetName("Default Style Sheet");
                                                   return sheet;
                                               });
        });
}

} // namespace Engine::UI::detail
