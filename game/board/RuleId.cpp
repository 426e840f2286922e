#include "game/board/RuleId.h"

#include <utility>

namespace QLX::Runtime
{

namespace
{
constexpr std::pair<const char*, RuleId> kNames[] = {
    {"None", RuleId::None},
    {"ColorPalette", RuleId::ColorPalette},
    {"Language", RuleId::Language},
    {"Volumes", RuleId::Volumes},
    {"HeightOrder", RuleId::HeightOrder},
    {"Genre", RuleId::Genre},
    {"Alphabetical", RuleId::Alphabetical},
    {"ImageMosaic", RuleId::ImageMosaic},
    {"TargetOrder", RuleId::TargetOrder},
};
} // namespace

Engine::Core::EnumNames<RuleId> RuleIdNames()
{
    return kNames;
}

const char* RuleIdName(RuleId rule)
{
    return Engine::Core::NameIn(RuleIdNames(), rule, "?");
}

} // namespace QLX::Runtime
