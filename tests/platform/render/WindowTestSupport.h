#pragma once
// Shared by the test programs that open a real OpenGL window under Xvfb. Include it from exactly one source file
// per test program: it defines the program's leak-check suppressions.

#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X, D-Bus and Mesa libraries keep allocations for the life of the process; only the engine's are checked.
#define QLX_LEAKS_IGNORED_HERE __lsan::ScopedDisabler ignoreLibraryLeaks
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dri.so\nleak:libdbus-1.so\nleak:libX11.so\n";
}
#else
#define QLX_LEAKS_IGNORED_HERE
#endif

// Mesa's driver is unloaded before the leak check runs, which leaves its allocations without a name to suppress
// them by: keep it mapped.
inline void KeepGraphicsDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*)
        {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
