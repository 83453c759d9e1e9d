#pragma once

#include "single_entries/ChosenActions.h"

#include <QObject>
#include <memory>
#include <thread>
#include <vector>

class PageWork;
struct DeletionOutcome;

// Deletes the chosen messages from the file as a job, after the user confirmed, and takes them out of the page's
// set once they are gone. Every question goes through the page's prompts; every rule of a chosen action through
// the gate.
class ChosenDeletion : public QObject {
    Q_OBJECT
public:
    ChosenDeletion(ChosenActions::Host& host, QWidget* page, MessageSet& messages, PageWork& work, ChosenActions& gate);
    ~ChosenDeletion() override;

    // Asks about chosen, then deletes them from the file at databasePath, waiting busyTimeoutMs for a held file.
    void Start(MessageSet::Chosen&& chosen, const QString& databasePath, int busyTimeoutMs);

signals:
    // The deleted messages left the set: the page shows what is left.
    void removed();

private:
    // False, after telling the user which, when a chosen message has no usable id.
    bool AllHaveIds(const MessageSet::Chosen& chosen);
    void Finish(const MessageSet::Chosen& chosen, const DeletionOutcome& outcome, MessageSet::RemovalJob& removal,
                bool stopped);
    void Tell(const QString& text, PromptIcon icon);
    // Frees the records and texts the set let go of, so the interface thread does not wait for a million frees.
    void DisposeLater(std::vector<std::shared_ptr<const void>> gone);

    ChosenActions::Host& host;
    QWidget* page;
    MessageSet& messages;
    PageWork& work;
    ChosenActions& gate;
    std::thread disposer;
};
