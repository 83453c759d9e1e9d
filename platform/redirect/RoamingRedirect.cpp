/*
 * Redirects the roaming folder while an object lives and puts the old setting back afterwards. On
 * Windows the constructor reads the registry value, saves it under a backup key and only then
 * overwrites it; the destructor writes the old value back and then deletes the backup. That order
 * means a program that dies in between leaves a backup for RestoreAfterCrash to use. Elsewhere
 * only the process's APPDATA variable changes. Nested objects must be destroyed in reverse order,
 * since each restores what it found.
 */
#include "platform/redirect/RoamingRedirect.h"

#ifdef _WIN32

#include <QDir>
#include <string>
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

namespace {

const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t kRoaming[] = L"AppData";
// The backup of the setting while it is redirected.
const wchar_t kBackupKey[] = L"Software\\Talvoro\\Tests\\Shell folder backup";
const wchar_t kBackupHad[] = L"Had AppData";
const wchar_t kTestsKey[] = L"Software\\Talvoro\\Tests";
const wchar_t kVendorKey[] = L"Software\\Talvoro";

// Wine's ntdll exports this function and the one in Windows does not, so finding it is the test.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

struct Value {
    bool had = false;
    DWORD type = 0;
    QByteArray data;
};

// Asks for the size first, then for the data. A missing value comes back with had false, which
// Write turns into a deletion.
Value Read(HKEY key, const wchar_t* name) {
    Value value;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return value;
    value.data.resize(int(size));
    value.had = RegQueryValueExW(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(value.data.data()), &size) ==
                ERROR_SUCCESS;
    value.data.resize(int(size));
    return value;
}

// Restores absence as well as content: a value that did not exist is deleted, and finding it
// already gone counts as success.
bool Write(HKEY key, const wchar_t* name, const Value& value) {
    if (!value.had) {
        const LSTATUS status = RegDeleteValueW(key, name);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    return RegSetValueExW(key, name, 0, value.type, reinterpret_cast<const BYTE*>(value.data.constData()),
                          DWORD(value.data.size())) == ERROR_SUCCESS;
}

// Closes a registry key on every path out.
class Key {
public:
    Key(const wchar_t* path, REGSAM access, bool create = false) {
        const LSTATUS status =
            create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &handle, nullptr)
                   : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &handle);
        if (status != ERROR_SUCCESS)
            handle = nullptr;
    }
    ~Key() {
        if (handle)
            RegCloseKey(handle);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY handle = nullptr;
};

// The shell keeps the folder it last looked up under "Shell Folders", for programs that read it there; once the
// setting is back, a lookup writes the user's own folder there again.
void RefreshShellFolderCache() {
    wchar_t path[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
}

bool BackupExists() {
    const Key backup(kBackupKey, KEY_QUERY_VALUE);
    return backup.handle != nullptr;
}

// Goes from the innermost key outwards. Results are ignored, as a parent that still holds another
// subkey simply makes its call fail and stays.
void DeleteBackup() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kBackupKey);
    // The parents go when nothing else is in them (a key with subkeys or values is not deleted).
    RegDeleteKeyW(HKEY_CURRENT_USER, kTestsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kVendorKey);
}

} // namespace

RoamingRedirect::RoamingRedirect(const QString& folder) {
    if (!UnderWine() && qgetenv("TALVORO_TESTS_MAY_CHANGE_SHELL_FOLDERS") != "1") {
        outcome = Result::NotAllowed;
        why = QStringLiteral("redirects the user's roaming folder in the registry: runs under Wine, or on Windows with "
                             "TALVORO_TESTS_MAY_CHANGE_SHELL_FOLDERS=1");
        return;
    }
    const Key shellFolders(kShellFolders, KEY_QUERY_VALUE | KEY_SET_VALUE);
    if (!shellFolders.handle) {
        why = QStringLiteral("cannot open the user's shell folder settings");
        return;
    }
    const Value current = Read(shellFolders.handle, kRoaming);
    had = current.had;
    // The type is kept with the raw bytes because the registry returns an expandable string
    // unexpanded; it must go back as the same type to keep working.
    type = current.type;
    old = current.data;

    // The user's own value is kept once: a redirect inside another one keeps the first backup.
    if (!BackupExists()) {
        const Key backup(kBackupKey, KEY_SET_VALUE, true);
        const DWORD hadValue = had ? 1 : 0;
        // The "had" marker is written last, so a valid marker shows that the value before it was
        // saved too. RestoreAfterCrash depends on this order.
        const bool saved = backup.handle && Write(backup.handle, kRoaming, current) &&
                           RegSetValueExW(backup.handle, kBackupHad, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&hadValue), sizeof(hadValue)) == ERROR_SUCCESS;
        if (!saved) {
            DeleteBackup();
            why = QStringLiteral("cannot keep a backup of the roaming-folder setting");
            return;
        }
        // With the user's folder U, an outer object redirecting to A owns the backup of U. An
        // inner one redirecting to B finds that backup, later restores A and leaves the backup
        // alone; the outer one restores U and deletes it.
        ownsBackup = true;
    }
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    // The size is in bytes and includes the closing 0: a path of 4 characters gives (4 + 1) * 2 =
    // 10.
    if (RegSetValueExW(shellFolders.handle, kRoaming, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD((path.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
        if (ownsBackup)
            DeleteBackup();
        ownsBackup = false;
        why = QStringLiteral("cannot redirect the roaming folder");
        return;
    }
    outcome = Result::Redirected;
}

RoamingRedirect::~RoamingRedirect() {
    // Nothing was changed in the other outcomes, so there is nothing to put back.
    if (outcome != Result::Redirected)
        return;
    const Key shellFolders(kShellFolders, KEY_SET_VALUE);
    // Without the setting put back, the backup stays for the next start.
    if (!shellFolders.handle || !Write(shellFolders.handle, kRoaming, Value{had, type, old}))
        return;
    RefreshShellFolderCache();
    if (ownsBackup)
        DeleteBackup();
}

void RoamingRedirect::RestoreAfterCrash() {
    Value saved;
    {
        const Key backup(kBackupKey, KEY_QUERY_VALUE);
        if (!backup.handle)
            return;
        saved = Read(backup.handle, kRoaming);
        const Value hadValue = Read(backup.handle, kBackupHad);
        if (hadValue.type != REG_DWORD || hadValue.data.size() != sizeof(DWORD)) {
            // Not written whole, so the setting was never changed.
            DeleteBackup();
            return;
        }
        // The marker decides, not the presence of the saved value: 0 means the user had no
        // setting, and Write then deletes the redirected one.
        saved.had = *reinterpret_cast<const DWORD*>(hadValue.data.constData()) != 0;
    }
    const Key shellFolders(kShellFolders, KEY_SET_VALUE);
    if (shellFolders.handle && Write(shellFolders.handle, kRoaming, saved)) {
        RefreshShellFolderCache();
        DeleteBackup();
    }
}

#else

RoamingRedirect::RoamingRedirect(const QString& folder)
    : outcome(Result::Redirected), had(qEnvironmentVariableIsSet("APPDATA")) {
    // Has to be read before the variable is overwritten on the next line.
    old = qgetenv("APPDATA");
    qputenv("APPDATA", folder.toUtf8());
}

RoamingRedirect::~RoamingRedirect() {
    // qgetenv gives empty data for an unset variable and for an empty one; had keeps the two
    // apart.
    if (had)
        qputenv("APPDATA", old);
    else
        qunsetenv("APPDATA");
}

// A changed environment ends with its process, so nothing can be left over for the next start.
void RoamingRedirect::RestoreAfterCrash() {}

#endif
