#pragma once

#include "platform/cloud/detail/CloudDatabase.h"

#include <mutex>
#include <vector>

namespace Engine::Cloud::detail
{

// Recorded events waiting for the next flush, and whether collection runs.
class AnalyticsBuffer
{
  public:
    static AnalyticsBuffer& Instance();

    std::mutex mutex;
    bool collecting = false;
    std::vector<AnalyticsRow> pending;

    void Reset();
};

} // namespace Engine::Cloud::detail
