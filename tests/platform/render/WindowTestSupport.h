#pragma once
// Shared by the test programs that open a real OpenGL window under Xvfb. Include it from exactly one source file
// per test program: it defines the program's leak-check suppressions.

#include "platform/render/RenderWindow.h"

#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <string>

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

// The phone-shaped 540x960 window the windowed tests draw into: fixed size, no vsync and no pacing, so a frame is
// drawn as soon as the test steps it. Null, with the reason in `error`, when no OpenGL 3.3 window can be had.
inline std::unique_ptr<Engine::Render::RenderWindow> OpenTestWindow(std::string& error)
{
    Engine::Render::RenderWindow::Options options;
    options.width = 540;
    options.height = 960;
    options.resizable = false;
    options.vsync = false;
    options.pace = false;
    QLX_LEAKS_IGNORED_HERE;
    return Engine::Render::RenderWindow::Open(options, error);
}
