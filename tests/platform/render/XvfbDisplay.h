#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A private X server for windowed tests and benchmarks: starts `Xvfb :N` on a free display number, points DISPLAY
// at it while it lives, and stops it (only the server it started) at the end.
class XvfbDisplay
{
  public:
    explicit XvfbDisplay(const std::string& screen = "1280x2048x24")
    {
        const char* saved = std::getenv("DISPLAY");
        _savedDisplay = saved != nullptr ? saved : "";
        _hadDisplay = saved != nullptr;
        if (access("/usr/bin/Xvfb", X_OK) != 0)
        {
            _error = "Xvfb is not installed (scripts/deps installs it)";
            return;
        }
        for (int n = 90 + static_cast<int>(getpid() % 50); n < 200 && _pid <= 0; ++n)
        {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat info
            {
            };
            if (stat(lock.c_str(), &info) == 0 || stat(socket.c_str(), &info) == 0)
                continue;
            Start(n, screen, socket);
        }
    }

    ~XvfbDisplay()
    {
        if (_pid > 0)
        {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
        if (_hadDisplay)
            setenv("DISPLAY", _savedDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Ready() const { return _ready; }
    const std::string& Error() const { return _error; }

  private:
    void Start(int number, const std::string& screen, const std::string& socket)
    {
        const std::string display = ":" + std::to_string(number);
        _pid = fork();
        if (_pid == 0)
        {
            // Quiet child: the server's chatter is not the test's output.
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (_pid < 0)
        {
            _error = "Xvfb could not be started";
            return;
        }
        // Up to 5 s for the server's socket.
        for (int i = 0; i < 500; ++i)
        {
            struct stat info
            {
            };
            if (stat(socket.c_str(), &info) == 0)
            {
                setenv("DISPLAY", display.c_str(), 1);
                _ready = true;
                usleep(50 * 1000);
                return;
            }
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid)
            {
                _pid = -1;
                _error = "Xvfb exited at start";
                return;
            }
            usleep(10 * 1000);
        }
        _error = "Xvfb did not open its display in time";
    }

    pid_t _pid = -1;
    bool _ready = false;
    bool _hadDisplay = false;
    std::string _savedDisplay;
    std::string _error;
};
