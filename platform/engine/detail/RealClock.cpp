#include "platform/engine/detail/RealClock.h"

#include <chrono>

namespace Engine::World::detail
{

double RealNowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Engine::World::detail
