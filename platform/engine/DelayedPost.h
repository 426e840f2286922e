#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine::World
{

// Answers a stand-in gives "on a later frame or after a delay". Each stand-in keeps its own instance, so resetting
// one drops only its own pending answers.
class DelayedPost
{
  public:
    DelayedPost();
    ~DelayedPost();
    DelayedPost(const DelayedPost&) = delete;
    DelayedPost& operator=(const DelayedPost&) = delete;

    // Runs fn on the main thread after the delay, at the earliest on the next frame; a delay that is not a positive
    // finite number means the next frame. Dropped if Cancel() is called before it runs.
    void After(double seconds, std::function<void()> fn);
    // Drops every answer scheduled so far (per-test reset); later ones run as usual.
    void Cancel();

  private:
    // Shared with the scheduled work so it can check the generation even if this object is gone.
    std::shared_ptr<std::uint64_t> _generation;
};

} // namespace Engine::World
