#pragma once

#include <QByteArray>
#include <QStringView>

// Text in a code page, as the system's wide-to-multibyte conversion gives it: codePage 0 is the system's default
// ANSI code page. A character the code page cannot represent becomes defaultChar (0: the system's own replacement),
// and usedDefault is set. The bytes end at the first zero byte; a failed conversion gives none.
// Windows converts itself; elsewhere the system locale's codec stands in for the default code page.
QByteArray ToCodePage(QStringView text, unsigned codePage, char defaultChar, bool& usedDefault);
