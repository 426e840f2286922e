#include "game/board/RuleId.h"

namespace QLX::Runtime
{

const char* RuleIdName(RuleId rule)
{
    switch (rule)
    {
    case RuleId::None:
        return "None";
    case RuleId::ColorPalette:
        return "ColorPalette";
    case RuleId::Language:
        return "Language";
    case RuleId::Volumes:
        return "Volumes";
    case RuleId::HeightOrder:
        return "HeightOrder";
    case RuleId::Genre:
        return "Genre";
    case RuleId::Alphabetical:
        return "Alphabetical";
    case RuleId::ImageMosaic:
        return "ImageMosaic";
    case RuleId::TargetOrder:
        return "TargetOrder";
    }
    return "?";
}

} // namespace QLX::Runtime
