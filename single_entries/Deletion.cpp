#include "single_entries/CDlgSingle.h"

#include "controls/CListCtrlMessages.h"
#include "controls/CMyEdit.h"
#include "platform/Prompts.h"
#include "platform/WaitCursor.h"
#include "store/CppSQLite3.h"
#include "store/Statements.h"

#include "ui_DlgSingle.h"

#include <QFileInfo>
#include <QPushButton>
#include <algorithm>

namespace {

QString ErrorText(const CppSQLite3Exception& e) {
    return e.MessageString();
}

// Sets the flag for its lifetime, whatever way the scope is left.
class BusyFlag {
public:
    explicit BusyFlag(int& flag) : flag(flag) { flag = 1; }
    ~BusyFlag() { flag = 0; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    int& flag;
};

} // namespace

void CDlgSingle::OnSelectAll() {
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
    if (row < 0 || row >= List()->GetItemCount())
        return;
    ui->selectAllButton->setText(QStringLiteral("Select All"));
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}

void CDlgSingle::RefreshPreview() {
    const int row = List()->GetNextSelected(-1);
    if (row < 0 || row >= List()->GetItemCount())
        return;
    ui->previewBox->setPlainText(RecordOfRow(row).body);
}

void CDlgSingle::OnListActivate(int) {}

void CDlgSingle::OnDeleteSelected() {
    if (loading)
        return;
    const std::vector<int> rows = List()->SelectedRows();
    if (rows.empty())
        return;
    if (prompts.MessageBox(nullptr, QStringLiteral("Are you sure you want to delete the selected item(s) ?"),
                           QStringLiteral("Confirm deletion"), PromptButtons::OkCancel,
                           PromptIcon::Warning) != PromptAnswer::Ok)
        return;

    DeletionOutcome outcome;
    {
        WaitCursor wait;
        BusyFlag busy(loading);
        List()->SetAllSelected(false);
        outcome = DeleteFromDatabase(rows);
        if (!outcome.deletedRows.empty()) {
            std::vector<int> positions;
            positions.reserve(outcome.deletedRows.size());
            for (const int row : outcome.deletedRows)
                positions.push_back(PositionOfRow(row));
            RemoveRecords(std::move(positions));
            int shown = int(records.size());
            if (filtered) {
                shown = RunSearch(ui->searchBox->text());
                List()->SetItemCount(shown);
                List()->ResetSortState();
            } else {
                List()->SetItemCount(shown);
            }
            List()->InvalidateAll();
            ShowCount(shown);
        }
    }
    if (outcome.failed > 0)
        prompts.MessageBox(this,
                           QStringLiteral("%1 of %2 message(s) could not be deleted.\n%3")
                               .arg(outcome.failed)
                               .arg(rows.size())
                               .arg(outcome.errorText),
                           QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
}

CDlgSingle::DeletionOutcome CDlgSingle::DeleteFromDatabase(const std::vector<int>& rows) {
    DeletionOutcome outcome;
    outcome.failed = int(rows.size());
    const auto fail = [&outcome](const QString& text) {
        if (outcome.errorText.isEmpty())
            outcome.errorText = text;
    };
    // Opening would create a missing file.
    if (!QFileInfo(databasePath).isFile()) {
        fail(QStringLiteral("%1: no such file").arg(databasePath));
        return outcome;
    }
    try {
        CppSQLite3DB db;
        db.Open(databasePath);
        // Deleted text is overwritten in the file, not only unlinked.
        if (const int rc = db.ExecuteCommand(Statements::kSecureDelete); rc != 0) {
            fail(QStringLiteral("secure_delete: result %1").arg(rc));
            return outcome;
        }
        if (const int rc = db.ExecuteCommand(Statements::kBeginTransaction); rc != 0) {
            fail(QStringLiteral("begin transaction: result %1").arg(rc));
            return outcome;
        }
        std::vector<int> done;
        done.reserve(rows.size());
        {
            CppSQLite3Statement statement = db.PrepareStatement(Statements::kDeleteById);
            for (const int row : rows) {
                statement.BindInt64(1, RecordOfRow(row).id);
                try {
                    statement.ExecuteUpdate();
                    done.push_back(row);
                } catch (const CppSQLite3Exception& e) {
                    fail(ErrorText(e));
                    // Some errors roll the whole transaction back; then the rows before are not deleted either,
                    // and the next ones must not run outside a transaction. A BEGIN that succeeds tells.
                    try {
                        if (db.ExecuteCommand(Statements::kBeginTransaction) == 0)
                            done.clear();
                    } catch (const CppSQLite3Exception&) {
                        // "cannot start a transaction within a transaction": still in the first one.
                    }
                }
                statement.Reset();
            }
        }
        if (const int rc = db.ExecuteCommand(Statements::kCommitTransaction); rc != 0) {
            fail(QStringLiteral("commit transaction: result %1").arg(rc));
            return outcome;
        }
        outcome.failed = int(rows.size() - done.size());
        outcome.deletedRows = std::move(done);
    } catch (const CppSQLite3Exception& e) {
        // Nothing committed: the connection's destruction rolls the transaction back.
        fail(ErrorText(e));
        outcome.deletedRows.clear();
        outcome.failed = int(rows.size());
    }
    return outcome;
}

void CDlgSingle::RemoveRecords(std::vector<int> positions) {
    if (positions.empty())
        return;
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // One stable pass: every kept record moves at most once, in its old order.
    size_t write = size_t(positions.front());
    size_t next = 0;
    for (size_t read = write; read < records.size(); ++read) {
        if (next < positions.size() && size_t(positions[next]) == read) {
            ++next;
            continue;
        }
        records[write++] = std::move(records[read]);
    }
    records.erase(records.begin() + std::ptrdiff_t(write), records.end());
    viewIndex.resize(records.size());
}
