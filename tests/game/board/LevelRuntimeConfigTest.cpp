/*
 * Checks that LevelRuntimeConfig validates its arguments in a fixed order, keeps its own copies of
 * the arrays and normalises the band count. Most tests start from a ConfigArgs that is valid as it
 * stands, change some of its members and call Make(), which passes them on to the constructor.
 * Because the array members are optional, a test can also leave an argument out altogether. The
 * last two tests need no config: they check BookVisualDescriptor and BookOverlayRequest directly.
 */
#include "game/board/LevelRuntimeConfig.h"

#include "game/board/SpineOverlayRequestFactory.h"
#include "platform/core/Errors.h"
#include "tests/game/board/BoardTestBooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using namespace BoardTestBooks;

namespace
{

// The arguments of a config, valid by default for a board of `slots` slots in one row.
struct ConfigArgs
{
    // Sizes each array from the same slot count, so the length checks pass until a test breaks one
    // of them. The dimensions are one row of `slots` columns; a test that assigns other dimensions
    // must keep the total equal to `slots`.
    explicit ConfigArgs(int slots = 4) : dims(1, 1, slots)
    {
        std::vector<BookMeta> books;
        for (int i = 0; i < slots; ++i)
        {
            books.push_back(Book(i));
        }
        catalog = Numbered(books);
        start = Identity(static_cast<size_t>(slots));
        // Start is reversed so that it differs from the goal while still placing each book once:
        // with 4 slots it is {3, 2, 1, 0} against {0, 1, 2, 3}. A config that mixed up the two
        // layouts would therefore be noticed.
        std::reverse(start->begin(), start->end());
        goal = Identity(static_cast<size_t>(slots));
        visuals = std::vector<BookVisualDescriptor>(static_cast<size_t>(slots));
        locked = std::vector<bool>(static_cast<size_t>(slots), false);
        blocked = std::vector<bool>(static_cast<size_t>(slots), false);
    }

    // Builds a fresh config from the current members, so changes made before the call count and
    // later ones must not. Throws whatever the constructor throws, which the check-order test
    // relies on.
    LevelRuntimeConfig Make() const
    {
        return LevelRuntimeConfig({
            .seed = 7,
            .dimensions = dims,
            .primaryRule = RuleId::ColorPalette,
            .secondaryRule = RuleId::Volumes,
            .timeSeconds = 90,
            .libraryId = libraryId,
            .catalog = catalog,
            .startLayout = start,
            .goalLayout = goal,
            .visuals = visuals,
            .disorder = LevelDisorderSnapshot(3, 1, 2, 0.25f, 0.5f),
            .qolSettings = LevelQolSettings(true, 2, 3),
            .estimatedMinSwaps = 4.5f,
            .lockedBooks = locked,
            .blockedSlots = blocked,
            .logicalBandsPerShelf = bands,
        });
    }

    BoardDimensions dims;
    std::string libraryId = "LIBRARY_TIER01";
    // Optional so that reset() can stand for an argument that was not given, which is reported
    // differently from an array of the wrong length.
    std::optional<std::vector<BookMeta>> catalog;
    std::optional<std::vector<int32_t>> start;
    std::optional<std::vector<int32_t>> goal;
    std::optional<std::vector<BookVisualDescriptor>> visuals;
    std::optional<std::vector<bool>> locked;
    std::optional<std::vector<bool>> blocked;
    int bands = 2;
};

} // namespace

// Most cases break two rules at once: the one expected in the error and one that is checked later.
// Swapping two checks in the constructor then changes the reported parameter or message and fails
// the case.
TEST(LevelRuntimeConfig, ChecksRunInOrderWithTheirMessages)
{
    struct Case
    {
        const char* name;
        // Changes a valid ConfigArgs in place; each case gets its own fresh one, so the damage
        // does not add up.
        std::function<void(ConfigArgs&)> spoil;
        std::string param;
        std::string message; // empty for null-argument errors
    };
    const Case cases[] = {
        {"catalog absent",
         [](ConfigArgs& a)
         {
             // The start layout is missing too, but the catalog has to be reported first.
             a.catalog.reset();
             a.start.reset();
         },
         "catalog", ""},
        {"start absent",
         [](ConfigArgs& a)
         {
             a.start.reset();
             a.goal.reset();
         },
         "startLayout", ""},
        {"goal absent",
         [](ConfigArgs& a)
         {
             a.goal.reset();
             // A 3-entry start is a size error, yet the missing goal wins because all three
             // presence checks come before any size check.
             a.start->pop_back();
         },
         "goalLayout", ""},
        {"start size",
         [](ConfigArgs& a)
         {
             // Both layouts now hold 3 entries for 4 slots; the start is the one measured first.
             a.start->pop_back();
             a.goal->pop_back();
         },
         "startLayout", "Start layout size mismatch."},
        {"goal size",
         [](ConfigArgs& a)
         {
             // The goal has 5 entries for 4 slots. The cleared catalog shows that layout sizes are
             // compared with the board before the catalog is looked at.
             a.goal->push_back(0);
             a.catalog->clear();
         },
         "goalLayout", "Goal layout size mismatch."},
        {"empty catalog before absent visuals",
         [](ConfigArgs& a)
         {
             a.catalog->clear();
             a.visuals.reset();
         },
         "catalog", "Catalog cannot be empty."},
        {"visuals absent",
         [](ConfigArgs& a)
         {
             a.visuals.reset();
             a.locked.reset();
         },
         "visuals", ""},
        {"visuals length",
         [](ConfigArgs& a)
         {
             // 3 descriptors for 4 books is reported ahead of the missing locked list, so the
             // length of the visuals is checked before the next argument's presence.
             a.visuals->pop_back();
             a.locked.reset();
         },
         "visuals", "Visual descriptors must align with catalog length."},
        {"locked absent",
         [](ConfigArgs& a)
         {
             a.locked.reset();
             a.blocked.reset();
         },
         "lockedBooks", ""},
        {"blocked absent before locked length",
         [](ConfigArgs& a)
         {
             // Here presence goes first: both lists must be given before the length of either is
             // compared.
             a.locked->pop_back();
             a.blocked.reset();
         },
         "blockedSlots", ""},
        {"locked length",
         [](ConfigArgs& a)
         {
             a.locked->pop_back();
             a.blocked->pop_back();
         },
         "lockedBooks", "Locked books array must match catalog length."},
        {"blocked length",
         [](ConfigArgs& a)
         {
             // 5 flags for 4 slots. The start id 40 is outside the catalog as well, but ids are
             // only examined once all lengths agree.
             a.blocked->push_back(true);
             (*a.start)[0] = 40;
         },
         "blockedSlots", "Blocked slots array must match board slots."},
        {"start id outside the catalog",
         [](ConfigArgs& a)
         {
             (*a.start)[1] = 4;
             (*a.goal)[0] = -1;
         },
         "startLayout", "Start layout holds a book id outside the catalog."},
        {"negative goal id",
         [](ConfigArgs& a)
         {
             (*a.goal)[0] = -1;
             (*a.start)[0] = (*a.start)[1];
         },
         "goalLayout", "Goal layout holds a book id outside the catalog."},
        {"start places a book twice",
         [](ConfigArgs& a)
         {
             (*a.start)[0] = (*a.start)[1];
             (*a.goal)[0] = 1;
         },
         "startLayout", "Start layout must place every catalog book exactly once."},
        {"goal places a book twice", [](ConfigArgs& a) { (*a.goal)[3] = 0; }, "goalLayout",
         "Goal layout must place every catalog book exactly once."},
        {"catalog larger than the board",
         [](ConfigArgs& a)
         {
             // The 5th book comes with its own descriptor and locked flag, so the length checks
             // still pass. The layouts have only 4 places, so one book is left out, and this
             // counts as breaking the exactly-once rule although no id repeats.
             a.catalog->push_back(Book(9));
             a.visuals->emplace_back();
             a.locked->push_back(false);
         },
         "startLayout", "Start layout must place every catalog book exactly once."},
    };
    for (const Case& c : cases)
    {
        // Adds the case name to a failure message, since the expectations below are shared by all
        // cases.
        SCOPED_TRACE(c.name);
        ConfigArgs args;
        c.spoil(args);
        try
        {
            (void)args.Make();
            // Reached only if the constructor accepted the arguments. FAIL() returns from the
            // test, so the remaining cases are not run.
            FAIL() << "no error";
        }
        catch (const Engine::Core::ArgumentError& error)
        {
            EXPECT_EQ(error.ParamName(), c.param);
            // ArgumentNullError derives from ArgumentError, so the catch above takes both and the
            // cast tells them apart. Cases for a missing argument must give the null type, and the
            // others must not.
            const bool isNull = dynamic_cast<const Engine::Core::ArgumentNullError*>(&error) != nullptr;
            EXPECT_EQ(isNull, c.message.empty());
            // Compares only the beginning of the message, so text may follow the expected
            // sentence.
            EXPECT_EQ(error.Message().rfind(c.message, 0), 0u) << error.Message();
        }
    }
}

TEST(LevelRuntimeConfig, StoresValuesAndCopiesArrays)
{
    ConfigArgs args;
    // Made before the arguments are edited: each edit below must stay invisible to the config.
    const LevelRuntimeConfig config = args.Make();
    (*args.catalog)[0].ColorIndex = 50;
    (*args.start)[0] = 1;
    (*args.locked)[0] = true;
    (*args.visuals)[0] = BookVisualDescriptor("X", {});
    EXPECT_EQ(config.Seed(), 7);
    EXPECT_EQ(config.TimeSeconds(), 90);
    EXPECT_EQ(config.PrimaryRule(), RuleId::ColorPalette);
    EXPECT_EQ(config.SecondaryRule(), RuleId::Volumes);
    EXPECT_EQ(config.LibraryId(), "LIBRARY_TIER01");
    EXPECT_EQ(config.Disorder(), LevelDisorderSnapshot(3, 1, 2, 0.25f, 0.5f));
    EXPECT_EQ(config.QoL(), LevelQolSettings(true, 2, 3));
    EXPECT_FLOAT_EQ(config.EstimatedMinSwaps(), 4.5f);
    EXPECT_EQ(config.LogicalBandsPerShelf(), 2);
    // Still the value from before the edit to 50, so the catalog was copied and not referred to.
    EXPECT_EQ(config.Catalog()[0].ColorIndex, 0);
    EXPECT_EQ(config.StartLayout(), (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_FALSE(config.LockedBooks()[0]);
    EXPECT_EQ(config.Visuals()[0].BookPrefabId(), "");
    // A copy is a deep copy of the arrays.
    const LevelRuntimeConfig copy = config;
    EXPECT_EQ(copy.StartLayout(), config.StartLayout());
    // Equal contents at different addresses: changing one config's array cannot reach the other.
    EXPECT_NE(copy.StartLayout().data(), config.StartLayout().data());
}

// A band count below 1 is raised to 1, so 0 and -3 both give 1, while 1, 2 and 5 are kept. The
// library id is stored exactly as given.
TEST(LevelRuntimeConfig, NormalisesLibraryIdAndBands)
{
    struct Case
    {
        std::string libraryId;
        int bands;
        int expectedBands;
    };
    const Case cases[] = {{"", 0, 1}, {"", -3, 1}, {"L", 1, 1}, {"L", 2, 2}, {"L", 5, 5}};
    for (const Case& c : cases)
    {
        ConfigArgs args;
        args.libraryId = c.libraryId;
        args.bands = c.bands;
        const auto config = args.Make();
        EXPECT_EQ(config.LibraryId(), c.libraryId);
        EXPECT_EQ(config.LogicalBandsPerShelf(), c.expectedBands);
    }
}

TEST(LevelRuntimeConfig, ZeroTimeAndPerShelfColumnsAreValid)
{
    ConfigArgs args(15);
    // Three shelves of 4, 5 and 6 columns make 15 slots, matching the 15 entries that the arrays
    // were built with. The 4 passed as the common column count would give only 12.
    args.dims = BoardDimensions(3, 1, 4, std::vector<int32_t>{4, 5, 6});
    const auto config = args.Make();
    EXPECT_EQ(config.BlockedSlots().size(), 15u);
    ConfigArgs zeroTime;
    // Leaves out the library id, disorder, settings, swap estimate and bands as well, so their
    // defaults must also be accepted. The rules are None and the time is 0.
    EXPECT_NO_THROW({
        LevelRuntimeConfig c({
            .seed = 1,
            .dimensions = zeroTime.dims,
            .primaryRule = RuleId::None,
            .secondaryRule = RuleId::None,
            .timeSeconds = 0,
            .catalog = zeroTime.catalog,
            .startLayout = zeroTime.start,
            .goalLayout = zeroTime.goal,
            .visuals = zeroTime.visuals,
            .lockedBooks = zeroTime.locked,
            .blockedSlots = zeroTime.blocked,
        });
        EXPECT_EQ(c.TimeSeconds(), 0);
    });
}

TEST(BookVisualDescriptor, OverlaysAreNeverAbsent)
{
    const BookVisualDescriptor empty("BOOK_GENERIC", {});
    EXPECT_TRUE(empty.Overlays().empty());
    std::vector<BookOverlayRequest> overlays{
        BookOverlayRequest("A", SpineOverlayUsage::Primary, 1, 0, 0, {}, {}, false)};
    const BookVisualDescriptor one("BOOK_SIZE_S", overlays);
    // Edits the caller's vector after construction; the descriptor must still hold "A", which
    // shows that it took a copy.
    overlays[0].OverlayId = "B";
    ASSERT_EQ(one.Overlays().size(), 1u);
    EXPECT_EQ(one.Overlays()[0].OverlayId, "A");
}

TEST(BookOverlayRequest, ValidNeedsIdAndUsage)
{
    struct Case
    {
        std::string id;
        SpineOverlayUsage usage;
        bool valid;
    };
    // Usage None makes a request invalid even with an id, while Decoy alone is enough. Combined
    // flags such as Secondary with TargetOrder count as a usage too.
    const Case cases[] = {{"X", SpineOverlayUsage::None, false},
                          {"X", SpineOverlayUsage::Decoy, true},
                          {"", SpineOverlayUsage::Primary, false},
                          {"X", SpineOverlayUsage::Secondary | SpineOverlayUsage::TargetOrder, true}};
    for (const Case& c : cases)
    {
        const auto request = SpineOverlayRequestFactory::Create(c.id, c.usage, 3, 2, 5, TargetDisplayMode::OrdinalOnly,
                                                                TargetNumeralStyle::RomanLower, true);
        EXPECT_EQ(request.IsValid(), c.valid) << c.id;
        // The factory must pass all eight values through unchanged and in the constructor's order,
        // for invalid requests as well as valid ones.
        EXPECT_EQ(request, BookOverlayRequest(c.id, c.usage, 3, 2, 5, TargetDisplayMode::OrdinalOnly,
                                              TargetNumeralStyle::RomanLower, true));
    }
}
