#include "game/home/HomeSceneLinks.h"

namespace QLX::Playground
{

HomeSceneLinks::Room& HomeSceneLinks::RoomHooks()
{
    static Room room;
    return room;
}

HomeSceneLinks::Store& HomeSceneLinks::StoreHooks()
{
    static Store store;
    return store;
}

HomeSceneLinks::Ads& HomeSceneLinks::AdsHooks()
{
    static Ads ads;
    return ads;
}

bool HomeSceneLinks::AdsInputBlocked()
{
    const auto& hook = AdsHooks().inputBlocked;
    return hook && hook();
}

void HomeSceneLinks::ResetForTests()
{
    RoomHooks() = Room{};
    StoreHooks() = Store{};
    AdsHooks() = Ads{};
}

} // namespace QLX::Playground
