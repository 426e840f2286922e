#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A private X server for windowed tests and benchmarks: starts Xvfb on a display number the server picks itself
// (tests run side by side, and two of them probing for a free number could both take the same one and share a
// screen, where one window hides the other's pixels), points DISPLAY at it while it lives, and stops it (only the
// server it started) at the end.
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
        Start(screen);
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
    void Start(const std::string& screen)
    {
        // The server takes a free number under its own lock and writes it to this pipe once it accepts clients.
        int ends[2] = {-1, -1};
        if (pipe(ends) != 0)
        {
            _error = "no pipe for Xvfb's display number";
            return;
        }
        _pid = fork();
        if (_pid == 0)
        {
            close(ends[0]);
            // Quiet child: the server's chatter is not the test's output.
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(ends[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (_pid < 0)
        {
            close(ends[0]);
            _error = "Xvfb could not be started";
            return;
        }
        std::string number;
        // Up to 10 s for the server to open its display (a loaded machine starts it slowly).
        for (int waited = 0; waited < 10000 && (number.empty() || number.back() != '\n');)
        {
            pollfd reading{ends[0], POLLIN, 0};
            const int ready = poll(&reading, 1, 100);
            waited += 100;
            if (ready <= 0)
                continue;
            char buffer[16];
            const ssize_t got = read(ends[0], buffer, sizeof(buffer));
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(ends[0]);
        if (number.empty() || number.back() != '\n')
        {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid)
            {
                _pid = -1;
                _error = "Xvfb exited at start";
            }
            else
                _error = "Xvfb did not open its display in time";
            return;
        }
        number.pop_back();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        _ready = true;
    }

    pid_t _pid = -1;
    bool _ready = false;
    bool _hadDisplay = false;
    std::string _savedDisplay;
    std::string _error;
};
