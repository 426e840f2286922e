/*
 * Hands out instance ids from one atomic counter starting at 1; constructing or copying draws a
 * new id, assignment keeps the old one.
 */
#include "platform/core/Object.h"

#include <atomic>

namespace Engine::Core
{
namespace
{
std::atomic<int64_t> g_nextInstanceId{1};

int64_t NextInstanceId()
{
    // Relaxed order is enough: the atomic add alone keeps ids distinct.
    return g_nextInstanceId.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

Object::Object() : _instanceId(NextInstanceId()) {}

Object::Object(const Object&) : _instanceId(NextInstanceId()) {}

Object& Object::operator=(const Object&)
{
    // Assignment copies state, never identity.
    return *this;
}

Object::~Object() = default;

std::string Object::Name() const
{
    return {};
}

} // namespace Engine::Core
