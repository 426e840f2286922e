#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/board/BookMeta.h"
#include "game/board/BookOverlayRequest.h"
#include "game/board/BookVisualDescriptor.h"

namespace QLX::Runtime
{
class LevelGenProfile;
}

namespace QLX::Runtime::detail
{

// Which book template and spine overlays each generated book shows; no random draw happens here.
class LevelGenVisuals
{
  public:
    static std::vector<BookVisualDescriptor> CreateVisualDescriptors(const std::vector<BookMeta>& catalog,
                                                                     bool enableTargetOrdinal,
                                                                     const LevelGenProfile& profile);

    static std::string ConvertLetter(int32_t index);
    static std::string FormatIndexedId(const std::string& prefix, int32_t index);
    static std::string FormatVolumeId(int32_t index);
    static std::string FormatImageMosaicOverlayId(int32_t targetId, int32_t targetIcon);
    static std::string FormatImageMosaicImageMarkerId(int32_t targetId);
    static std::string ConvertToRoman(int32_t value);
    // Adds, replaces or drops an overlay so a book keeps at most three, preferring higher priorities.
    static void TryAddOverlay(std::vector<BookOverlayRequest>& overlays, const BookOverlayRequest& overlay);
};

} // namespace QLX::Runtime::detail
