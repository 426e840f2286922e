/*
 * Adapts a run-time argument list to core Format by pairing each argument's address with the
 * function that writes it.
 */
#include "platform/l10n/LocalArgument.h"

namespace Engine::L10n
{

std::string FormatArguments(std::string_view pattern, const LocalArguments& arguments)
{
    std::vector<Core::detail::FormatArg> list;
    list.reserve(arguments.size() + 1);
    for (const auto& argument : arguments)
    {
        list.push_back({&argument, &Core::detail::WriteFormatArg<LocalArgument>});
    }
    // Keeps the array non-empty when there are no arguments; the count passed below leaves this
    // pair out.
    list.push_back({nullptr, nullptr});
    return Core::detail::FormatArgs(pattern, list.data(), arguments.size());
}

} // namespace Engine::L10n
