#pragma once

#include <cstdint>

namespace DIVovoziDozo::Services::Save
{

// Which running platform a cloud-save entry applies to.
enum class CloudSavePlatform : std::int32_t
{
    Any = 0,
    Android = 1,
    iOS = 2,
};

} // namespace DIVovoziDozo::Services::Save
