#pragma once

#include <string>

namespace Engine::Ads
{

// An error the ad SDK reports through its failure events; prints as text.
struct AdError
{
    int Code = 0;
    std::string Message;

    // "<message> (code <n>)".
    std::string ToString() const;

    static constexpr int NotInitialized = 1;
    static constexpr int NoFill = 204;
    static constexpr int NotReady = 300;
    static constexpr int InvalidAppKey = 401;
    static constexpr int Scripted = 500;
};

} // namespace Engine::Ads
