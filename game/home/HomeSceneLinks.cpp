/*
 * Keeps one lazily built set of room hooks and one of store hooks; a test reset empties both.
 */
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

void HomeSceneLinks::ResetForTests()
{
    RoomHooks() = Room{};
    StoreHooks() = Store{};
}

} // namespace QLX::Playground
