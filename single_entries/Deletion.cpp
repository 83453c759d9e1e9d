#include "single_entries/CDlgSingle.h"

#include "controls/CListCtrlMessages.h"
#include "controls/CMyEdit.h"
#include "platform/Prompts.h"
#include "single_entries/MessageDeletion.h"
#include "store/FailureWords.h"

#include "ui_DlgSingle.h"

#include <QPushButton>
#include <memory>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

} // namespace

void CDlgSingle::OnSelectAll() {
    if (IsBusy())
        return;
    // Typed text whose pause has not ended yet: the rows to select are those that match it.
    ApplyPendingSearch();
    if (ui->selectAllButton->text() == QLatin1String("Select All")) {
        ui->selectAllButton->setText(QStringLiteral("Deselect All"));
        List()->SetAllSelected(true);
    } else {
        ui->selectAllButton->setText(QStringLiteral("Select All"));
        List()->SetAllSelected(false);
    }
}

void CDlgSingle::OnListClick(QPoint viewportPos) {
    const int row = List()->HitTest(viewportPos);
    if (row < 0 || row >= messages.RowCount())
        return;
    ui->selectAllButton->setText(QStringLiteral("Select All"));
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}

void CDlgSingle::RefreshPreview() {
    const int row = List()->GetNextSelected(-1);
    if (row < 0 || row >= messages.RowCount())
        return;
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}

void CDlgSingle::OnListActivate(int) {}

void CDlgSingle::OnDeleteSelected() {
    if (IsBusy())
        return;
    ApplyPendingSearch();
    // The selected messages, wherever a sort or search has moved their rows: the question is about these.
    // Shared by the question, the job and its end, never copied: a million ids are megabytes.
    const auto chosenShared = std::make_shared<const MessageSet::Chosen>(messages.ChooseSelected());
    const MessageSet::Chosen& chosen = *chosenShared;
    if (chosen.ids.empty())
        return;
    const QString question =
        QStringLiteral("Are you sure you want to delete the selected item(s) ?\n%1 message(s) will "
                       "be deleted.")
            .arg(Count(qint64(chosen.ids.size())));
    if (Ask(nullptr, question, QStringLiteral("Confirm deletion"), PromptButtons::OkCancel, PromptIcon::Warning) !=
        PromptAnswer::Ok)
        return;
    if (chosen.generation != messages.Generation()) {
        Ask(this, QStringLiteral("The list changed while the question was open. Nothing was deleted."), kTalvoro,
            PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    List()->SetSelectedRanges({});
    messages.SelectAll(false);

    // The job owns what it works on: the file's path and the ids, never the page's messages.
    auto outcome = std::make_shared<DeletionOutcome>();
    const QString path = databasePath;
    const int timeoutMs = busyTimeoutMs;
    StartJob(
        QStringLiteral("Deleting %1 messages…").arg(Count(qint64(chosen.ids.size()))),
        [outcome, chosenShared, path, timeoutMs](JobContext& context) {
            *outcome = DeleteMessages(path, chosenShared->ids, &context, timeoutMs);
        },
        [this, chosenShared, outcome](bool stopped) {
            // A stop that came after the commit changes nothing: the messages are gone and are shown so.
            if (stopped && outcome->result == DeletionOutcome::Result::Failed)
                outcome->result = DeletionOutcome::Result::Cancelled;
            FinishDeletion(*chosenShared, int(outcome->result), outcome->errorText);
        },
        FailureWords::NothingDeleted(QStringLiteral("The deletion could not be finished: %1.")));
}

void CDlgSingle::FinishDeletion(const MessageSet::Chosen& chosen, int result, const QString& errorText) {
    // The window is closing: nothing more to show or ask.
    if (stopping)
        return;
    switch (DeletionOutcome::Result(result)) {
    case DeletionOutcome::Result::Deleted: {
        if (chosen.generation == messages.Generation() && int(chosen.positions.size()) == messages.Count()) {
            // Every message went: the records go whole, freed off the interface thread.
            DisposeLater(messages.TakeRecords());
        } else {
            auto removedTexts = std::make_shared<std::vector<QString>>();
            messages.Remove(chosen, removedTexts.get());
            DisposeLater(std::move(removedTexts));
        }
        List()->SetItemCount(messages.RowCount());
        // A search result comes back in the order of the whole list.
        if (messages.Filtered())
            List()->ResetSortState();
        ShowSelection();
        List()->InvalidateAll();
        ShowCount(messages.RowCount());
        return;
    }
    case DeletionOutcome::Result::Cancelled:
        Ask(this, QStringLiteral("Nothing was deleted."), kTalvoro, PromptButtons::Ok, PromptIcon::Information);
        return;
    case DeletionOutcome::Result::NotUnique:
        Ask(this,
            QStringLiteral("This file has messages without a unique id, so messages cannot be deleted one by one "
                           "safely. Nothing was deleted."),
            kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
        return;
    case DeletionOutcome::Result::Failed:
        Ask(this,
            QStringLiteral("%1 of %2 message(s) could not be deleted.\n%3")
                .arg(Count(qint64(chosen.ids.size())))
                .arg(Count(qint64(chosen.ids.size())))
                .arg(errorText),
            kTalvoro, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
}

void CDlgSingle::DisposeLater(std::shared_ptr<const void> gone) {
    if (disposer.joinable())
        disposer.join();
    // The last owner lets go here (a job that still holds the records lets go later, on its own thread).
    disposer = std::thread([gone = std::move(gone)]() mutable { gone.reset(); });
}
