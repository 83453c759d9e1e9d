#pragma once

#include "single_entries/ChosenActions.h"

#include <QObject>
#include <memory>
#include <thread>
#include <vector>

struct ChatExport;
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

    // Asks about chosen, then deletes them from the file at databasePath, waiting busyTimeoutMs for a held file. With
    // chatExport (what the chat export at databasePath holds), the export is written anew without them.
    void Start(MessageSet::Chosen&& chosen, const QString& databasePath,
               const std::shared_ptr<const ChatExport>& chatExport, int busyTimeoutMs);

signals:
    // The deleted messages left the set: the page shows what is left.
    void removed();
    // Messages were removed from the chat export before: after is what it holds now.
    void exportCleaned(const std::shared_ptr<const ChatExport>& before, const std::shared_ptr<const ChatExport>& after);

private:
    // False, after telling the user which, when a chosen message has no usable id.
    bool AllHaveIds(const MessageSet::Chosen& chosen);
    // alsoGone: let go of with the removed records once the messages are gone.
    void Finish(const MessageSet::Chosen& chosen, const DeletionOutcome& outcome, MessageSet::RemovalJob& removal,
                bool stopped, std::shared_ptr<const void> alsoGone);
    // The media of the chat export that go with chosen: "38 files (212 MB)", empty when none.
    QString FilesGoing(const ChatExport& chatExport, const MessageSet::Chosen& chosen) const;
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
