#include "single_entries/CDlgSingle.h"

#include "controls/CListCtrlMessages.h"
#include "export/MessageExport.h"
#include "platform/Prompts.h"
#include "platform/WaitCursor.h"
#include "store/Dates.h"

void CDlgSingle::OnExportSelected() {
    const std::vector<int> rows = List()->SelectedRows();
    if (rows.empty())
        return;
    ExportMessages(ChooseRows(rows));
}

void CDlgSingle::OnExportAll() {
    // While a search result is shown these are the found rows, in their shown order.
    std::vector<int> rows(size_t(List()->GetItemCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    ExportMessages(ChooseRows(rows));
}

void CDlgSingle::ExportMessages(const ChosenMessages& chosen) {
    // The messages are taken before the dialog: the file holds what was chosen when the button was pressed.
    const QString path = AskSavePath(QString::fromUtf16(kExportFilter), QString::fromUtf16(kExportDefaultExtension));
    if (path.isEmpty())
        return;
    if (chosen.generation != recordsGeneration) {
        Ask(this, QStringLiteral("The list changed while the file was chosen. Nothing was exported."),
            QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    ExportResult result = ExportResult::Written;
    QString errorText;
    {
        WaitCursor wait;
        const ExportFormat format = ExportFormatOf(path);
        if (format == ExportFormat::None)
            return;
        result = WriteExport(
            path, format, int(chosen.positions.size()),
            [this, &chosen](int index, ExportRow& row) {
                const MessageData& record = records[size_t(chosen.positions[size_t(index)])];
                row.dateText = FormatMessageDate(record.timestamp);
                const auto author = contactsByIndex.find(record.authorContact);
                row.hasContact = author != contactsByIndex.end();
                row.name = row.hasContact ? author->second.name : QString();
                row.displayName = row.hasContact ? author->second.displayName : QString();
                row.body = record.body;
            },
            &errorText);
    }
    // A file that cannot be opened (held by another program, a folder gone) is told like a write that breaks off:
    // silence would read as a finished export.
    if (result == ExportResult::Failed || result == ExportResult::NotOpened)
        Ask(this, QStringLiteral("The export failed.\n%1").arg(errorText), QStringLiteral("Talvoro"), PromptButtons::Ok,
            PromptIcon::Warning);
}
