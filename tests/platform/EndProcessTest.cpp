#include "platform/EndProcess.h"
#include "tests/support/Programs.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

// A thread that holds the loader lock (as one does while a DLL starts or ends) must not keep the program from
// ending: the program ends with its code instead of waiting for ever.
TEST(EndProcessNow, EndsWhileAnotherThreadHoldsTheLoaderLock) {
    QProcess child;
    WithoutOurConsole(child);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EndProcessNow.DISABLED_EndsWithTheLoaderLockHeld"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(child.exitCode(), 7);
}

// Run by the test above as a program of its own.
TEST(EndProcessNow, DISABLED_EndsWithTheLoaderLockHeld) {
    using LockLoaderLock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
    const auto lock = reinterpret_cast<LockLoaderLock>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrLockLoaderLock")));
    ASSERT_NE(lock, nullptr);
    const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(held, nullptr);
    struct Holder {
        LockLoaderLock lock;
        HANDLE held;
    } holder{lock, held};
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* argument) -> DWORD {
            const auto* holder = static_cast<const Holder*>(argument);
            ULONG_PTR cookie = 0;
            holder->lock(0, nullptr, &cookie);
            SetEvent(holder->held);
            Sleep(INFINITE);
            return 0;
        },
        &holder, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(held, INFINITE), WAIT_OBJECT_0);
    EndProcessNow(7);
}
#endif
