/*
 * Declares what the bridge functions share: finding the installed world, looking up a class in it
 * and building the text of a call for its record.
 */
#pragma once

#include "platform/android/FakeJavaWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Android::detail
{

// The installed runtime, or JavaError("bridge unavailable").
std::shared_ptr<FakeJavaWorld> RequireWorld();
// Callers that use the returned reference hold the world's shared pointer meanwhile.
FakeJavaWorld::Class& RequireClass(FakeJavaWorld& world, const std::string& name);
std::string CallText(const std::string& owner, const std::string& method, const std::vector<JavaValue>& args);

} // namespace Engine::Android::detail
