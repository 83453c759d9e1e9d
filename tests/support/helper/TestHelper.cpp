// The tests' helper program on Windows, linked without DLLs so that a renamed copy runs from any folder.
//   talvoro-test-helper <seconds>                   sleeps (a copy named like the chat client is "the client")
//   talvoro-test-helper --broadcast <message name>  posts that registered message to every top-level window
//   talvoro-test-helper --post <window> <message name>  posts it to one window, given by its handle's number
//   talvoro-test-helper --window <title> <seconds>  exit status 0 once a visible top-level window has that title
//   talvoro-test-helper --no-window <title>         exit status 0 when no visible top-level window has that title
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

bool Shown(const char* title) {
    for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, nullptr, title));) {
        if (IsWindowVisible(window))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--broadcast") == 0) {
        const UINT message = RegisterWindowMessageA(argv[2]);
        return message != 0 && PostMessageW(HWND_BROADCAST, message, 0, 0) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--post") == 0) {
        const auto window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(argv[2], nullptr, 0)));
        const UINT message = RegisterWindowMessageA(argv[3]);
        return message != 0 && PostMessageW(window, message, 0, 0) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--window") == 0) {
        for (int waited = 0; waited < std::atoi(argv[3]) * 10; ++waited) {
            if (Shown(argv[2]))
                return 0;
            Sleep(100);
        }
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--no-window") == 0)
        return Shown(argv[2]) ? 1 : 0;
    Sleep(static_cast<DWORD>(argc > 1 ? std::atoi(argv[1]) : 60) * 1000);
    return 0;
}
