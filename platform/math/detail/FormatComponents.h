#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine::Math::detail
{

// "(a, b, c)" with each component formatted by spec (default "F2"), for the math types' diagnostics text.
void AppendComponents(std::string& out, std::initializer_list<float> values, std::string_view spec,
                      std::string_view defaultSpec = "F2");

} // namespace Engine::Math::detail
