#include "single_entries/ChosenExport.h"

#include "controls/PageWork.h"
#include "export/MessageExport.h"
#include "single_entries/Counts.h"
#include "store/Dates.h"

#include <QFileInfo>
#include <memory>

namespace {

const QString kTalvoro = QStringLiteral("Talvoro");

struct ExportOutcome {
    ExportResult result = ExportResult::Failed;
    QString errorText;
};

} // namespace

ChosenExport::ChosenExport(ChosenActions::Host& host, QWidget* page, const MessageSet& messages, PageWork& work,
                           ChosenActions& gate)
    : host(host), page(page), messages(messages), work(work), gate(gate) {}

void ChosenExport::Start(MessageSet::Chosen&& chosen) {
    // The messages are taken before the dialog: the file holds what was chosen when the button was pressed.
    const QString path =
        host.AskSavePath(QString::fromUtf16(kExportFilter), QString::fromUtf16(kExportDefaultExtension));
    if (path.isEmpty())
        return;
    if (!gate.StillChosen(chosen, page,
                          QStringLiteral("The list changed while the file was chosen. Nothing was exported.")))
        return;
    const ExportFormat format = ExportFormatOf(path);
    if (format == ExportFormat::None) {
        // Nothing is written, as for any other name; silence would read as a finished export.
        host.Ask(page, QStringLiteral("Talvoro writes .txt, .csv and .html files. Nothing was exported."), kTalvoro,
                 PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    // The job reads shared, unchanging copies of the messages and contacts, never the page's.
    const MessageSet::RecordsPtr records = messages.SharedRecords();
    const MessageSet::ContactsPtr contacts = messages.SharedContacts();
    const auto positions = std::make_shared<const std::vector<int>>(std::move(chosen.positions));
    auto outcome = std::make_shared<ExportOutcome>();
    work.Start(
        QStringLiteral("Exporting %1 messages…").arg(CountText(qint64(positions->size()))),
        [outcome, records, contacts, positions, path, format](JobContext& context) {
            const int count = int(positions->size());
            ExportWatch watch;
            watch.stop = &context.StopFlag();
            watch.progress = [&context, count](int written) { context.Progress(written, count); };
            outcome->result = WriteExport(
                path, format, count,
                [&](int index, ExportRow& row) {
                    const MessageData& record = (*records)[size_t((*positions)[size_t(index)])];
                    row.dateText = FormatMessageDate(record.timestamp);
                    const auto author = contacts->find(record.authorContact);
                    row.hasContact = author != contacts->end();
                    row.name = row.hasContact ? author->second.name : QString();
                    row.displayName = row.hasContact ? author->second.displayName : QString();
                    row.body = record.body;
                },
                &outcome->errorText, watch);
        },
        [this, outcome, fileName = QFileInfo(path).fileName()](bool) {
            if (work.Stopping())
                return;
            switch (outcome->result) {
            case ExportResult::Written:
            case ExportResult::NoFormat:
                return;
            case ExportResult::Cancelled:
                // A file written in place cannot be put back; the user is told what it holds now.
                host.Ask(page,
                         outcome->errorText.isEmpty() ? QStringLiteral("Nothing was exported.") : outcome->errorText,
                         kTalvoro, PromptButtons::Ok, PromptIcon::Information);
                return;
            case ExportResult::ReadOnly:
                host.Ask(page, QStringLiteral("%1 is read-only. Nothing was exported.").arg(fileName), kTalvoro,
                         PromptButtons::Ok, PromptIcon::Warning);
                return;
            case ExportResult::NotOpened:
            case ExportResult::Failed:
                // A file that cannot be opened (held by another program, a folder gone) is told like a write that
                // breaks off: silence would read as a finished export.
                host.Ask(page, QStringLiteral("The export failed.\n%1").arg(outcome->errorText), kTalvoro,
                         PromptButtons::Ok, PromptIcon::Warning);
                return;
            }
        },
        QStringLiteral("The export could not be finished: %1. Nothing was exported."));
}
