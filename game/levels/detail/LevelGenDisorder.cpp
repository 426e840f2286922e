/*
 * Turns a solved board into the scrambled one a level starts from, then works out its time limit
 * and its locked books and blocked slots. Run copies the goal into ctx.start, scrambles it by
 * cycles or by plain swaps, and then passes it through correction steps that reject solved boards,
 * completed shelves, too few needed swaps and too many books already in place. The steps share
 * ctx.start, the generator and the counters in the context. Many of them swap books without
 * updating the counters, so a Recount has to follow before the counters are read. The retry loops
 * are bounded, so a correction is an effort and not a guarantee.
 */
#include "game/levels/detail/LevelGenDisorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/board/BoardGrid.h"
#include "game/board/BoardState.h"
#include "game/board/BoardValidator.h"
#include "game/board/RulePrimaryGroup.h"
#include "game/board/RuleSecondaryOrder.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/SubtractiveRandom.h"

namespace QLX::Runtime::detail
{

namespace
{

// Upper limits for the retry loops below. A random swap can miss its aim or undo an earlier one,
// and small boards may not be able to meet a target, so the loops give up and keep the layout they
// have reached. Changing a limit can change how many numbers are drawn, and with that the level a
// seed produces.
constexpr int32_t kChallengeRounds = 32;
constexpr int32_t kShelfRounds = 32;
constexpr int32_t kBreakShelfAttempts = 16;
constexpr int32_t kOtherShelfDraws = 20;
constexpr int32_t kMinSwapRounds = 256;
constexpr int32_t kEntropyAttempts = 32;
constexpr int32_t kSecondShelfRedraws = 8;
constexpr int32_t kCorrectSlotRounds = 256;
constexpr int32_t kBasicRounds = 32;

int32_t WrapAdd(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, while unsigned arithmetic wraps, so INT32_MAX plus 1
    // comes out as INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Converts like the hardware truncation the levels were made with: NaN and out-of-range values give INT32_MIN.
int32_t TruncateToInt(double value)
{
    // The test is negated on purpose: comparisons with NaN are false, so NaN lands in this branch
    // too. Casting a double outside the int32_t range would be undefined.
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void SwapSlots(std::vector<int32_t>& layout, int32_t a, int32_t b)
{
    std::swap(layout[static_cast<size_t>(a)], layout[static_cast<size_t>(b)]);
}

// Goes from slot to book id through ctx.start, and from id to data through the catalog. Neither
// index is checked, so the slot must be on the board and the id must be a valid catalog position.
const BookMeta& BookAt(const LevelGenContext& ctx, int32_t slot)
{
    return ctx.catalog[static_cast<size_t>(ctx.start[static_cast<size_t>(slot)])];
}

// Validates candidate layouts against the goal with the level's rules; the goal state is built once.
class LayoutChecker
{
  public:
    explicit LayoutChecker(const LevelGenContext& ctx)
        : _ctx(ctx), _goal(std::make_shared<BoardState>(ctx.shape, ctx.catalog, ctx.goal)),
          _validator(ctx.profile.primaryRule, ctx.profile.secondaryRule, ctx.bands)
    {
    }

    BoardValidationResult Evaluate() const
    {
        // The start state is built anew on every call, so swaps made in ctx.start since the last
        // call are seen. This lets the correction loops keep one checker while they change the
        // layout.
        BoardGrid grid(std::make_shared<BoardState>(_ctx.shape, _ctx.catalog, _ctx.start), _goal);
        return _validator.Evaluate(grid);
    }

  private:
    // Held by reference, so the context must outlive the checker.
    const LevelGenContext& _ctx;
    std::shared_ptr<BoardState> _goal;
    BoardValidator _validator;
};

// Whether two books are worth exchanging: they must differ in the value the level's rules look at.
bool ShouldSwap(const LevelGenContext& ctx, int32_t slotA, int32_t slotB)
{
    const RuleId primary = ctx.profile.primaryRule;
    const RuleId secondary = ctx.profile.secondaryRule;
    if (primary == RuleId::None && secondary == RuleId::None)
        return true;
    const BookMeta& a = BookAt(ctx, slotA);
    const BookMeta& b = BookAt(ctx, slotB);
    int32_t va = -1;
    int32_t vb = -1;
    // A supported primary rule decides alone; the secondary rule is looked at only when there is
    // no such primary. A book without a value for the deciding rule makes the pair unsuitable.
    if (RulePrimaryGroup::Supports(primary))
    {
        return RulePrimaryGroup::TryGetValue(a, primary, va) && RulePrimaryGroup::TryGetValue(b, primary, vb) &&
               va != vb;
    }
    if (RuleSecondaryOrder::Supports(secondary))
    {
        return RuleSecondaryOrder::TryGetValue(a, secondary, va) && RuleSecondaryOrder::TryGetValue(b, secondary, vb) &&
               va != vb;
    }
    return true;
}

// Refreshes three counters, since CountCycles also writes ctx.minSwaps through its last argument.
// Needed after ctx.start has been changed by code that leaves the counters alone.
void Recount(LevelGenContext& ctx)
{
    ctx.misplacements = LevelGenDisorder::CountMisplacements(ctx.start, ctx.goal);
    ctx.cycles = LevelGenDisorder::CountCycles(ctx.start, ctx.goal, ctx.minSwaps);
}

// Caps the drawn number first by the misplaced books and then by the books standing on a wrong
// shelf: a draw of 5 with 4 misplaced, 3 of them on a wrong shelf, gives 3. ctx.misplacements must
// be current when this is called.
void DrawDecoys(LevelGenContext& ctx)
{
    const LevelGenProfile& p = ctx.profile;
    int32_t decoys = ctx.random.Next(p.decoysMin, WrapAdd(p.decoysMax, 1));
    decoys = std::max(0, decoys);
    decoys = std::min(decoys, ctx.misplacements);
    ctx.decoys = std::min(decoys, LevelGenDisorder::CountPrimaryViolations(ctx));
}

// Moves the book of the last listed slot to the first and every other one a place along the list.
void ApplyCycle(std::vector<int32_t>& layout, const std::vector<int32_t>& cycle)
{
    // With slots 2, 5, 7 holding A, B, C, the result is C, A, B. The list must not be empty.
    const int32_t carried = layout[static_cast<size_t>(cycle.back())];
    // Runs from the back so that a book is copied onward before its slot is overwritten.
    for (size_t i = cycle.size() - 1; i > 0; --i)
    {
        layout[static_cast<size_t>(cycle[i])] = layout[static_cast<size_t>(cycle[i - 1])];
    }
    layout[static_cast<size_t>(cycle.front())] = carried;
}

// Lists the slots of one row, shuffles them and keeps the first few, which makes the slots
// distinct without redrawing. A row with fewer than two columns returns false before using a
// random number, and ApplyCycles then picks from the whole board.
bool TryCollectRowCycle(LevelGenContext& ctx, int32_t shelf, int32_t row, int32_t length, std::vector<int32_t>& cycle)
{
    // A scratch buffer in the context, refilled on each call; its old content has no meaning.
    std::vector<int32_t>& rowSlots = ctx.rowSlots;
    rowSlots.clear();
    const int32_t first = ctx.shape.ToIndex(shelf, row, 0);
    const int32_t columns = ctx.shape.GetColumns(shelf);
    for (int32_t c = 0; c < columns; ++c)
        rowSlots.push_back(first + c);
    if (rowSlots.size() < 2)
        return false;
    LevelGenDisorder::ShuffleList(rowSlots, ctx.random);
    const size_t take = std::min(static_cast<size_t>(length), rowSlots.size());
    cycle.assign(rowSlots.begin(), rowSlots.begin() + static_cast<std::ptrdiff_t>(take));
    return cycle.size() >= 2;
}

// Draws slots from the whole board and skips repeats, so a cycle of k slots really moves k books.
// The number of draws therefore varies with the repeats.
void TryCollectRandomCycle(LevelGenContext& ctx, int32_t length, std::vector<int32_t>& cycle)
{
    const int32_t n = ctx.SlotCount();
    cycle.clear();
    std::vector<bool> seen(static_cast<size_t>(n), false);
    int32_t seenCount = 0;
    const size_t wanted = static_cast<size_t>(std::min(length, n));
    while (cycle.size() < wanted && seenCount < n)
    {
        const int32_t slot = ctx.random.Next(n);
        if (seen[static_cast<size_t>(slot)])
            continue;
        seen[static_cast<size_t>(slot)] = true;
        ++seenCount;
        cycle.push_back(slot);
    }
}

// Cycles are applied one after another to the same layout, so a later one may join, split or undo
// earlier ones. The count passed in is thus not the final number of cycles, which the caller has
// to measure.
void ApplyCycles(LevelGenContext& ctx, int32_t count)
{
    const int32_t n = ctx.SlotCount();
    std::vector<int32_t> cycle;
    for (int32_t k = 0; k < count; ++k)
    {
        cycle.clear();
        int32_t length = ctx.random.Next(2, WrapAdd(ctx.profile.maxCycleLength, 1));
        const double roll = ctx.random.NextDouble();
        // Keeps the length between 2 and the number of slots. On a one-slot board the collected
        // cycle stays shorter than 2 and is not applied.
        length = length < 2 ? 2 : std::min(length, n);
        bool collected = false;
        // With a chance of 0.25, a roll of 0.1 picks slots across the board and a roll of 0.6
        // stays within the row of a random slot. Length and roll are both drawn before this
        // choice.
        if (!(roll < static_cast<double>(ctx.profile.crossShelfCycleChance)))
        {
            const int32_t slot = ctx.random.Next(n);
            int32_t shelf = 0;
            int32_t row = 0;
            int32_t column = 0;
            ctx.shape.ToCoordinates(slot, shelf, row, column);
            collected = TryCollectRowCycle(ctx, shelf, row, length, cycle);
        }
        if (!collected)
            TryCollectRandomCycle(ctx, length, cycle);
        if (cycle.size() >= 2)
            ApplyCycle(ctx.start, cycle);
    }
}

// Swaps random pairs until enough books are misplaced. The counter is adjusted rather than
// recomputed, so it must be correct on entry. Cycles and minSwaps are left stale.
void EnsureMisplacements(LevelGenContext& ctx, int32_t target)
{
    const int32_t n = ctx.SlotCount();
    // Some swaps bring books home and lower the count, so the attempts are limited. The 64-bit
    // product cannot overflow.
    const int64_t limit = 8LL * target;
    int64_t attempts = 0;
    while (ctx.misplacements < target && attempts < limit)
    {
        const int32_t a = ctx.random.Next(n);
        const int32_t b = ctx.random.Next(n);
        ++attempts;
        if (a == b)
            continue;
        const auto wrong = [&ctx](int32_t s)
        { return ctx.start[static_cast<size_t>(s)] != ctx.goal[static_cast<size_t>(s)] ? 1 : 0; };
        // A swap touches two slots, so comparing those before and after is enough. Two correct
        // books exchanged add 2; a pair that swaps home subtracts 2.
        const int32_t before = wrong(a) + wrong(b);
        SwapSlots(ctx.start, a, b);
        ctx.misplacements += wrong(a) + wrong(b) - before;
    }
}

// Groups the slots by the primary value of the book they hold now, then exchanges a random book
// from each of two different groups. Returns false without a swap when the rule is unsupported or
// fewer than two values occur, so the caller can try another way.
bool TryBreakPrimaryRule(LevelGenContext& ctx)
{
    const RuleId primary = ctx.profile.primaryRule;
    if (!RulePrimaryGroup::Supports(primary))
        return false;
    std::vector<int32_t> groupValues;
    std::vector<std::vector<int32_t>> groupSlots;
    for (int32_t slot = 0; slot < ctx.SlotCount(); ++slot)
    {
        int32_t value = -1;
        if (!RulePrimaryGroup::TryGetValue(BookAt(ctx, slot), primary, value))
            continue;
        // New values are appended as the slots are scanned, so group order follows from the layout
        // and a drawn index picks the same group for the same seed.
        const auto it = std::find(groupValues.begin(), groupValues.end(), value);
        if (it == groupValues.end())
        {
            groupValues.push_back(value);
            groupSlots.push_back({slot});
        }
        else
        {
            groupSlots[static_cast<size_t>(it - groupValues.begin())].push_back(slot);
        }
    }
    const int32_t count = static_cast<int32_t>(groupSlots.size());
    if (count < 2)
        return false;
    const int32_t first = ctx.random.Next(count);
    int32_t second = ctx.random.Next(count);
    // Can end only because at least two groups exist.
    while (second == first)
        second = ctx.random.Next(count);
    const std::vector<int32_t>& a = groupSlots[static_cast<size_t>(first)];
    const std::vector<int32_t>& b = groupSlots[static_cast<size_t>(second)];
    const int32_t slotA = a[static_cast<size_t>(ctx.random.Next(static_cast<int32_t>(a.size())))];
    const int32_t slotB = b[static_cast<size_t>(ctx.random.Next(static_cast<int32_t>(b.size())))];
    SwapSlots(ctx.start, slotA, slotB);
    return true;
}

// Finds the first pair in slot order whose later book has the larger value and swaps it, without a
// random draw. Values 3, 1, 2 become 3, 2, 1. Returns false when no later value is larger than an
// earlier one, for example when all are equal.
bool TryBreakSecondaryRule(LevelGenContext& ctx)
{
    const RuleId secondary = ctx.profile.secondaryRule;
    if (!RuleSecondaryOrder::Supports(secondary))
        return false;
    std::vector<std::pair<int32_t, int32_t>> ordered;
    for (int32_t slot = 0; slot < ctx.SlotCount(); ++slot)
    {
        int32_t value = -1;
        if (RuleSecondaryOrder::TryGetValue(BookAt(ctx, slot), secondary, value))
            ordered.emplace_back(slot, value);
    }
    for (size_t i = 0; i < ordered.size(); ++i)
    {
        for (size_t j = i + 1; j < ordered.size(); ++j)
        {
            if (ordered[i].second < ordered[j].second)
            {
                SwapSlots(ctx.start, ordered[i].first, ordered[j].first);
                return true;
            }
        }
    }
    return false;
}

bool TryBreakShelf(LevelGenContext& ctx, int32_t shelf)
{
    const int32_t shelves = ctx.shape.Shelves();
    const int32_t rowStart = ctx.shape.ToIndex(shelf, 0, 0);
    const int32_t rowCount = std::max(1, ctx.shape.GetColumns(shelf));
    // Stays the same shelf when the board has a single shelf or the draws keep hitting it; the
    // swap then happens inside the shelf.
    int32_t other = shelf;
    if (shelves >= 2)
    {
        for (int32_t k = 0; k < kOtherShelfDraws; ++k)
        {
            const int32_t drawn = ctx.random.Next(shelves);
            if (drawn != shelf)
            {
                other = drawn;
                break;
            }
        }
    }
    const int32_t otherStart = ctx.shape.ToIndex(other, 0, 0);
    const int32_t otherCount = std::max(1, ctx.shape.GetColumns(other));
    // A pair that is the same slot, or that ShouldSwap refuses, costs an attempt. Exchanging books
    // of equal value would leave the shelf as complete as before.
    for (int32_t attempt = 0; attempt < kBreakShelfAttempts; ++attempt)
    {
        const int32_t a = rowStart + ctx.random.Next(rowCount);
        const int32_t b = otherStart + ctx.random.Next(otherCount);
        if (a == b)
            continue;
        if (!ShouldSwap(ctx, a, b))
            continue;
        SwapSlots(ctx.start, a, b);
        return true;
    }
    return false;
}

// Exchanges two books that differ under the rules, preferably from two shelves. False means that
// no attempt found a suitable pair and the layout is unchanged.
bool TryEntropySwap(LevelGenContext& ctx)
{
    const int32_t m = std::max(1, ctx.shape.Shelves());
    for (int32_t attempt = 0; attempt < kEntropyAttempts; ++attempt)
    {
        const int32_t s1 = ctx.random.Next(m);
        int32_t s2 = s1;
        if (m > 1)
        {
            s2 = ctx.random.Next(m);
            // After these redraws both picks may still name one shelf, which is why the slots are
            // compared below.
            for (int32_t k = 0; k < kSecondShelfRedraws && s2 == s1; ++k)
                s2 = ctx.random.Next(m);
        }
        // The two columns are drawn in separate statements, which fixes the order of the draws.
        const int32_t a = ctx.shape.ToIndex(s1, 0, ctx.random.Next(std::max(1, ctx.shape.GetColumns(s1))));
        const int32_t b = ctx.shape.ToIndex(s2, 0, ctx.random.Next(std::max(1, ctx.shape.GetColumns(s2))));
        if (a == b)
            continue;
        if (!ShouldSwap(ctx, a, b))
            continue;
        SwapSlots(ctx.start, a, b);
        return true;
    }
    return false;
}

} // namespace

void LevelGenDisorder::Run(LevelGenContext& ctx)
{
    if (ctx.profile.useAdvancedDisorder)
    {
        CreateStartLayoutAdvanced(ctx);
    }
    else
    {
        CreateStartLayoutBasic(ctx);
        // The basic path leaves only the misplacements counted, while the advanced path has
        // already done both of these steps itself.
        ctx.cycles = CountCycles(ctx.start, ctx.goal, ctx.minSwaps);
        DrawDecoys(ctx);
    }
    // No needed swaps means that the scramble cancelled itself out. Exchanging two neighbours
    // gives the later steps an unsolved permutation to work on.
    if (ctx.minSwaps == 0)
    {
        ForceDeshuffle(ctx);
        Recount(ctx);
        ctx.decoys = std::min(ctx.decoys, ctx.misplacements);
    }
    EnsureLayoutChallenging(ctx);
    EnsureShelvesNotCompleted(ctx);
    // The target grows with the bands: 3 bands ask for 9 swaps, and 0 bands still ask for 2.
    EnsureMinSwaps(ctx, std::max(2, 3 * ctx.bands));
    ReduceCorrectSlots(ctx);
    // The corrections may have swapped books after the last count, so the counters are taken again
    // before decoys are capped by them.
    Recount(ctx);
    ctx.decoys = std::min(ctx.decoys, ctx.misplacements);
}

void LevelGenDisorder::CreateStartLayoutAdvanced(LevelGenContext& ctx)
{
    const LevelGenProfile& p = ctx.profile;
    const int32_t n = ctx.SlotCount();
    ctx.start = ctx.goal;

    int32_t cycles = ctx.random.Next(p.cyclesMin, WrapAdd(p.cyclesMax, 1));
    // A cycle needs two slots, so 9 slots allow at most 4 separate cycles.
    cycles = cycles < 1 ? 1 : std::min(cycles, n / 2);
    ApplyCycles(ctx, cycles);

    // EnsureMisplacements adjusts this number step by step and needs a true value to begin with.
    ctx.misplacements = CountMisplacements(ctx.start, ctx.goal);
    int32_t target = ctx.random.Next(p.misplacementsMin, WrapAdd(p.misplacementsMax, 1));
    target = target < 1 ? 1 : std::min(target, n - 1);
    EnsureMisplacements(ctx, target);

    // The extra swaps changed the cycles as well, and DrawDecoys reads the misplacements, so the
    // count comes first.
    Recount(ctx);
    DrawDecoys(ctx);
}

// Shuffles until the number of misplaced books falls within the profile's range. A number of swaps
// does not fix that count: 4 swaps misplace up to 8 books, or fewer when they share slots. Each
// round continues from the previous layout instead of going back to the goal.
void LevelGenDisorder::CreateStartLayoutBasic(LevelGenContext& ctx)
{
    const LevelGenProfile& p = ctx.profile;
    const int32_t n = ctx.SlotCount();
    ctx.start = ctx.goal;
    int32_t swaps = ctx.random.Next(p.misplacementsMin, WrapAdd(p.misplacementsMax, 1));
    swaps = swaps < 1 ? 1 : std::min(swaps, n);
    for (int32_t round = 0; round < kBasicRounds; ++round)
    {
        Shuffle(ctx, swaps);
        ctx.misplacements = CountMisplacements(ctx.start, ctx.goal);
        if (ctx.misplacements >= p.misplacementsMin && ctx.misplacements <= p.misplacementsMax)
            return;
    }
    // The range was not hit in any round, so one more shuffle follows and its result is accepted
    // whatever the count.
    Shuffle(ctx, std::max(2, p.misplacementsMin));
    ctx.misplacements = CountMisplacements(ctx.start, ctx.goal);
}

void LevelGenDisorder::Shuffle(LevelGenContext& ctx, int32_t count)
{
    const int32_t n = ctx.SlotCount();
    // One slot has no second slot to swap with; drawing "until it differs" would never end.
    if (n < 2)
        return;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t a = ctx.random.Next(n);
        int32_t b = ctx.random.Next(n);
        while (b == a)
            b = ctx.random.Next(n);
        SwapSlots(ctx.start, a, b);
    }
}

// Swaps a random slot with the next index. The modulo joins the end to the beginning: on 12 slots,
// slot 11 swaps with slot 0. The counters are not updated.
void LevelGenDisorder::ForceDeshuffle(LevelGenContext& ctx)
{
    const int32_t n = ctx.SlotCount();
    if (n < 2)
        return;
    const int32_t a = ctx.random.Next(n);
    SwapSlots(ctx.start, a, (a + 1) % n);
}

// A Fisher-Yates shuffle from the back: position i - 1 gets an element from the part not yet
// fixed, possibly its own. A list of 4 uses three draws, and lists of 0 or 1 use none.
void LevelGenDisorder::ShuffleList(std::vector<int32_t>& list, SubtractiveRandom& random)
{
    for (int32_t i = static_cast<int32_t>(list.size()); i > 1; --i)
    {
        const int32_t j = random.Next(i);
        std::swap(list[static_cast<size_t>(i - 1)], list[static_cast<size_t>(j)]);
    }
}

int32_t LevelGenDisorder::CountMisplacements(const std::vector<int32_t>& start, const std::vector<int32_t>& goal)
{
    const size_t n = std::min(start.size(), goal.size());
    int32_t count = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (start[i] != goal[i])
            ++count;
    }
    return count;
}

// Follows each book from its slot to the slot where it belongs until the chain closes. With goal
// 0, 1, 2, 3 and start 1, 2, 0, 3, the chain runs through slots 0, 1, 2 and back: one cycle of
// length 3, so minSwaps is 2. Book 3 is at home and forms a chain of length 1, which is not
// counted.
int32_t LevelGenDisorder::CountCycles(const std::vector<int32_t>& start, const std::vector<int32_t>& goal,
                                      int32_t& minSwaps)
{
    minSwaps = 0;
    const size_t n = std::min(start.size(), goal.size());
    // Where each book belongs; a book the goal does not place closes its chain.
    std::vector<int32_t> home(n, -1);
    for (size_t slot = 0; slot < n; ++slot)
    {
        const int32_t book = goal[slot];
        if (book >= 0 && static_cast<size_t>(book) < n)
            home[static_cast<size_t>(book)] = static_cast<int32_t>(slot);
    }
    std::vector<bool> visited(n, false);
    int32_t cycles = 0;
    for (size_t slot = 0; slot < n; ++slot)
    {
        if (visited[slot])
            continue;
        int32_t length = 0;
        size_t current = slot;
        while (!visited[current])
        {
            visited[current] = true;
            ++length;
            const int32_t book = start[current];
            if (book < 0 || static_cast<size_t>(book) >= n || home[static_cast<size_t>(book)] < 0)
                break;
            current = static_cast<size_t>(home[static_cast<size_t>(book)]);
        }
        if (length >= 2)
        {
            ++cycles;
            // A swap can bring one book of the cycle home, and the last swap brings home two,
            // hence one less than the length.
            minSwaps += length - 1;
        }
    }
    return cycles;
}

// Counts books whose shelf differs from their goal shelf; a book in the wrong column of the right
// shelf does not count. The rule itself is not consulted. Books without a place in the goal are
// skipped.
int32_t LevelGenDisorder::CountPrimaryViolations(const LevelGenContext& ctx)
{
    const int32_t n = ctx.SlotCount();
    std::vector<int32_t> home(static_cast<size_t>(n), -1);
    for (int32_t slot = 0; slot < n; ++slot)
    {
        const int32_t book = ctx.goal[static_cast<size_t>(slot)];
        if (book >= 0 && book < n)
            home[static_cast<size_t>(book)] = slot;
    }
    int32_t violations = 0;
    for (int32_t slot = 0; slot < n; ++slot)
    {
        const int32_t book = ctx.start[static_cast<size_t>(slot)];
        if (book < 0 || book >= n || home[static_cast<size_t>(book)] < 0)
            continue;
        int32_t shelfHere = 0, shelfHome = 0, row = 0, column = 0;
        ctx.shape.ToCoordinates(slot, shelfHere, row, column);
        ctx.shape.ToCoordinates(home[static_cast<size_t>(book)], shelfHome, row, column);
        if (shelfHere != shelfHome)
            ++violations;
    }
    return violations;
}

// Builds a complete checker, goal state included, for a single answer. Loops should hold their own
// LayoutChecker instead.
bool LevelGenDisorder::IsLayoutSolved(const LevelGenContext& ctx)
{
    return LayoutChecker(ctx).Evaluate().IsSolved();
}

// Makes one change per round and validates again, since a swap may lead to another solved board.
// The primary rule is tried first, then the secondary one, and a neighbour swap is left for boards
// where neither can be broken.
void LevelGenDisorder::EnsureLayoutChallenging(LevelGenContext& ctx)
{
    const LayoutChecker checker(ctx);
    for (int32_t round = 0; round < kChallengeRounds; ++round)
    {
        if (!checker.Evaluate().IsSolved())
            return;
        if (TryBreakPrimaryRule(ctx))
            continue;
        if (TryBreakSecondaryRule(ctx))
            continue;
        ForceDeshuffle(ctx);
    }
}

void LevelGenDisorder::EnsureShelvesNotCompleted(LevelGenContext& ctx)
{
    // Without a supported rule there is no value by which a shelf could be broken up.
    if (!RulePrimaryGroup::Supports(ctx.profile.primaryRule) &&
        !RuleSecondaryOrder::Supports(ctx.profile.secondaryRule))
    {
        return;
    }
    const LayoutChecker checker(ctx);
    for (int32_t round = 0; round < kShelfRounds; ++round)
    {
        const BoardValidationResult result = checker.Evaluate();
        std::vector<int32_t> completed;
        for (const ShelfValidationResult& row : result.ShelfResults())
        {
            if (row.PrimaryValid && row.SecondaryValid)
                completed.push_back(row.Shelf);
        }
        if (completed.empty())
            return;
        for (int32_t shelf : completed)
        {
            // Stops after the first successful swap, because it may also have changed another
            // shelf and made this result outdated. The next round validates afresh. A shelf that
            // cannot be broken lets the next one have its turn.
            if (TryBreakShelf(ctx, shelf))
                break;
        }
    }
}

// Adds swaps until the shortest solution is long enough. On a permutation one swap either joins
// two cycles, raising minSwaps by 1, or splits one, lowering it by 1, so progress is not steady
// and the target may be missed when the rounds run out.
void LevelGenDisorder::EnsureMinSwaps(LevelGenContext& ctx, int32_t target)
{
    if (target < 1)
        return;
    Recount(ctx);
    for (int32_t round = 0; round < kMinSwapRounds && ctx.minSwaps < target; ++round)
    {
        if (!TryEntropySwap(ctx))
            ForceDeshuffle(ctx);
        // The swap may have completed a shelf, and repairing that swaps again, so the recount has
        // to come last.
        EnsureShelvesNotCompleted(ctx);
        Recount(ctx);
    }
}

void LevelGenDisorder::ReduceCorrectSlots(LevelGenContext& ctx)
{
    if (ctx.start.empty() || ctx.goal.empty())
        return;
    const int32_t n = ctx.SlotCount();
    const float share = std::clamp(ctx.profile.maxCorrectSlotsPercent, 0.0f, 1.0f);
    const float product = std::floor(share * static_cast<float>(n));
    // The allowed number is rounded down: a share of 0.25 on 30 slots allows 7. A product that is
    // not finite allows 0.
    const int32_t allowed = std::isfinite(product) && product >= 0.0f ? static_cast<int32_t>(product) : 0;
    ctx.misplacements = CountMisplacements(ctx.start, ctx.goal);
    int32_t correct = n - ctx.misplacements;
    if (correct <= allowed)
        return;

    // Collected once, before the first rotation; later rounds reshuffle these same slots.
    std::vector<int32_t> listed;
    for (int32_t slot = 0; slot < n; ++slot)
    {
        if (ctx.start[static_cast<size_t>(slot)] == ctx.goal[static_cast<size_t>(slot)])
            listed.push_back(slot);
    }
    if (listed.size() < 2)
        return;

    const int32_t minSwapTarget = std::max(2, 3 * ctx.bands);
    for (int32_t round = 0; round < kCorrectSlotRounds; ++round)
    {
        ShuffleList(listed, ctx.random);
        // Takes as many slots as there are correct books too many, but at least two, since one
        // slot cannot rotate. With 12 correct and 7 allowed, 5 slots take part.
        const size_t k = std::min(listed.size(), static_cast<size_t>(std::max(2, correct - allowed)));
        const int32_t firstBook = ctx.start[static_cast<size_t>(listed[0])];
        // Moves the books one place towards the front of the list, and the saved first book goes
        // to the end. In the first round the chosen slots all hold their own book, so all of them
        // become wrong.
        for (size_t i = 0; i + 1 < k; ++i)
        {
            ctx.start[static_cast<size_t>(listed[i])] = ctx.start[static_cast<size_t>(listed[i + 1])];
        }
        ctx.start[static_cast<size_t>(listed[k - 1])] = firstBook;
        // The rotation may have solved a shelf or shortened the solution, so the earlier
        // corrections run again. They can also send books home, which is why the correct slots are
        // counted afresh.
        EnsureLayoutChallenging(ctx);
        EnsureShelvesNotCompleted(ctx);
        EnsureMinSwaps(ctx, minSwapTarget);
        ctx.misplacements = CountMisplacements(ctx.start, ctx.goal);
        correct = n - ctx.misplacements;
        if (correct <= allowed)
            return;
    }
}

int32_t LevelGenDisorder::RoundToInt(float value)
{
    const double x = value;
    // A value of 2147483647.5 would round to 2147483648, which no longer fits, so it is excluded.
    if (!(x >= -2147483648.0 && x < 2147483647.5))
        return std::numeric_limits<int32_t>::min();
    double rounded = std::floor(x);
    const double diff = x - rounded;
    // A tie goes up only from an odd floor: 2.5 stays 2, 3.5 becomes 4 and -1.5 becomes -2.
    // Comparing with != 0.0 also covers negative odd numbers, where fmod gives -1.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(rounded, 2.0) != 0.0))
        rounded += 1.0;
    return TruncateToInt(rounded);
}

// Multiplies the time per swap by the swaps and a buffer, then rounds up to a step q of at least
// 5. With 4 seconds plus 2 extra per swap, 10 swaps, a buffer from 0 to 0.5 and q = 10, that is 60
// * 1.25 = 75, rounded up to 80. A cap of 60 would then give 60.
int32_t LevelGenDisorder::ComputeTimeSeconds(const LevelGenProfile& profile, float estimatedSwaps)
{
    const int32_t q = std::max(5, profile.timeQuantization.x);
    const float perSwapExtra =
        (profile.complexityPrimary + profile.complexitySecondary) + profile.complexityDecoy * 0.5f;
    const float factor = (profile.skillBufferMin + (profile.skillBufferMax - profile.skillBufferMin) * 0.5f) + 1.0f;
    const float seconds = (profile.swapTargetSeconds * estimatedSwaps + perSwapExtra * estimatedSwaps) * factor;
    const int32_t steps = TruncateToInt(std::ceil(static_cast<double>(seconds / static_cast<float>(q))));
    const int32_t total = WrapMul(steps, q);
    // An unusable time arrives as INT32_MIN steps; the wrapped product is 0 for an even q and
    // INT32_MIN for an odd one, so both end here with the shortest time.
    if (total < q)
        return q;
    return std::min(total, std::max(q, profile.timeQuantization.y));
}

LockData LevelGenDisorder::CreateLockData(const BoardDimensions& shape, const std::vector<int32_t>& start,
                                          const std::vector<int32_t>& goal, int32_t bookCount,
                                          const LevelGenProfile& profile, SubtractiveRandom& random)
{
    LockData data;
    const int32_t n = shape.TotalSlots();
    data.lockedBooks.assign(static_cast<size_t>(std::max(0, bookCount)), false);
    data.blockedSlots.assign(static_cast<size_t>(std::max(0, n)), false);
    if (start.empty() || goal.empty())
        return data;

    // The smallest of the three sizes keeps every candidate a valid index into start, goal and
    // blockedSlots.
    const size_t slots = std::min({start.size(), goal.size(), data.blockedSlots.size()});
    std::vector<int32_t> candidates;
    for (size_t slot = 0; slot < slots; ++slot)
    {
        // Slots that already hold their goal book are preferred, as locking those cannot pin a
        // book in a wrong place.
        if (start[slot] == goal[slot])
            candidates.push_back(static_cast<int32_t>(slot));
    }
    if (candidates.empty())
    {
        for (size_t slot = 0; slot < slots; ++slot)
            candidates.push_back(static_cast<int32_t>(slot));
    }
    const int32_t candidateCount = static_cast<int32_t>(candidates.size());

    // The setting works as a fraction: 0.25 of 30 books is 7.5, rounded to 8, and with 3
    // candidates cut to 3. The INT32_MIN that RoundToInt gives for NaN becomes 0.
    const int32_t lockCount =
        std::clamp(RoundToInt(profile.lockedBooksPercent * static_cast<float>(bookCount)), 0, candidateCount);
    if (lockCount > 0)
    {
        ShuffleList(candidates, random);
        for (int32_t i = 0; i < lockCount; ++i)
        {
            const int32_t book = start[static_cast<size_t>(candidates[static_cast<size_t>(i)])];
            if (book >= 0 && static_cast<size_t>(book) < data.lockedBooks.size())
            {
                data.lockedBooks[static_cast<size_t>(book)] = true;
            }
        }
    }

    const int32_t blockCount =
        std::clamp(RoundToInt(profile.blockedSlotsPercent * static_cast<float>(n)), 0, candidateCount);
    if (blockCount > 0)
    {
        // Reshuffles the same candidates, so blocked slots are picked independently of the locked
        // books. A count of 0 skips the shuffle and its draws.
        ShuffleList(candidates, random);
        for (int32_t i = 0; i < blockCount; ++i)
        {
            data.blockedSlots[static_cast<size_t>(candidates[static_cast<size_t>(i)])] = true;
        }
    }
    return data;
}

} // namespace QLX::Runtime::detail
