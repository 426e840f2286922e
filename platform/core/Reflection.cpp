/*
 * Keeps a process-wide table of type descriptions that callers look up by name, and turns
 * type-erased values into text. One mutex guards both the descriptions and the text forms, and it
 * is released before a registered text form runs. Descriptions are shared and immutable, so
 * replacing or removing one changes the table without touching copies that callers already hold.
 */
#include "platform/core/Reflection.h"

#include "platform/core/Format.h"

#include <map>
#include <mutex>

namespace Engine::Core::Reflection
{

namespace
{

struct Registry
{
    std::mutex lock;
    std::vector<std::shared_ptr<const ReflectedType>> types;
    std::map<std::type_index, std::function<std::string(const Value&)>> textForms;
};

// Built on first use, so a static initialiser in another source file can register types whatever
// the initialisation order.
Registry& Types()
{
    static Registry registry;
    return registry;
}

} // namespace

void Reflector::Register(ReflectedType type)
{
    auto entry = std::make_shared<const ReflectedType>(std::move(type));
    Registry& r = Types();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto& existing : r.types)
    {
        // Full name and module together form the key, so two modules can publish the same full
        // name. Replacing in place keeps the entry's position, on which the search order of Find
        // depends.
        if (existing->fullName == entry->fullName && existing->module == entry->module)
        {
            existing = entry;
            return;
        }
    }
    r.types.push_back(std::move(entry));
}

void Reflector::Remove(std::string_view fullName)
{
    Registry& r = Types();
    std::lock_guard<std::mutex> guard(r.lock);
    std::erase_if(r.types, [&](const auto& t) { return t->fullName == fullName; });
}

void Reflector::RemoveModule(std::string_view module)
{
    Registry& r = Types();
    std::lock_guard<std::mutex> guard(r.lock);
    // An empty module name matches the types registered without one.
    std::erase_if(r.types, [&](const auto& t) { return t->module == module; });
}

std::shared_ptr<const ReflectedType> Reflector::Find(std::string_view fullName)
{
    Registry& r = Types();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const auto& t : r.types)
        if (t->module.empty() && t->fullName == fullName)
            return t;
    for (const auto& t : r.types)
        if (t->fullName == fullName)
            return t;
    return nullptr;
}

std::vector<std::string> Reflector::Modules()
{
    Registry& r = Types();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<std::string> modules;
    for (const auto& t : r.types)
        if (std::find(modules.begin(), modules.end(), t->module) == modules.end())
            modules.push_back(t->module);
    return modules;
}

std::string Reflector::ToText(const Value& value)
{
    if (!value.has_value())
        return {};
    // These casts match the exact stored type and convert nothing: an unsigned int, say, falls
    // through to the registered forms. A form registered for a type handled here is not consulted.
    if (const auto* text = std::any_cast<std::string>(&value))
        return *text;
    if (const auto* chars = std::any_cast<const char*>(&value))
        return *chars == nullptr ? std::string() : std::string(*chars);
    if (const auto* b = std::any_cast<bool>(&value))
        return Format("{0}", *b);
    if (const auto* i = std::any_cast<int>(&value))
        return Format("{0}", *i);
    if (const auto* l = std::any_cast<std::int64_t>(&value))
        return Format("{0}", *l);
    if (const auto* f = std::any_cast<float>(&value))
        return Format("{0}", *f);
    if (const auto* d = std::any_cast<double>(&value))
        return Format("{0}", *d);
    // The form is copied out under the lock and called after it is released. The mutex is not
    // recursive, so a form that calls ToText for a nested value would otherwise deadlock.
    std::function<std::string(const Value&)> form;
    {
        Registry& r = Types();
        std::lock_guard<std::mutex> guard(r.lock);
        auto found = r.textForms.find(std::type_index(value.type()));
        if (found != r.textForms.end())
            form = found->second;
    }
    return form ? form(value) : std::string(value.type().name());
}

void Reflector::AddTextForm(std::type_index type, std::function<std::string(const Value&)> form)
{
    Registry& r = Types();
    std::lock_guard<std::mutex> guard(r.lock);
    r.textForms[type] = std::move(form);
}

void Reflector::ResetForTests()
{
    Registry& r = Types();
    std::lock_guard<std::mutex> guard(r.lock);
    // Text forms stay registered; only the type descriptions are dropped.
    r.types.clear();
}

} // namespace Engine::Core::Reflection
