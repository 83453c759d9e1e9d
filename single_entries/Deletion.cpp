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

// The text of a result code a command returned without throwing.
QString ResultText(const CppSQLite3DB& db, int code) {
    const QString text = db.LastErrorMessage();
    return CppSQLite3Exception(code, reinterpret_cast<const char16_t*>(text.utf16())).MessageString();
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
    const std::vector<int> pressedRows = List()->SelectedRows();
    if (pressedRows.empty())
        return;
    // What the user saw selected when pressing: the question is about these messages and no others.
    const std::vector<qint64> pressedIds = ChooseRows(pressedRows).ids;
    if (Ask(nullptr, QStringLiteral("Are you sure you want to delete the selected item(s) ?"),
            QStringLiteral("Confirm deletion"), PromptButtons::OkCancel, PromptIcon::Warning) != PromptAnswer::Ok)
        return;

    DeletionOutcome outcome;
    size_t asked = 0;
    bool listChanged = false;
    {
        WaitCursor wait;
        BusyFlag busy(loading);
        // Taken again after the answer, by id: if the rows no longer name what was asked about, nothing goes.
        const ChosenMessages chosen = ChooseRows(List()->SelectedRows());
        if (chosen.ids.empty() || chosen.ids != pressedIds) {
            listChanged = true;
        } else {
            asked = chosen.ids.size();
            List()->SetAllSelected(false);
            outcome = DeleteFromDatabase(chosen.ids);
            if (!outcome.deleted.empty()) {
                std::vector<int> positions;
                positions.reserve(outcome.deleted.size());
                for (const int index : outcome.deleted)
                    positions.push_back(chosen.positions[size_t(index)]);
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
    }
    if (listChanged)
        Ask(this, QStringLiteral("The list changed while the question was open. Nothing was deleted."),
            QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
    else if (outcome.failed > 0)
        Ask(this,
            QStringLiteral("%1 of %2 message(s) could not be deleted.\n%3")
                .arg(outcome.failed)
                .arg(asked)
                .arg(outcome.errorText),
            QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
}

CDlgSingle::DeletionOutcome CDlgSingle::DeleteFromDatabase(const std::vector<qint64>& ids) {
    DeletionOutcome outcome;
    outcome.failed = int(ids.size());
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
        db.ApplyBusyTimeout(busyTimeoutMs);
        db.Open(databasePath);
        // Deleted text is overwritten in the file, not only unlinked.
        if (const int rc = db.ExecuteCommand(Statements::kSecureDelete); rc != 0) {
            fail(QStringLiteral("secure_delete: result %1").arg(rc));
            return outcome;
        }
        // The write lock is taken here: a database the chat client holds costs one busy wait, not one per message.
        if (const int rc = db.ExecuteCommand(Statements::kBeginImmediate); rc != 0) {
            fail(ResultText(db, rc));
            return outcome;
        }
        std::vector<int> done;
        done.reserve(ids.size());
        {
            CppSQLite3Statement statement = db.PrepareStatement(Statements::kDeleteById);
            for (size_t index = 0; index < ids.size(); ++index) {
                statement.BindInt64(1, ids[index]);
                try {
                    statement.ExecuteUpdate();
                    done.push_back(int(index));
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
        // A commit that finds readers still holding the file returns SQLITE_BUSY: the connection's destruction then
        // rolls everything back.
        if (const int rc = db.ExecuteCommand(Statements::kCommitTransaction); rc != 0) {
            fail(ResultText(db, rc));
            return outcome;
        }
        outcome.failed = int(ids.size() - done.size());
        outcome.deleted = std::move(done);
    } catch (const CppSQLite3Exception& e) {
        // Nothing committed: the connection's destruction rolls the transaction back.
        fail(ErrorText(e));
        outcome.deleted.clear();
        outcome.failed = int(ids.size());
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
    ++recordsGeneration;
}
