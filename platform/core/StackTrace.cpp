/*
 * Collects return addresses with backtrace and later turns each into a line of text. A line
 * prefers the demangled symbol name, then the module path with an offset, and last the bare
 * address.
 */
#include "platform/core/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Engine::Core
{
namespace
{
// Skipped frames count towards this limit, and the outermost frames of a deeper stack are cut off.
constexpr int kMaxFrames = 64;

std::string Demangle(const char* symbol)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. A name it
    // rejects, such as a plain C function's, is returned unchanged.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(symbol, nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        return demangled.get();
    return symbol;
}

std::string DescribeFrame(void* address)
{
    char line[64];
    std::snprintf(line, sizeof line, "%p", address);
    std::string text = "  at ";
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_sname != nullptr)
    {
        text += Demangle(info.dli_sname);
        text += " [";
        text += line;
        text += "]";
        return text;
    }
    // An offset from the load base stays comparable between runs: 0x5010 in a module loaded at
    // 0x4000 prints as +0x1010.
    if (info.dli_fname != nullptr && info.dli_fbase != nullptr)
    {
        char offset[64];
        std::snprintf(offset, sizeof offset, "+0x%zx",
                      static_cast<size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
        text += info.dli_fname;
        text += "(";
        text += offset;
        text += ")";
        return text;
    }
    text += line;
    return text;
}
} // namespace

StackTrace::Frames StackTrace::Capture(int skipFrames)
{
    void* buffer[kMaxFrames];
    int count = backtrace(buffer, kMaxFrames);
    // Skip this function itself as well as what the caller asked for.
    int first = 1 + (skipFrames > 0 ? skipFrames : 0);
    Frames frames;
    for (int i = first; i < count; ++i)
        frames.push_back(buffer[i]);
    return frames;
}

std::string StackTrace::Describe(const Frames& frames)
{
    std::string text;
    for (void* frame : frames)
    {
        text += DescribeFrame(frame);
        text += '\n';
    }
    return text;
}

std::string StackTrace::Current(int skipFrames)
{
    // The extra one hides the frame of Current; Capture drops its own.
    return Describe(Capture(skipFrames + 1));
}

} // namespace Engine::Core
