/*
 * Compares the text given for each value of three board enums with a list in declaration order,
 * and checks that values just outside the list come back as a question mark.
 */
#include "game/board/BoardController.h"
#include "game/board/RuleId.h"
#include "game/board/ShelfValidationResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QLX::Runtime;

namespace
{

// Member i of E must be named names[i]; the value after the last member is unnamed.
template <class E> void ExpectNames(const char* (*nameOf)(E), const std::vector<std::string>& names)
{
    // The expected side is a std::string, so EXPECT_EQ compares text here. The checks below
    // compare two C strings and need EXPECT_STREQ.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(nameOf(static_cast<E>(i)), names[i]);
    EXPECT_STREQ(nameOf(static_cast<E>(names.size())), "?");
    EXPECT_STREQ(nameOf(static_cast<E>(-1)), "?");
}

} // namespace

TEST(BoardEnumNames, EachMemberIsNamedAndAnUnnamedValueIsAQuestionMark)
{
    ExpectNames(&RuleIdName, {"None", "ColorPalette", "Language", "Volumes", "HeightOrder", "Genre", "Alphabetical",
                              "ImageMosaic", "TargetOrder"});
    ExpectNames(&ShelfRuleIssueName, {"None", "MissingData", "GroupMismatch", "OrderMismatch"});
    ExpectNames(&SwapFailureReasonName,
                {"None", "MissingGridOrValidator", "InvalidIndex", "SlotBlocked", "BookLocked", "SwapNotApplied"});
    // The last members are pinned by number as well: nine names end at 8 and six names end at 5.
    EXPECT_EQ(static_cast<int>(RuleId::TargetOrder), 8);
    EXPECT_EQ(static_cast<int>(BoardController::SwapFailureReason::SwapNotApplied), 5);
}
