#pragma once

#include "platform/core/ManualClock.h"
#include "platform/input/Key.h"
#include "platform/math/Vector2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::App
{

// A clean headless world per test: a fresh temporary data folder, fresh preferences, cloud and stand-ins, the
// manual clock behind every clock (core wall and monotonic time, the frame clock, real-time waits), the default
// screen size, no audio device. Frames are stepped by hand. One at a time; everything is reset again when it goes.
class TestHost
{
  public:
    struct Options
    {
        int screenWidth = 1080;
        int screenHeight = 1920;
    };

    TestHost();
    explicit TestHost(Options options);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Each frame first advances the manual clock by dt.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Frames of at most dt until that much time has passed (the last one shorter).
    void Advance(double seconds, double dt = 1.0 / 60.0);
    // Start-up as the runner does it: Registration and BeforeFirstSceneLoad hooks, then the first scene's load;
    // the scene activates in the next Step.
    void Start(const std::string& firstScene);

    // Input as a player gives it, through the input module's synthetic devices (screen pixels from the
    // bottom-left): a tap presses in one frame and releases in the next; a drag presses, moves a little every
    // frame for `seconds`, then releases; a key is pressed for one frame. Each steps the frames it needs.
    void Tap(Math::Vector2 screen);
    // Taps the centre of the object at a hierarchy path (as the automation driver aims); false, with nothing
    // pressed, when it cannot be found or seen.
    bool TapPath(const std::string& path);
    void Drag(Math::Vector2 from, Math::Vector2 to, double seconds = 0.3, double dt = 1.0 / 60.0);
    void Key(Input::Key key);

    Core::ManualClock& Clock() { return *_clock; }
    const std::string& DataFolder() const { return _dataFolder; }
    // The quit sequence ran (App::Quit during a stepped frame).
    bool HasQuit() const;

    // A reset run by every test host on construction, for state no module list knows (game statics, new
    // modules). Registered once; a name already added is replaced.
    static void AddResetHook(std::string name, std::function<void()> hook);

  private:
    void CleanWorld();

    Options _options;
    std::shared_ptr<Core::ManualClock> _clock;
    std::string _dataFolder;
    std::vector<std::uint64_t> _hooksBefore;
};

} // namespace Engine::App
