#include "single_entries/SingleEntriesPage.h"

#include "controls/MessageListView.h"
#include "controls/SearchBox.h"
#include "platform/Prompts.h"
#include "single_entries/MessageDeletion.h"
#include "store/Dates.h"
#include "store/FailureWords.h"

#include "ui_SingleEntriesPage.h"

#include <QPushButton>
#include <memory>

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

void SingleEntriesPage::OnSelectAll() {
    if (IsBusy())
        return;
    // Typed text whose pause has not ended yet: the rows to select are those that match it.
    AfterPendingSearch(QStringLiteral("Nothing was selected."), [this] {
        if (ui->selectAllButton->text() == QLatin1String("Select All")) {
            ui->selectAllButton->setText(QStringLiteral("Deselect All"));
            List()->SetAllSelected(true);
        } else {
            ui->selectAllButton->setText(QStringLiteral("Select All"));
            List()->SetAllSelected(false);
        }
    });
}

void SingleEntriesPage::OnListClick(QPoint viewportPos) {
    const int row = List()->HitTest(viewportPos);
    if (row < 0 || row >= messages.RowCount())
        return;
    ui->selectAllButton->setText(QStringLiteral("Select All"));
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}

void SingleEntriesPage::RefreshPreview() {
    const int row = List()->NextSelected(-1);
    if (row < 0 || row >= messages.RowCount())
        return;
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}

void SingleEntriesPage::OnListActivate(int) {}

void SingleEntriesPage::OnDeleteSelected() {
    if (IsBusy())
        return;
    AfterPendingSearch(QStringLiteral("Nothing was deleted."), [this] { DeleteSelected(); });
}

void SingleEntriesPage::DeleteSelected() {
    // The selected messages, wherever a sort or search has moved their rows: the question is about these.
    // Shared by the question, the job and its end, never copied: a million ids are megabytes.
    const auto chosenShared = std::make_shared<const MessageSet::Chosen>(messages.ChooseSelected());
    const MessageSet::Chosen& chosen = *chosenShared;
    if (chosen.ids.empty() || !AllHaveIds(chosen))
        return;
    const QString question =
        QStringLiteral("Are you sure you want to delete the selected item(s) ?\n%1 message(s) will "
                       "be deleted.")
            .arg(Count(qint64(chosen.ids.size())));
    if (Ask(window(), question, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel, PromptIcon::Warning) !=
        PromptAnswer::Ok)
        return;
    if (chosen.generation != messages.Generation()) {
        Ask(this, QStringLiteral("The list changed while the question was open. Nothing was deleted."), kTalvoro,
            PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    // The selection stays until the messages are gone: after a Cancel or a failure the user still has it.

    // The job owns what it works on: the file's path and the ids, never the page's messages.
    auto outcome = std::make_shared<DeletionOutcome>();
    const QString path = databasePath;
    const int timeoutMs = busyTimeoutMs;
    StartJob(
        QStringLiteral("Deleting %1 messages…").arg(Count(qint64(chosen.ids.size()))),
        [outcome, chosenShared, path, timeoutMs](JobContext& context) {
            *outcome = DeleteMessages(path, chosenShared->ids, &context, timeoutMs);
        },
        [this, chosenShared, outcome](bool stopped) { FinishDeletion(*chosenShared, *outcome, stopped); },
        FailureWords::NothingDeleted(QStringLiteral("The deletion could not be finished: %1.")));
}

bool SingleEntriesPage::AllHaveIds(const MessageSet::Chosen& chosen) {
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
                    .arg(Count(qint64(without.size())),
                         without.size() > kNamed ? QStringLiteral(". The first %1:").arg(kNamed) : QStringLiteral(":"));
    for (size_t k = 0; k < without.size() && k < kNamed; ++k)
        text += QLatin1Char('\n') + DescribeMessage(messages, without[k]);
    Ask(window(), text, kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

void SingleEntriesPage::FinishDeletion(const MessageSet::Chosen& chosen, const DeletionOutcome& outcome, bool stopped) {
    // The window is closing: nothing more to show or ask.
    if (stopping)
        return;
    switch (outcome.result) {
    case DeletionOutcome::Result::Deleted: {
        if (chosen.generation == messages.Generation() && int(chosen.positions.size()) == messages.Count()) {
            // Every message went: the records go whole, freed off the interface thread.
            DisposeLater(messages.TakeRecords());
        } else {
            auto removedTexts = std::make_shared<std::vector<QString>>();
            messages.Remove(chosen, removedTexts.get());
            DisposeLater(std::move(removedTexts));
        }
        messages.SelectAll(false);
        List()->SetRowCount(messages.RowCount());
        // A search result comes back in the order of the whole list.
        if (messages.Filtered())
            List()->ResetSortState();
        List()->SelectionMoved();
        List()->RepaintAll();
        ShowCount(messages.RowCount());
        // A stop that came after the commit changes nothing, but the user who asked for it must learn so.
        if (stopped) {
            const qint64 count = qint64(chosen.ids.size());
            Ask(window(),
                count == 1
                    ? QStringLiteral("The deletion had already finished: 1 message was deleted.")
                    : QStringLiteral("The deletion had already finished: %1 messages were deleted.").arg(Count(count)),
                kTalvoro, PromptButtons::Ok, PromptIcon::Information);
        }
        return;
    }
    case DeletionOutcome::Result::Cancelled:
        Ask(window(), QStringLiteral("Nothing was deleted."), kTalvoro, PromptButtons::Ok, PromptIcon::Information);
        return;
    case DeletionOutcome::Result::NotUnique:
        Ask(window(),
            QStringLiteral("Nothing was deleted.\nThis file has messages without a unique id, so messages cannot be "
                           "deleted one by one safely."),
            kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
        return;
    case DeletionOutcome::Result::Failed:
        // A failure that a stop caused is the stop's answer.
        if (stopped) {
            Ask(window(), QStringLiteral("Nothing was deleted."), kTalvoro, PromptButtons::Ok, PromptIcon::Information);
            return;
        }
        Ask(window(), FailureWords::NothingDeleted(FailureWords::Reason(outcome.errorCode, outcome.errorText)),
            kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
}

void SingleEntriesPage::DisposeLater(std::shared_ptr<const void> gone) {
    if (disposer.joinable())
        disposer.join();
    // The last owner lets go here (a job that still holds the records lets go later, on its own thread).
    disposer = std::thread([gone = std::move(gone)]() mutable { gone.reset(); });
}
