/*
 * Forwards a component call to the application's own quit request.
 */
#include "game/home/QuitApplication.h"

#include "platform/app/App.h"

void QuitApplication::QuitApp()
{
    Engine::App::App::Quit();
}
