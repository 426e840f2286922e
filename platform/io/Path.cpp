/*
 * Splits, joins and normalises paths as text with '/' as the only separator. The name and
 * extension queries first cut the path down to what follows the last slash, so a dot in a folder
 * name is not taken for the start of an extension.
 */
#include "platform/io/Path.h"

#include <filesystem>

namespace Engine::IO
{

namespace
{

std::string_view FileNamePart(std::string_view path)
{
    const auto slash = path.rfind('/');
    // A path ending in '/' has an empty name: "a/b/" gives "".
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string Path::Combine(std::string_view a, std::string_view b)
{
    if (b.empty())
    {
        return std::string(a);
    }
    if (a.empty() || IsPathRooted(b))
    {
        return std::string(b);
    }
    std::string joined(a);
    // a is not empty here, so back() is valid; "data" and "data/" both give "data/x".
    if (joined.back() != '/')
    {
        joined += '/';
    }
    joined += b;
    return joined;
}

std::string Path::GetFileName(std::string_view path)
{
    return std::string(FileNamePart(path));
}

std::string Path::GetFileNameWithoutExtension(std::string_view path)
{
    const std::string_view name = FileNamePart(path);
    const auto dot = name.rfind('.');
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives "".
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string Path::GetExtension(std::string_view path)
{
    const std::string_view name = FileNamePart(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
    {
        return {};
    }
    return std::string(name.substr(dot));
}

std::string Path::GetDirectoryName(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path == "/")
    {
        return {};
    }
    if (slash == 0)
    {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

std::string Path::GetFullPath(std::string_view path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
    {
        // On failure the path is normalised as given instead of throwing, so a relative one stays
        // relative.
        full = std::filesystem::path(path);
    }
    std::string text = full.lexically_normal().generic_string();
    // Normalising can leave a final slash ("/a/b/.." becomes "/a/"); the size test keeps the root
    // "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
    {
        text.pop_back();
    }
    return text;
}

bool Path::IsPathRooted(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

const std::vector<char>& Path::InvalidFileNameChars()
{
    static const std::vector<char> chars{'\0', '/'};
    return chars;
}

} // namespace Engine::IO
