#pragma once

#include <functional>
#include <string>

namespace Engine::App
{

// What an executable says about itself to the shared start-up: the command line, the data folder, the log file,
// a window or the headless host, the automation script and the frame loop are the same for every program.
struct AppMainOptions
{
    // The executable's file name, for the usage text ("quillmere").
    std::string programName;
    // How messages name the program ("Quillmere", "The framework sample").
    std::string displayName;
    // The scene the runner loads first.
    std::string firstScene;
    // Registers the program's types, scenes and services once the runner exists, before the first scene loads.
    // `windowed` is false for --headless runs.
    std::function<void(bool windowed)> registerContent;
    // For --level FILE: the scene that shows a level, and the hand-over of the file to the program, which parks it
    // for that scene (false with the reason in `error` when the file cannot be used). Programs without them refuse
    // --level.
    std::string levelScene;
    std::function<bool(const std::string& file, std::string& error)> parkLevel;
};

// Runs the program and answers its exit code: 0 after a normal quit, 1 when it cannot start (no window, a start-up
// error), 2 for a bad command line or script, 3 when an automation step failed.
int RunAppMain(int argc, char** argv, const AppMainOptions& options);

} // namespace Engine::App
