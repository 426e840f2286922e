/*
 * Checks how AnswerConverter fills records from cloud JSON. Each record offers a static field list
 * that ties names to members, and the converter matches the answer against it; a record can also
 * define AfterCloudAnswer to read what the list does not cover. The tests pass in untidy, null and
 * wrongly typed answers and look at what was bound, skipped or left at its default.
 */
#include "platform/cloud/AnswerConverter.h"
#include "platform/core/Fields.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace Engine::Cloud
{
namespace
{

struct Delta
{
    std::string id;
    int delta = 0;

    static const Core::FieldList& Fields()
    {
        // Built on the first call and kept for the life of the process, so the returned reference
        // stays valid.
        static const Core::FieldList list = Core::FieldList::Of<Delta>()
                                                .Add("id", &Delta::id, Core::FieldFlags::Authored)
                                                .Add("delta", &Delta::delta, Core::FieldFlags::Authored);
        return list;
    }
};

struct WalletRecord
{
    int coins = 0;
    int timeExtend = 0;

    static const Core::FieldList& Fields()
    {
        static const Core::FieldList list =
            Core::FieldList::Of<WalletRecord>()
                .Add("coins", &WalletRecord::coins, Core::FieldFlags::Authored)
                .Add("timeExtend", &WalletRecord::timeExtend, Core::FieldFlags::Authored);
        return list;
    }
};

struct StateAnswer
{
    WalletRecord wallet;
    std::vector<Delta> items;
    // Starts as true, so a null in the answer that was wrongly read as false would be noticed.
    bool success = true;
    std::map<std::string, int> levels;

    static const Core::FieldList& Fields()
    {
        static const Core::FieldList list = Core::FieldList::Of<StateAnswer>()
                                                .Add("wallet", &StateAnswer::wallet, Core::FieldFlags::Authored)
                                                .Add("items", &StateAnswer::items, Core::FieldFlags::Authored)
                                                .Add("success", &StateAnswer::success, Core::FieldFlags::Authored);
        return list;
    }

    // Maps with text keys are not field-list kinds; the record reads them itself.
    void AfterCloudAnswer(const IO::JsonValue& answer)
    {
        for (const auto& [key, value] : answer.Get("levels").Members())
            levels[key] = value.AsInt32();
    }
};

TEST(AnswerConverter, BindsExactNamesThenNamesDifferingInCase)
{
    // Wallet and COINS differ from the field names only in case and still bind, giving 70.
    // timeExtend has an exact match, so 3 wins over the 9 of timeextend. The bare 7 in items is
    // not an object and is dropped, leaving one entry. The null keeps success at true, and the
    // member named unknown is ignored.
    const auto answer = IO::JsonValue::Parse(
        R"({"Wallet":{"COINS":70,"timeExtend":3,"timeextend":9},"items":[{"Id":"TIME_EXTEND","delta":1},7],
            "success":null,"levels":{"12":3,"x":1},"unknown":true})");
    const StateAnswer state = AnswerConverter<StateAnswer>::Convert(answer);
    EXPECT_EQ(state.wallet.coins, 70);
    EXPECT_EQ(state.wallet.timeExtend, 3);
    ASSERT_EQ(state.items.size(), 1u);
    EXPECT_EQ(state.items[0].id, "TIME_EXTEND");
    EXPECT_EQ(state.items[0].delta, 1);
    EXPECT_TRUE(state.success);
    EXPECT_EQ(state.levels, (std::map<std::string, int>{{"12", 3}, {"x", 1}}));
}

TEST(AnswerConverter, NullAnswersGiveDefaultsOrNone)
{
    // For a null answer a plain record comes back with its defaults, while an optional stays
    // empty, so the caller can tell the two apart.
    EXPECT_EQ(AnswerConverter<WalletRecord>::Convert(IO::JsonValue()).coins, 0);
    EXPECT_FALSE(AnswerConverter<std::optional<WalletRecord>>::Convert(IO::JsonValue()).has_value());
    EXPECT_EQ(AnswerConverter<std::optional<WalletRecord>>::Convert(IO::JsonValue::Parse(R"({"coins":4})"))->coins, 4);
    // Wrongly typed members keep the defaults.
    EXPECT_EQ(AnswerConverter<WalletRecord>::Convert(IO::JsonValue::Parse(R"({"coins":"4","timeExtend":1.5})")).coins,
              0);
}

} // namespace
} // namespace Engine::Cloud
