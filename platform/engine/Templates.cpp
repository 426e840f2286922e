/*
 * Keeps a table of named builders and turns each into a detached object tree the first time it is
 * asked for. Templates::Get finds the entry, runs its builder through Build and stores the
 * Template there, so later calls return the same pointer. That pointer is good only until the name
 * is registered again or ResetForTests runs, since both destroy the built tree.
 */
#include "platform/engine/Templates.h"

#include "platform/core/Errors.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/detail/Lifecycle.h"

#include <map>

namespace Engine::World
{
namespace
{
struct Entry
{
    Templates::Builder builder;
    std::unique_ptr<Template> built;
    bool building = false;
};

std::map<std::string, Entry, std::less<>>& Table()
{
    // Allocated once and never freed, so no template tree is torn down during static destruction
    // at exit.
    static auto* table = new std::map<std::string, Entry, std::less<>>();
    return *table;
}

std::unique_ptr<Template> Build(const std::string& name, const Templates::Builder& builder)
{
    using OA = detail::ObjectAccess;
    auto container = std::make_shared<detail::SceneData>();
    container->kind = detail::SceneData::Kind::Template;
    container->name = name;
    auto root = OA::Make(name);
    OA::Link(root, nullptr, container.get());

    detail::WorldState& w = detail::WorldState::Get();
    detail::SceneData* outer = w.building;
    // Names the container being filled while the builder runs. The previous value is restored
    // below, so a builder may itself ask for another template that still has to be built.
    w.building = container.get();
    ++w.buildDepth;
    try
    {
        if (builder)
            builder(*root);
    }
    catch (...)
    {
        // Swallowed so that buildDepth and building are still restored. The partial tree is cached
        // like a complete one, so the builder does not run again until the entry is reset.
        detail::LogError("The builder of template '" + name + "' failed; the template keeps what was built.");
        detail::LogCaught(std::current_exception(), nullptr);
    }
    --w.buildDepth;
    w.building = outer;
    return std::make_unique<Template>(name, std::move(container), root.get());
}
} // namespace

Template::Template(std::string name, std::shared_ptr<detail::SceneData> container, SceneObject* root)
    : _name(std::move(name)), _container(std::move(container)), _root(root)
{
}

Template::~Template()
{
    // The list is emptied before DisposeTree runs, and the local vector keeps the roots alive
    // until the loop ends.
    auto roots = std::move(_container->roots);
    _container->roots.clear();
    for (const auto& root : roots)
        detail::DisposeTree(*root);
}

void Templates::Register(std::string name, Builder builder)
{
    if (name.empty())
        throw Core::ArgumentNullError("name");
    Entry& entry = Table()[std::move(name)];
    entry.builder = std::move(builder);
    entry.built.reset();
}

bool Templates::IsRegistered(std::string_view name)
{
    return Table().find(name) != Table().end();
}

Template* Templates::Get(std::string_view name)
{
    auto it = Table().find(name);
    if (it == Table().end())
    {
        detail::LogError("Template '" + std::string(name) + "' is not registered.");
        return nullptr;
    }
    Entry& entry = it->second;
    if (!entry.built)
    {
        // Reached when a builder asks for its own template, directly or through another one. The
        // throw unwinds into the builder that asked and, if not caught there, ends as a log entry
        // in Build.
        if (entry.building)
            throw Core::InvalidOperationError("Template '" + it->first + "' uses itself while it is being built.");
        entry.building = true;
        auto built = Build(it->first, entry.builder);
        entry.building = false;
        entry.built = std::move(built);
    }
    return entry.built.get();
}

void Templates::ResetForTests()
{
    for (auto& [name, entry] : Table())
        entry.built.reset();
}

Template* TemplateRef::Get() const
{
    // Checked first because Templates::Get would log an error for an unknown name.
    if (_name.empty() || !Templates::IsRegistered(_name))
        return nullptr;
    return Templates::Get(_name);
}

} // namespace Engine::World
