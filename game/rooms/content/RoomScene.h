#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QLX::Playground
{

class RoomLevelSelector;
class RoomVariantSwitcher;

// The library room of the main scene, built in code: one variant per environment of the shipped levels (seven
// levels a room), each with its own floor, walls, shelves of levels, exit door and gate lamp; the mascot on the
// room's navigation mesh; the camera and light; the level selector and the variant switcher. Also the pre-level
// summary popup's template and a scene "Room" that shows the room on its own.
class RoomScene
{
  public:
    static constexpr const char* SceneName = "Room";
    static constexpr const char* PreLevelPopupTemplate = "PreLevelSummaryPopup";
    static constexpr int32_t LevelsPerRoom = 7;

    struct Options
    {
        // A Play button and a coin counter of the room's own (the home screen brings its own).
        bool withOwnHud = true;
        // Under the home's HUD the room sits higher and smaller, between the top bar and the Play button.
        bool underHomeHud = false;
    };
    struct Result
    {
        RoomLevelSelector* selector = nullptr;
        RoomVariantSwitcher* switcher = nullptr;
    };

    // Idempotent: registers the popup template and the "Room" scene.
    static void Register();
    // Adds the room to the scene being built.
    static Result AddRoom(const Options& options);

    // The environment of each room, in room order.
    static std::vector<std::string> EnvironmentOrder(int32_t rooms);
    // Level file names of the shipped set by level id (index 0 is level 1), from the shipped manifest.
    static std::vector<std::string> ShippedLevelFiles();
};

} // namespace QLX::Playground
