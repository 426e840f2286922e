/*
 * Registers the board's enums, components and asset types with the engine, type by type.
 * RegisterTypes is the entry point: it runs the three file-local helpers in turn, hands over to
 * the library templates and the board content, and last queues ResetStatics as a start-up hook.
 * The helpers share one module name and pair each C++ type with a hand-written dotted name, so a
 * new type needs its own line in the matching helper.
 */
#include "game/board/BoardModule.h"

#include "game/board/BadgeStyleConfig.h"
#include "game/board/BoardController.h"
#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/BookAnchorMarker.h"
#include "game/board/BookColorPalette.h"
#include "game/board/BookDecalMarker.h"
#include "game/board/BookHighlightEffect.h"
#include "game/board/BookMeta.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookOverlayRequest.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/BookView.h"
#include "game/board/GameMasterSettings.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/LibraryBaseTag.h"
#include "game/board/LibraryBookAnchorTag.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryEnvironmentApplier.h"
#include "game/board/LibraryEnvironmentCatalog.h"
#include "game/board/LibraryFrameMarker.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/board/LibraryShelfTag.h"
#include "game/board/LibraryTemplates.h"
#include "game/board/QLXGameplay.h"
#include "game/board/QLXGameplayInput.h"
#include "game/board/RuleId.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/board/ShelfAnchorProvider.h"
#include "game/board/ShelfDescriptorMarker.h"
#include "game/board/ShelfSlotMarker.h"
#include "game/board/ShelfTagMarker.h"
#include "game/board/ShelfTagView.h"
#include "game/board/ShelfValidationResult.h"
#include "game/board/SpineBadgeStyleReceiver.h"
#include "game/board/SpineOverlaySlot.h"
#include "game/board/TargetOrdinalBadgeView.h"
#include "game/board/content/BoardContent.h"
#include "game/board/content/BoardStage.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/StartupHooks.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RichTextLabel.h"

namespace QLX::Runtime
{

using Engine::Core::TypeRegistry;

namespace
{

// Short alias for the module name passed with every registration here. The dotted type names spell
// the same prefix out as plain text, so changing ModuleName alone would not change them.
constexpr const char* kModule = BoardModule::ModuleName;

// Each call ties an enum to a registered name and a table of value names. Some tables are
// constants defined elsewhere, the others are written inline; an enumerator added to an inline one
// has no registered name until a pair is added here.
void RegisterEnums()
{
    TypeRegistry::RegisterEnum<RuleId>("QLX.Runtime.RuleId", kModule, kRuleIdNames);
    TypeRegistry::RegisterEnum<ShelfRuleIssue>("QLX.Runtime.ShelfRuleIssue", kModule, kShelfRuleIssueNames);
    using Reason = BoardController::SwapFailureReason;
    // The enum is nested in BoardController, and its registered name keeps that outer class as a
    // part of the path. The alias only shortens the template argument.
    TypeRegistry::RegisterEnum<Reason>("QLX.Runtime.BoardController.SwapFailureReason", kModule,
                                       kSwapFailureReasonNames);
    TypeRegistry::RegisterEnum<TargetDisplayMode>("QLX.Runtime.TargetDisplayMode", kModule, kTargetDisplayModeNames);
    TypeRegistry::RegisterEnum<TargetNumeralStyle>("QLX.Runtime.TargetNumeralStyle", kModule, kTargetNumeralStyleNames);
    // Each text is paired with its enumerator explicitly, so neither the order of the pairs nor
    // the numeric values matter. Renaming an enumerator in C++ leaves the registered text as it
    // was.
    TypeRegistry::RegisterEnum<SpineOverlayUsage>("QLX.Runtime.SpineOverlayUsage", kModule,
                                                  {{"None", SpineOverlayUsage::None},
                                                   {"Primary", SpineOverlayUsage::Primary},
                                                   {"Secondary", SpineOverlayUsage::Secondary},
                                                   {"TargetOrder", SpineOverlayUsage::TargetOrder},
                                                   {"Decoy", SpineOverlayUsage::Decoy}});
    // None and Primary also occur in SpineOverlayUsage and BookDecalSlot, so a value name means
    // something only together with its enum.
    TypeRegistry::RegisterEnum<SpineOverlaySlot>("QLX.Runtime.SpineOverlaySlot", kModule,
                                                 {{"None", SpineOverlaySlot::None},
                                                  {"Primary", SpineOverlaySlot::Primary},
                                                  {"TopBadge", SpineOverlaySlot::TopBadge},
                                                  {"BottomBadge", SpineOverlaySlot::BottomBadge},
                                                  {"SideBand", SpineOverlaySlot::SideBand},
                                                  {"Mosaic", SpineOverlaySlot::Mosaic}});
    TypeRegistry::RegisterEnum<BookDecalSlot>("QLX.Runtime.BookDecalSlot", kModule,
                                              {{"None", BookDecalSlot::None},
                                               {"Primary", BookDecalSlot::Primary},
                                               {"Top", BookDecalSlot::Top},
                                               {"Bottom", BookDecalSlot::Bottom},
                                               {"Side", BookDecalSlot::Side}});
    using Numerals = BadgeStyleConfig::NumeralStyle;
    // A different enum from TargetNumeralStyle above, despite the similar name: this one is nested
    // in BadgeStyleConfig and is registered under that path.
    TypeRegistry::RegisterEnum<Numerals>(
        "QLX.Runtime.BadgeStyleConfig.NumeralStyle", kModule,
        {{"Arabic", Numerals::Arabic}, {"RomanUpper", Numerals::RomanUpper}, {"RomanLower", Numerals::RomanLower}});
}

// Registers T with Component as its one listed base, plus a factory. The compiler cannot check
// that the text in name matches T, so a copied line with only one of the two changed still builds.
template <class T> void RegisterComponent(const char* name)
{
    // The template keyword is required because the type returned by Register<T> depends on T;
    // without it the compiler would read the < after Bases as a comparison.
    TypeRegistry::Register<T>(name, kModule).template Bases<Engine::World::Component>().Factory();
}

// Holds one registration per component type. Both forms used below end in the same Register, Bases
// and Factory calls, so moving a type from one form to the other changes nothing as long as its
// name stays the same.
void RegisterComponents()
{
    RegisterComponent<BoardView>("QLX.Runtime.BoardView");
    RegisterComponent<BoardInteractionController>("QLX.Runtime.BoardInteractionController");
    RegisterComponent<QLXGameplayInput>("QLX.Runtime.QLXGameplayInput");
    RegisterComponent<BoardStageCamera>("QLX.Runtime.BoardStageCamera");
    RegisterComponent<LibraryEnvironmentApplier>("QLX.Runtime.LibraryEnvironmentApplier");
    RegisterComponent<BookView>("QLX.Runtime.BookView");
    RegisterComponent<BookHighlightEffect>("QLX.Runtime.BookHighlightEffect");
    // The four decal markers are separate component types, so each needs its own name; they
    // parallel the four BookDecalSlot values other than None.
    RegisterComponent<PrimaryDecalMarker>("QLX.Runtime.PrimaryDecalMarker");
    RegisterComponent<TopDecalMarker>("QLX.Runtime.TopDecalMarker");
    RegisterComponent<BottomDecalMarker>("QLX.Runtime.BottomDecalMarker");
    RegisterComponent<SideDecalMarker>("QLX.Runtime.SideDecalMarker");
    RegisterComponent<ShelfTagView>("QLX.Runtime.ShelfTagView");
    RegisterComponent<LibraryFrameMarker>("QLX.Runtime.LibraryFrameMarker");
    RegisterComponent<SpineBadgeStyleReceiver>("QLX.Runtime.SpineBadgeStyleReceiver");
    RegisterComponent<TargetOrdinalBadgeView>("QLX.Runtime.TargetOrdinalBadgeView");
    // From here on the chain is written out instead of going through RegisterComponent. The types
    // are concrete, so no template keyword is needed before Bases.
    TypeRegistry::Register<LevelRuntimeLoader>("QLX.Runtime.LevelRuntimeLoader", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<BoardController>("QLX.Runtime.BoardController", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<HUDTimer>("QLX.Runtime.HUDTimer", kModule).Bases<Engine::World::Component>().Factory();
    TypeRegistry::Register<ShelfAnchorProvider>("QLX.Runtime.ShelfAnchorProvider", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<ShelfDescriptorMarker>("QLX.Runtime.ShelfDescriptorMarker", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<ShelfSlotMarker>("QLX.Runtime.ShelfSlotMarker", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<BookAnchorMarker>("QLX.Runtime.BookAnchorMarker", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<ShelfTagMarker>("QLX.Runtime.ShelfTagMarker", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<LibraryBaseTag>("QLX.Runtime.LibraryBaseTag", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<LibraryShelfTag>("QLX.Runtime.LibraryShelfTag", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<LibraryBookAnchorTag>("QLX.Runtime.LibraryBookAnchorTag", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
}

// Assets go through the asset registry's own call rather than a TypeRegistry chain, so no base or
// factory is given here.
void RegisterAssets()
{
    Engine::Assets::RegisterAssetType<LibraryPrefabCatalog>("QLX.Runtime.LibraryPrefabCatalog", kModule);
    Engine::Assets::RegisterAssetType<BookPrefabCatalog>("QLX.Runtime.BookPrefabCatalog", kModule);
    Engine::Assets::RegisterAssetType<BookOverlayCatalog>("QLX.Runtime.BookOverlayCatalog", kModule);
    Engine::Assets::RegisterAssetType<BookColorPalette>("QLX.Runtime.BookColorPalette", kModule);
    Engine::Assets::RegisterAssetType<BadgeStyleConfig>("QLX.Runtime.BadgeStyleConfig", kModule);
    Engine::Assets::RegisterAssetType<LibraryEnvironmentCatalog>("QLX.Runtime.LibraryEnvironmentCatalog", kModule);
    Engine::Assets::RegisterAssetType<GameMasterSettings>("QLX.Runtime.GameMasterSettings", kModule);
}

} // namespace

// The order puts the plain type registrations first, so the templates and the content start when
// every enum, component and asset name of this module is already known.
void BoardModule::RegisterTypes()
{
    RegisterEnums();
    RegisterComponents();
    RegisterAssets();
    LibraryTemplates::RegisterAll();
    BoardContent::Register();
    // Only the function's address is handed over: RegisterTypes does not reset anything itself,
    // and the reset happens when the engine runs the hooks of the Registration phase.
    Engine::World::StartupHooks::Register(Engine::World::StartupPhase::Registration, "QLX.Runtime.Board.ResetStatics",
                                          &BoardModule::ResetStatics);
}

// Nothing finds static state by itself, so a class of this module that gains some which must not
// carry over needs its own line here. As a public static function it can also be called directly,
// without the hook.
void BoardModule::ResetStatics()
{
    RuntimeLevelConfigStore::ResetState();
    LevelRuntimeLoader::ResetState();
    LibraryCatalogRegistry::ResetState();
}

} // namespace QLX::Runtime
