#include "app/Application.h"

#include "app/MainWindow.h"

Application::Application() {
    // Any connection asks the running instance to close; without a listener the program simply cannot be asked.
    closeListener.Listen();
    QObject::connect(&closeListener, &CloseRequestListener::closeRequested, &closeListener, [this] {
        if (mainWindow)
            mainWindow->CloseOnRequest();
    });
}

Application::~Application() = default;

bool Application::Start(Prompts& prompts) {
    mainWindow = std::make_unique<MainWindow>(prompts);
    return mainWindow->CreatePages();
}

int Application::Run() {
    if (!mainWindow)
        return 0;
    mainWindow->exec();
    return 0;
}
