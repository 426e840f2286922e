/*
 * Keeps one process-wide callback and asks it afresh on each Id call, caching no result; without a
 * callback the id is blank.
 */
#include "game/board/CurrentEnvironment.h"

#include <utility>

namespace QLX::Runtime
{

namespace
{
std::function<std::string()>& Provider()
{
    static std::function<std::string()> provider;
    return provider;
}
} // namespace

void CurrentEnvironment::SetProvider(std::function<std::string()> provider)
{
    Provider() = std::move(provider);
}

std::string CurrentEnvironment::Id()
{
    return Provider() ? Provider()() : std::string();
}

} // namespace QLX::Runtime
