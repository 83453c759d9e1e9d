#pragma once

#include "platform/CloseRequest.h"

#include <memory>

class CQuenmarDlg;
class Prompts;

// The application object: listens for close requests from other programs and runs the main window.
class CQuenmarApp {
public:
    CQuenmarApp();
    ~CQuenmarApp();

    // Builds and initialises the main window; false when the user chose to quit before any page was created.
    bool InitInstance(Prompts& prompts);
    // Runs the main window modally; the program ends when it closes.
    int Run();

    CQuenmarDlg* MainWindow() const { return mainWindow.get(); }

private:
    CloseRequestListener closeListener;
    std::unique_ptr<CQuenmarDlg> mainWindow;
};
