/*
 * Looks up fields and methods by name, copies authored fields and runs named methods on untyped
 * owners.
 */
#include "platform/core/Fields.h"

namespace Engine::Core
{

const Field* FieldList::Find(std::string_view name) const
{
    // First match wins, so a base field included earlier hides a later one of the same name.
    for (const Field& field : _fields)
    {
        if (field.Name() == name)
            return &field;
    }
    return nullptr;
}

const FieldMethod* FieldList::FindMethod(std::string_view name) const
{
    for (const FieldMethod& method : _methods)
    {
        if (method.Name() == name)
            return &method;
    }
    return nullptr;
}

void FieldList::CopyAuthored(void* destination, const void* source) const
{
    for (const Field& field : _fields)
    {
        // Fields without the Authored flag keep the destination's value.
        if (field.IsAuthored())
            field.Type().copy(field.Address(destination), field.Address(source));
    }
}

bool Invoke(const FieldList& list, void* owner, std::string_view name, const MethodArgument& argument)
{
    const FieldMethod* method = list.FindMethod(name);
    // False covers an unknown name, a null owner and a rejected argument alike.
    if (method == nullptr || owner == nullptr)
        return false;
    return method->Invoke(owner, argument);
}

} // namespace Engine::Core
