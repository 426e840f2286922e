#pragma once

#include <algorithm>
#include <vector>

namespace Engine::Anim::detail
{

// Components of one kind that are live (enabled on an active object), in the order they went live: the animation
// step walks these instead of searching the scenes. Components add themselves in OnEnable and leave in OnDisable
// and in their destructor (a test reset drops worlds without callbacks).
template <class T> class LiveList
{
  public:
    static void Add(T* item)
    {
        auto& list = Items();
        if (std::find(list.begin(), list.end(), item) == list.end())
            list.push_back(item);
    }
    static void Remove(T* item)
    {
        auto& list = Items();
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
    // A copy: the step may enable or disable components while it walks.
    static std::vector<T*> Snapshot() { return Items(); }
    static bool Contains(const T* item)
    {
        const auto& list = Items();
        return std::find(list.begin(), list.end(), item) != list.end();
    }

  private:
    static std::vector<T*>& Items()
    {
        static auto* items = new std::vector<T*>();
        return *items;
    }
};

} // namespace Engine::Anim::detail
