#include "app/Application.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    // Case conversion and date formatting of the C library follow the user's settings.
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(TALVORO_APP_ID));
    std::setlocale(LC_ALL, "");

    QtPrompts prompts;
    Application app;
    if (app.Start(prompts))
        app.Run();
    return 0;
}
