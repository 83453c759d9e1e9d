#include "app/CQuenmarApp.h"

#include "app/CQuenmarDlg.h"

CQuenmarApp::CQuenmarApp() {
    // Any connection asks the running instance to close; without a listener the program simply cannot be asked.
    closeListener.Listen();
    QObject::connect(&closeListener, &CloseRequestListener::closeRequested, &closeListener, [this] {
        if (mainWindow)
            mainWindow->OnCloseRequest();
    });
}

CQuenmarApp::~CQuenmarApp() = default;

bool CQuenmarApp::InitInstance(Prompts& prompts) {
    mainWindow = std::make_unique<CQuenmarDlg>(prompts);
    return mainWindow->OnInitDialog();
}

int CQuenmarApp::Run() {
    if (!mainWindow)
        return 0;
    mainWindow->exec();
    return 0;
}
