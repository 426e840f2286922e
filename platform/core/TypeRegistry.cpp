/*
 * Keeps one process-wide table of type records and answers look-ups by name, by std::type_index
 * and along declared bases. Registration creates or refreshes a record under the exclusive lock,
 * while look-ups scan or search under the shared lock. Records are owned through unique_ptr and
 * nothing here erases one, so a pointer handed out keeps its address as the table grows. The
 * Unlocked helpers rely on the caller's lock, because std::shared_mutex must not be locked again
 * by a thread that already holds it.
 */
#include "platform/core/TypeRegistry.h"
#include "platform/core/Strings.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace Engine::Core
{
namespace
{
struct Registry
{
    // Taken shared by look-ups and exclusively by Add, AddEnum and Update.
    std::shared_mutex mutex;
    // Registration order: full-name scans return the first registered match.
    std::vector<std::unique_ptr<TypeInfo>> types;
    // Non-owning index into types; Ensure adds to both together.
    std::unordered_map<std::type_index, TypeInfo*> byType;
};

// Never destroyed: names are still looked up while statics are torn down (log lines at exit).
Registry& TheRegistry()
{
    static Registry* registry = new Registry();
    return *registry;
}

// "QLX.Runtime.Mode" gives "Mode"; a name without a dot comes back whole.
std::string ShortFromFull(const std::string& fullName)
{
    size_t dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

std::string_view TrimSpaces(std::string_view text)
{
    return Strings::TrimView(text, " \t");
}

// Caller holds the lock.
TypeInfo& Ensure(Registry& registry, std::type_index type, std::string fullName, std::string module)
{
    auto found = registry.byType.find(type);
    TypeInfo* info = nullptr;
    // Registering a type again reuses its record: its address and its place in the scan order
    // stay, and so do its bases and factories. Only the names and module are overwritten here.
    if (found != registry.byType.end())
        info = found->second;
    else
    {
        registry.types.push_back(std::make_unique<TypeInfo>());
        info = registry.types.back().get();
        info->type = type;
        registry.byType.emplace(type, info);
    }
    // Has to run before the next line moves fullName away.
    info->shortName = ShortFromFull(fullName);
    info->fullName = std::move(fullName);
    info->module = std::move(module);
    return *info;
}

const TypeInfo* FindUnlocked(Registry& registry, std::type_index type)
{
    auto found = registry.byType.find(type);
    return found == registry.byType.end() ? nullptr : found->second;
}

// Searches depth first through the declared bases, following those that have a record of their
// own.
bool IsAUnlocked(Registry& registry, const TypeInfo& type, std::type_index base, int depth)
{
    if (type.type == base)
        return true;
    // Bounds the recursion if declared bases loop, which can happen when a type lists itself,
    // since std::is_base_of accepts a class as its own base.
    if (depth > 64)
        return false;
    for (const auto& declared : type.bases)
    {
        // A direct base matches even when it was never registered; only going beyond it needs its
        // record.
        if (declared.type == base)
            return true;
        const TypeInfo* next = FindUnlocked(registry, declared.type);
        if (next != nullptr && IsAUnlocked(registry, *next, base, depth + 1))
            return true;
    }
    return false;
}

// Walks the same graph as IsAUnlocked but carries the pointer along, applying one upcast for each
// step. Base subobjects can sit at different addresses, so the steps cannot be skipped or replaced
// by a plain cast.
void* UpcastUnlocked(Registry& registry, const TypeInfo& type, std::type_index base, void* instance, int depth)
{
    if (type.type == base)
        return instance;
    if (depth > 64 || instance == nullptr)
        return nullptr;
    // Direct bases are tried first, so a declared conversion to the target wins over a longer path
    // through another base.
    for (const auto& declared : type.bases)
    {
        if (declared.type == base)
            return declared.upcast(instance);
    }
    for (const auto& declared : type.bases)
    {
        const TypeInfo* next = FindUnlocked(registry, declared.type);
        if (next == nullptr)
            continue;
        // Null from one branch only means that the target was not reached there, so the loop goes
        // on to the next base.
        if (void* adjusted = UpcastUnlocked(registry, *next, base, declared.upcast(instance), depth + 1))
            return adjusted;
    }
    return nullptr;
}
} // namespace

std::type_index TypeRegistry::Add(std::type_index type, std::string fullName, std::string module,
                                  const FieldList& (*fields)())
{
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    TypeInfo& info = Ensure(registry, type, std::move(fullName), std::move(module));
    // Replaces any earlier field list function, also with null when the type declares none.
    info.fields = fields;
    return type;
}

void TypeRegistry::AddEnum(std::type_index type, std::string fullName, std::string module,
                           std::vector<EnumMember> members)
{
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    TypeInfo& info = Ensure(registry, type, std::move(fullName), std::move(module));
    info.isEnum = true;
    // A repeated registration replaces the whole member list instead of adding to it.
    info.enumMembers = std::move(members);
}

// Runs the callback while the exclusive lock is held, so the callback must not call back into the
// registry. A type without a record is ignored and the callback does not run.
void TypeRegistry::Update(std::type_index type, const std::function<void(TypeInfo&)>& change)
{
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    auto found = registry.byType.find(type);
    if (found != registry.byType.end())
        change(*found->second);
}

const TypeInfo* TypeRegistry::Find(std::string_view fullName)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    for (const auto& info : registry.types)
    {
        if (info->fullName == fullName)
            return info.get();
    }
    return nullptr;
}

const TypeInfo* TypeRegistry::FindInModule(std::string_view fullName, std::string_view module)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    for (const auto& info : registry.types)
    {
        if (info->fullName == fullName && info->module == module)
            return info.get();
    }
    return nullptr;
}

// "A.B, M, Version=1" looks for "A.B" in module "M". Without a comma the whole text is the full
// name and modules are not compared. This method takes no lock itself, because the methods it
// calls do.
const TypeInfo* TypeRegistry::FindQualified(std::string_view qualifiedName)
{
    size_t comma = qualifiedName.find(',');
    if (comma == std::string_view::npos)
        return Find(TrimSpaces(qualifiedName));
    std::string_view fullName = TrimSpaces(qualifiedName.substr(0, comma));
    std::string_view module = qualifiedName.substr(comma + 1);
    // Only the module name counts; trailing ", Version=..." style parts are ignored.
    size_t nextComma = module.find(',');
    if (nextComma != std::string_view::npos)
        module = module.substr(0, nextComma);
    return FindInModule(fullName, TrimSpaces(module));
}

const TypeInfo* TypeRegistry::Find(std::type_index type)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    return FindUnlocked(registry, type);
}

// Returns a snapshot in registration order; types added later do not appear in it.
std::vector<const TypeInfo*> TypeRegistry::All()
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    std::vector<const TypeInfo*> all;
    all.reserve(registry.types.size());
    for (const auto& info : registry.types)
        all.push_back(info.get());
    return all;
}

bool TypeRegistry::IsModulePresent(std::string_view module)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    for (const auto& info : registry.types)
    {
        if (info->module == module)
            return true;
    }
    return false;
}

bool TypeRegistry::IsA(const TypeInfo& type, std::type_index base)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    return IsAUnlocked(registry, type, base, 0);
}

// The signature is the typeid of void(A...), so parameter types must match with no conversions: a
// factory taking const AuthSettings* is not found for AuthSettings*.
const TypeInfo::Factory* TypeRegistry::FindFactory(const TypeInfo& type, std::type_index signature)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    for (const auto& factory : type.factories)
    {
        if (factory.signature == signature)
            return &factory;
    }
    return nullptr;
}

void* TypeRegistry::Upcast(const TypeInfo& type, std::type_index base, void* instance)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    return UpcastUnlocked(registry, type, base, instance, 0);
}

std::string TypeRegistry::ShortNameOf(std::type_index type)
{
    if (const TypeInfo* info = Find(type))
        return info->shortName;
    return ShortTypeName(type);
}

std::string TypeRegistry::FullNameOf(std::type_index type)
{
    if (const TypeInfo* info = Find(type))
        return info->fullName;
    return DottedTypeName(type);
}

int TypeRegistry::ExecutionOrderOf(std::type_index type)
{
    const TypeInfo* info = Find(type);
    // An unregistered type answers 0, the same as a registered one whose order was never set.
    return info == nullptr ? 0 : info->executionOrder;
}

bool TypeRegistry::IsSingleInstance(std::type_index type)
{
    const TypeInfo* info = Find(type);
    return info != nullptr && info->singleInstance;
}

const FieldList* TypeRegistry::FieldsOf(std::type_index type)
{
    const TypeInfo* info = Find(type);
    if (info == nullptr || info->fields == nullptr)
        return nullptr;
    // The shared lock was released when Find returned, so the type's own function runs outside it.
    return &info->fields();
}

const std::vector<EnumMember>* TypeRegistry::EnumMembers(std::type_index type)
{
    const TypeInfo* info = Find(type);
    // Null tells a type that is not a registered enum apart from an enum with an empty member
    // list.
    if (info == nullptr || !info->isEnum)
        return nullptr;
    return &info->enumMembers;
}

// When several members share a value, the one listed first gives the name.
std::optional<std::string> TypeRegistry::EnumName(std::type_index type, int64_t value)
{
    const auto* members = EnumMembers(type);
    if (members == nullptr)
        return std::nullopt;
    for (const auto& member : *members)
    {
        if (member.value == value)
            return member.name;
    }
    return std::nullopt;
}

// The comparison is exact, including case and spaces.
std::optional<int64_t> TypeRegistry::EnumValue(std::type_index type, std::string_view name)
{
    const auto* members = EnumMembers(type);
    if (members == nullptr)
        return std::nullopt;
    for (const auto& member : *members)
    {
        if (member.name == name)
            return member.value;
    }
    return std::nullopt;
}

bool TypeRegistry::Invoke(Object& object, std::string_view name, const MethodArgument& argument)
{
    const FieldList* list = FieldsOf(object);
    // The null test must come first because list is dereferenced in the call. The qualified name
    // picks the namespace-level function; a bare Invoke would find this member instead.
    return list != nullptr && Engine::Core::Invoke(*list, list->Cast(&object), name, argument);
}

} // namespace Engine::Core
