#pragma once

#include "platform/core/Format.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::L10n
{

// One format argument of a localised string: any value core Format can write (numbers, text, bools, enums...).
class LocalArgument
{
  public:
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, LocalArgument> && Core::Formattable<std::decay_t<T>>)
        LocalArgument(T&& value)
        : _holder(std::make_shared<Holder<std::decay_t<T>>>(std::forward<T>(value)))
    {
    }
    LocalArgument(const char* text) : LocalArgument(std::string(text == nullptr ? "" : text)) {}

    void Write(std::string& out, std::string_view spec) const { _holder->Write(out, spec); }

  private:
    struct Base
    {
        virtual ~Base() = default;
        virtual void Write(std::string& out, std::string_view spec) const = 0;
    };
    template <class T> struct Holder final : Base
    {
        explicit Holder(T v) : value(std::move(v)) {}
        void Write(std::string& out, std::string_view spec) const override
        {
            using Core::FormatValue;
            FormatValue(out, value, spec);
        }
        T value;
    };

    std::shared_ptr<const Base> _holder;
};

inline void FormatValue(std::string& out, const LocalArgument& argument, std::string_view spec)
{
    argument.Write(out, spec);
}

using LocalArguments = std::vector<LocalArgument>;

// Core Format over a run-time list of arguments; throws Core::FormatError like Format.
std::string FormatArguments(std::string_view pattern, const LocalArguments& arguments);

} // namespace Engine::L10n
