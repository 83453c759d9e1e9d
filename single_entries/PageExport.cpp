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
    ExportRows(rows);
}

void CDlgSingle::OnExportAll() {
    // While a search result is shown these are the found rows, in their shown order.
    std::vector<int> rows(size_t(List()->GetItemCount()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    ExportRows(rows);
}

void CDlgSingle::ExportRows(const std::vector<int>& rows) {
    const QString path =
        prompts.SaveFileName(this, QString::fromUtf16(kExportFilter), QString::fromUtf16(kExportDefaultExtension));
    if (path.isEmpty())
        return;
    ExportResult result = ExportResult::Written;
    QString errorText;
    {
        WaitCursor wait;
        const ExportFormat format = ExportFormatOf(path);
        if (format == ExportFormat::None)
            return;
        result = WriteExport(
            path, format, int(rows.size()),
            [this, &rows](int index, ExportRow& row) {
                const MessageData& record = RecordOfRow(rows[size_t(index)]);
                row.dateText = FormatMessageDate(record.timestamp);
                const auto author = contactsByIndex.find(record.authorContact);
                row.hasContact = author != contactsByIndex.end();
                row.name = row.hasContact ? author->second.name : QString();
                row.displayName = row.hasContact ? author->second.displayName : QString();
                row.body = record.body;
            },
            &errorText);
    }
    // A file that cannot be opened is passed over in silence; a write that breaks off is not.
    if (result == ExportResult::Failed)
        prompts.MessageBox(this, QStringLiteral("The export failed.\n%1").arg(errorText), QStringLiteral("Talvoro"),
                           PromptButtons::Ok, PromptIcon::Warning);
}
