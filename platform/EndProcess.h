#pragma once

// Ends the program at once, without waiting for its other threads or running destructors: for a window that closes
// while a database job is still rolling back. The database stays sound: its journal remains and the next program to
// open the file finishes the rollback.
[[noreturn]] void EndProcessNow(int exitCode);
