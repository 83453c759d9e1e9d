#pragma once

#include "single_entries/ChosenActions.h"

class PageWork;

// Writes the chosen messages to a file the user names, as a job. The dialog and every word go through the page's
// prompts; every rule of a chosen action through the gate.
class ChosenExport {
public:
    ChosenExport(ChosenActions::Host& host, QWidget* page, const MessageSet& messages, PageWork& work,
                 ChosenActions& gate);

    // Asks for the file, then writes chosen to it.
    void Start(MessageSet::Chosen&& chosen);

private:
    ChosenActions::Host& host;
    QWidget* page;
    const MessageSet& messages;
    PageWork& work;
    ChosenActions& gate;
};
