#pragma once

#include <functional>
#include <memory>

namespace Engine::Android
{

// A Java Runnable made from a function, passed to methods such as runOnUiThread.
class JavaRunnable
{
  public:
    explicit JavaRunnable(std::function<void()> fn);

    void Run() const;

  private:
    std::shared_ptr<std::function<void()>> _fn;
};

} // namespace Engine::Android
