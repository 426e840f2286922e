/*
 * Builds small assets for the input tests by writing a JSON description and handing it to
 * ActionAsset::FromJson, so they go through the same parser as a full description.
 */
#include "InputTestSupport.h"

#include <sstream>

namespace InputTest
{

// Puts everything in one map, M, with ids numbered from zero (a0, a1 and b0, b1). Strings go into
// the JSON unescaped, so specs must not contain quotes or backslashes. An empty list gives an
// empty array.
std::unique_ptr<Engine::Input::ActionAsset> MakeAsset(const std::vector<ActionSpec>& actions,
                                                      const std::vector<BindingSpec>& bindings)
{
    std::ostringstream json;
    json << R"({"version":1,"name":"Test","maps":[{"name":"M","id":"m1","actions":[)";
    for (size_t i = 0; i < actions.size(); ++i)
    {
        json << (i ? "," : "") << R"({"name":")" << actions[i].name << R"(","type":")" << actions[i].type
             << R"(","id":"a)" << i << R"(","expectedControlType":"","processors":"","interactions":")"
             << actions[i].interactions << R"(","initialStateCheck":false})";
    }
    json << R"(],"bindings":[)";
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        json << (i ? "," : "") << R"({"name":"","id":"b)" << i << R"(","path":")" << bindings[i].path
             << R"(","interactions":")" << bindings[i].interactions << R"(","processors":")" << bindings[i].processors
             << R"(","groups":"","action":")" << bindings[i].action
             << R"(","isComposite":false,"isPartOfComposite":false})";
    }
    json << R"(]}],"controlSchemes":[]})";
    return Engine::Input::ActionAsset::FromJson(json.str());
}

} // namespace InputTest
