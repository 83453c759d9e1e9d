#pragma once

// Hands the pages of freed heap memory back to the system. Replacing a million messages frees as many small blocks,
// and the C library would keep their pages for later use: the process would stay as large as at its largest load.
void ReturnFreedMemory();
