#pragma once

#include <QString>

// The address of the program's home page, a build setting.
QString HomepageAddress();

// Opens the address in the user's browser; a failure is not reported.
void OpenHomepage(const QString& address);
