#include "platform/android/Android.h"

#include "platform/android/FakeJavaWorld.h"

namespace Engine::Android
{

bool Android::IsAvailable()
{
    return FakeJavaWorld::Current() != nullptr;
}

} // namespace Engine::Android
