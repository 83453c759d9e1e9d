#include "tests/support/AppDataOverride.h"

#ifdef _WIN32

#include <QDir>
#include <windows.h>

namespace {
const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kRoaming[] = L"AppData";
} // namespace

AppDataOverride::AppDataOverride(const QString& folder) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        qFatal("cannot open the user's shell folder settings");
    DWORD size = 0;
    DWORD valueType = 0;
    had = RegQueryValueExW(key, kRoaming, nullptr, &valueType, nullptr, &size) == ERROR_SUCCESS;
    if (had) {
        old.resize(int(size));
        RegQueryValueExW(key, kRoaming, nullptr, &valueType, reinterpret_cast<BYTE*>(old.data()), &size);
        type = valueType;
    }
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    RegSetValueExW(key, kRoaming, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   DWORD((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

AppDataOverride::~AppDataOverride() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (had)
        RegSetValueExW(key, kRoaming, 0, type, reinterpret_cast<const BYTE*>(old.constData()), DWORD(old.size()));
    else
        RegDeleteValueW(key, kRoaming);
    RegCloseKey(key);
}

#else

AppDataOverride::AppDataOverride(const QString& folder) : had(qEnvironmentVariableIsSet("APPDATA")) {
    old = qgetenv("APPDATA");
    qputenv("APPDATA", folder.toUtf8());
}

AppDataOverride::~AppDataOverride() {
    if (had)
        qputenv("APPDATA", old);
    else
        qunsetenv("APPDATA");
}

#endif
