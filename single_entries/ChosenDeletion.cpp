#include "single_entries/ChosenDeletion.h"

#include "archive/ExportMedia.h"
#include "controls/PageWork.h"
#include "single_entries/Counts.h"
#include "single_entries/MessageDeletion.h"
#include "store/Dates.h"
#include "store/FailureWords.h"

#include <QStringList>
#include <QWidget>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

// A message as the list shows it: its date, author and, for one the owner sent, its partner.
QString DescribeMessage(const MessageSet& messages, int position) {
    const MessageData& record = messages.Record(position);
    const auto name = [&messages](qint32 contact) {
        const ContactData* data = messages.Contact(contact);
        if (data == nullptr)
            return QString();
        return data->displayName.isEmpty() ? data->name : data->displayName;
    };
    QString text = FormatMessageDate(record.timestamp);
    const QString author = name(record.authorContact);
    text += author.isEmpty() ? QStringLiteral(", no author") : QStringLiteral(", from ") + author;
    const QString partner = name(record.partnerContact);
    if (!partner.isEmpty())
        text += QStringLiteral(" to ") + partner;
    return text;
}

} // namespace

QString ChosenDeletion::FilesGoing(const ChatExport& chatExport, const MessageSet::Chosen& chosen) const {
    // A flag per message of the export, not a list of ids: a million chosen ids are megabytes.
    std::vector<bool> removed(chatExport.messages.size(), false);
    for (const int position : chosen.positions) {
        const qint64 index = messages.Record(position).id;
        if (index >= 0 && index < qint64(removed.size()))
            removed[size_t(index)] = true;
    }
    const MediaGoing media = MediaGoingWith(chatExport, removed);
    return media.files > 0 ? FilesText(media.files, media.bytes) : QString();
}

ChosenDeletion::ChosenDeletion(ChosenActions::Host& host, QWidget* page, MessageSet& messages, PageWork& work,
                               ChosenActions& gate)
    : host(host), page(page), messages(messages), work(work), gate(gate) {}

ChosenDeletion::~ChosenDeletion() {
    if (disposer.joinable())
        disposer.join();
}

void ChosenDeletion::Tell(const QString& text, PromptIcon icon) {
    host.Ask(page->window(), text, kTalvoro, PromptButtons::Ok, icon);
}

void ChosenDeletion::Start(MessageSet::Chosen&& chosenIn, const QString& databasePath,
                           const std::shared_ptr<const ChatExport>& chatExport, int busyTimeoutMs) {
    // The selected messages, wherever a sort or search has moved their rows: the question is about these.
    // Shared by the question, the job and its end, never copied: a million ids are megabytes. The job reads the ids
    // in; nothing here touches them before its end.
    const auto chosenShared = std::make_shared<MessageSet::Chosen>(std::move(chosenIn));
    const MessageSet::Chosen& chosen = *chosenShared;
    if (chosen.positions.empty() || !AllHaveIds(chosen))
        return;
    // From a chat export the media only these messages show go too: the question says so.
    const QString files = chatExport ? FilesGoing(*chatExport, chosen) : QString();
    const QString question =
        QStringLiteral("Are you sure you want to delete the selected item(s) ?\n%1 message(s)%2 will "
                       "be deleted.")
            .arg(CountText(qint64(chosen.positions.size())),
                 files.isEmpty() ? QString() : QStringLiteral(" and ") + files);
    if (host.Ask(page->window(), question, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                 PromptIcon::Warning) != PromptAnswer::Ok)
        return;
    if (!gate.StillChosen(chosen, page,
                          QStringLiteral("The list changed while the question was open. Nothing was deleted.")))
        return;
    // The selection stays until the messages are gone: after a Cancel or a failure the user still has it.

    // The job owns what it works on: the file's path, the chosen positions and a share of the records, never the
    // page's set itself. Once the file no longer holds them it also builds what the list keeps, so that the interface
    // thread only takes it.
    auto outcome = std::make_shared<DeletionOutcome>();
    // Held apart, so that the end can hand what the export held before to the disposal thread.
    auto exportHeld = std::make_shared<std::shared_ptr<const ChatExport>>(chatExport);
    auto removal = std::make_shared<MessageSet::RemovalJob>(messages.PrepareRemoval(chosenShared));
    work.Start(
        QStringLiteral("Deleting %1 messages…").arg(CountText(qint64(chosen.positions.size()))),
        [outcome, removal, chosenShared, databasePath, exportHeld, busyTimeoutMs](JobContext& context) {
            MessageSet::ReadIds(*removal->records, *chosenShared);
            *outcome = *exportHeld ? DeleteExportMessages(databasePath, *exportHeld, chosenShared->ids, &context)
                                   : DeleteMessages(databasePath, chosenShared->ids, &context, busyTimeoutMs);
            if (outcome->result == DeletionOutcome::Result::Deleted)
                MessageSet::ComputeRemoval(*removal);
        },
        [this, chosenShared, outcome, removal, databasePath, exportHeld](bool stopped) {
            const bool cleaned = outcome->result == DeletionOutcome::Result::Deleted && *exportHeld && !work.Stopping();
            // The pages let go of what the export held before; the last hold on it goes with the removed records.
            if (cleaned)
                emit exportCleaned(*exportHeld, outcome->chatExport);
            Finish(*chosenShared, *outcome, *removal, stopped, std::move(*exportHeld));
            // The file was written anew: the user is told what left it, a late Cancel or not.
            if (cleaned)
                Tell(outcome->told, PromptIcon::Information);
        },
        FailureWords::NothingDeleted(QStringLiteral("The deletion could not be finished: %1.")));
}

bool ChosenDeletion::AllHaveIds(const MessageSet::Chosen& chosen) {
    if (chosen.withoutId == 0)
        return true;
    std::vector<int> without;
    for (const int position : chosen.positions)
        if (!messages.Record(position).hasId)
            without.push_back(position);
    if (without.empty())
        return true;
    constexpr size_t kNamed = 3;
    QString text = QStringLiteral("Nothing was deleted.\n");
    if (without.size() == 1)
        text += QStringLiteral("This message has no usable id in the database, so it cannot be deleted safely:");
    else
        text += QStringLiteral("%1 of the selected messages have no usable id in the database, so they cannot be "
                               "deleted safely%2")
                    .arg(CountText(qint64(without.size())),
                         without.size() > kNamed ? QStringLiteral(". The first %1:").arg(kNamed) : QStringLiteral(":"));
    for (size_t k = 0; k < without.size() && k < kNamed; ++k)
        text += QLatin1Char('\n') + DescribeMessage(messages, without[k]);
    Tell(text, PromptIcon::Warning);
    return false;
}

void ChosenDeletion::Finish(const MessageSet::Chosen& chosen, const DeletionOutcome& outcome,
                            MessageSet::RemovalJob& removal, bool stopped, std::shared_ptr<const void> alsoGone) {
    // The window is closing: nothing more to show or ask.
    if (work.Stopping())
        return;
    switch (outcome.result) {
    case DeletionOutcome::Result::Deleted: {
        // Taken out of the shared job, which its closures may free on this thread later: whoever lets go of the
        // records last frees a million texts.
        auto done = std::make_shared<MessageSet::RemovalJob>(std::move(removal));
        std::shared_ptr<MessageSet::RemovalJob> stale;
        if (chosen.generation == messages.Generation() && int(chosen.positions.size()) == messages.Count()) {
            // Every message went: the records go whole.
            done->records = messages.TakeRecords();
        } else if (!messages.ApplyRemoval(*done)) {
            // The list changed while the file was being changed: the messages are found again, here. What the job
            // built for the old list is let go with the rest, not on this thread.
            stale = std::move(done);
            done = std::make_shared<MessageSet::RemovalJob>(messages.PrepareRemoval(stale->chosen));
            MessageSet::ComputeRemoval(*done);
            messages.ApplyRemoval(*done);
        }
        DisposeLater({std::move(done), std::move(stale), std::move(alsoGone)});
        messages.SelectAll(false);
        emit removed();
        // A stop that came after the commit changes nothing, but the user who asked for it must learn so (a chat
        // export's cleaning is told in any case).
        // What of the deleted text may still be on the disk is told in any case.
        QStringList told;
        if (stopped && !outcome.chatExport) {
            const qint64 count = qint64(chosen.positions.size());
            told << (count == 1 ? QStringLiteral("The deletion had already finished: 1 message was deleted.")
                                : QStringLiteral("The deletion had already finished: %1 messages were deleted.")
                                      .arg(CountText(count)));
        }
        if (!outcome.remains.isEmpty())
            told << outcome.remains;
        if (!told.isEmpty())
            Tell(told.join(QLatin1Char('\n')), PromptIcon::Information);
        return;
    }
    case DeletionOutcome::Result::Cancelled:
        Tell(QStringLiteral("Nothing was deleted."), PromptIcon::Information);
        return;
    case DeletionOutcome::Result::Refused:
        Tell(FailureWords::NothingDeleted(outcome.errorText), PromptIcon::Warning);
        return;
    case DeletionOutcome::Result::NotUnique:
        Tell(QStringLiteral("Nothing was deleted.\nThis file has messages without a unique id, so messages cannot be "
                            "deleted one by one safely."),
             PromptIcon::Warning);
        return;
    case DeletionOutcome::Result::Failed:
        // A failure that a stop caused is the stop's answer.
        if (stopped) {
            Tell(QStringLiteral("Nothing was deleted."), PromptIcon::Information);
            return;
        }
        Tell(FailureWords::NothingDeleted(FailureWords::Reason(outcome.errorCode, outcome.errorText)),
             PromptIcon::Warning);
        return;
    }
}

void ChosenDeletion::DisposeLater(std::vector<std::shared_ptr<const void>> gone) {
    if (disposer.joinable())
        disposer.join();
    // The last owner lets go here (a job that still holds the records lets go later, on its own thread).
    disposer = std::thread([gone = std::move(gone)]() mutable { gone.clear(); });
}
