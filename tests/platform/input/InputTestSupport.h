#pragma once

#include "platform/input/ActionAsset.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SyntheticInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace InputTest
{

// Frames at 1/16 s (exact in binary, so boundary cases are exact too).
constexpr double kFrame = 1.0 / 16.0;

struct Call
{
    std::string phase;
    double time;
    friend bool operator==(const Call&, const Call&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    return out << call.phase << "@" << call.time;
}

// Records an action's callbacks as "started@t", "performed@t", "canceled@t".
class Recorder
{
  public:
    explicit Recorder(Engine::Input::Action& action)
    {
        action.Started.Add([this](const Engine::Input::CallbackContext& c) { calls.push_back({"started", c.time}); });
        action.Performed.Add(
            [this](const Engine::Input::CallbackContext& c) {
                calls.push_back({"performed", c.time});
            });
        action.Canceled.Add([this](const Engine::Input::CallbackContext& c) { calls.push_back({"canceled", c.time}); });
    }
    std::vector<Call> calls;
};

// An asset with one map "M" of the given actions (name, type, interactions) and bindings (action, path,
// interactions, processors).
struct ActionSpec
{
    ActionSpec(std::string n, std::string t = "Button", std::string i = "")
        : name(std::move(n)), type(std::move(t)), interactions(std::move(i))
    {
    }
    std::string name;
    std::string type;
    std::string interactions;
};
struct BindingSpec
{
    std::string action;
    std::string path;
    std::string interactions;
    std::string processors;
};

std::unique_ptr<Engine::Input::ActionAsset> MakeAsset(const std::vector<ActionSpec>& actions,
                                                      const std::vector<BindingSpec>& bindings);

class InputFixture : public ::testing::Test
{
  protected:
    void SetUp() override { Engine::Input::InputSystem::ResetForTests(); }
    void TearDown() override { Engine::Input::InputSystem::ResetForTests(); }

    // One input update at the next frame time.
    void Frame()
    {
        Engine::Input::InputSystem::Update(now);
        now += kFrame;
    }
    // Updates until the clock reaches `time` (the update at `time` included).
    void RunUntil(double time)
    {
        while (now <= time + 1e-9)
        {
            Frame();
        }
    }

    double now = 0.0;
};

} // namespace InputTest
