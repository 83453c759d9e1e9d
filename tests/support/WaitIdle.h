#pragma once

#include "platform/JobRunner.h"

// Runs events until the page neither loads nor runs a job, their completions handled; false after timeoutMs.
template <class Page> bool WaitIdle(Page& page, int timeoutMs = 600000) {
    return ProcessEventsWhile([&page] { return page.IsBusy(); }, timeoutMs);
}
