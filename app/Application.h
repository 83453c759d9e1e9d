#pragma once

#include "platform/CloseRequest.h"

#include <memory>

class MainWindow;
class Prompts;

// The application object: listens for close requests from other programs and runs the main window.
class Application {
public:
    Application();
    ~Application();

    // Builds and initialises the main window; false when the user chose to quit before any page was created.
    bool Start(Prompts& prompts);
    // Runs the main window modally; the program ends when it closes.
    int Run();

    MainWindow* Window() const { return mainWindow.get(); }

private:
    CloseRequestListener closeListener;
    std::unique_ptr<MainWindow> mainWindow;
};
