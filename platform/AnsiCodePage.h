#pragma once

#include <QByteArray>
#include <QStringView>

// Text in a code page, as the system's wide-to-multibyte conversion gives it: codePage 0 is the system's default
// ANSI code page. A character the code page cannot represent, a best-fit look-alike too, becomes defaultChar (0: the
// system's own replacement), and usedDefault is set. Windows takes no replacement character of the caller's for
// UTF-7, UTF-8, GB18030, HZ, ISO-2022, ISCII and the symbol page: its own one stands there, and usedDefault tells
// whether the bytes read back as the text. The bytes end at the first zero byte; a failed conversion gives none.
// Windows converts itself; elsewhere the system locale's codec stands in for the default code page.
QByteArray ToCodePage(QStringView text, unsigned codePage, char defaultChar, bool& usedDefault);
