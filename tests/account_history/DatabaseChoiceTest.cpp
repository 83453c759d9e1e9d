// Choosing another database file, and the range choice controls.
#include "account_history/DatabaseChoice.h"
#include "store/DatabaseClasses.h"
#include "tests/account_history/PageTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The rows written to the chosen file, and the owner the page must name for it.
struct OwnerCase {
    const char* label;
    QStringList accounts;
    QStringList contacts;
    QStringList authors;
    QString owner;
};

class ChosenDatabase : public ::testing::TestWithParam<OwnerCase> {};

// The page first lists a discovered account, then another file is picked. That file must replace
// the account rather than join it, and the contacts listed are the file's authors without the
// owner.
TEST_P(ChosenDatabase, BecomesTheOnlyAccountNamedByItsOwner) {
    const OwnerCase& c = GetParam();
    PageFixture f;
    {
        // Gives the page an account to replace. The inner block ends the fixture object before the
        // page opens.
        FixtureDb other(MakeProfileDb(f.appData.path(), "discovered"));
        other.AddMessage(Message("someone", "hi"));
    }
    const QString path = f.appData.file("backup.db");
    {
        FixtureDb db(path);
        for (const QString& account : c.accounts)
            db.AddAccount(account);
        for (const QString& contact : c.contacts)
            db.AddContact(contact);
        // The display name is the author in upper case, so bob is expected in the list as "bob
        // (BOB)".
        for (const QString& author : c.authors)
            db.AddMessage(Message(author, "text from " + author, 1, author.toUpper()));
    }
    AccountHistoryPage& page = f.Open();
    // Without this starting state, the later check for a single account would not prove that
    // anything was replaced.
    ASSERT_EQ(AccountEntries(page), QStringList({"discovered"}));
    f.prompts.paths = {path};

    PageForm(page).browseButton->click();
    ASSERT_TRUE(WaitIdle(page));

    // One prompt means the file dialog alone, with no warning after it. The assertion also guards
    // the element access below.
    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.prompts.asked[0].kind, ScriptedPrompts::Kind::Open);
    EXPECT_EQ(f.prompts.asked[0].filter,
              QStringLiteral("Database or Chat Export (*.db;*.tar;*.tar.gz;*.tgz;*.json)|"
                             "*.db;*.tar;*.tar.gz;*.tgz;*.json|Database File (*.db)|*.db|"
                             "Chat Export (*.tar;*.tar.gz;*.tgz;*.json)|*.tar;*.tar.gz;*.tgz;*.json|"
                             "All Files (*.*)|%1||")
                  .arg(AllFilesPattern()));
    EXPECT_EQ(f.prompts.asked[0].defaultExtension, ".db");
    EXPECT_EQ(AccountEntries(page), QStringList({c.owner}));
    ASSERT_EQ(page.Accounts().size(), 1u);
    // Separators are normalized on the page's side, because the path may be held in native form
    // while the test's path uses forward slashes.
    EXPECT_EQ(QDir::fromNativeSeparators(page.Accounts()[0].databasePath), path);
    EXPECT_EQ(page.Accounts()[0].accountName, c.owner);
    EXPECT_EQ(page.Accounts()[0].listIndex, 0);
    EXPECT_EQ(PageForm(page).sourceCaption->text(), "Database file:");
    EXPECT_EQ(QDir::fromNativeSeparators(PageForm(page).dataFolderLabel->text()), path);
    EXPECT_EQ(page.SelectedAccount(), 0);

    // Built from the authors and not from the contacts rows, which only help to find the owner.
    // Both lists are sorted before comparing, so the order on the page is not tested here.
    QStringList expectedContacts;
    for (const QString& author : c.authors) {
        if (author != c.owner)
            expectedContacts << author + " (" + author.toUpper() + ")";
    }
    QStringList listed = ContactEntries(page);
    listed.sort();
    expectedContacts.sort();
    EXPECT_EQ(listed, expectedContacts);
}

// The expected owners show how the choice falls. A single named account wins. Otherwise it is the
// first author who is not a contact: authors bob, dave, carol with contacts bob, carol give dave.
// When every author is a contact, accounts a1 and a2 give a2, and no account at all gives
// "unknownowner". An empty account name does not count, so zoe is found through the authors.
INSTANTIATE_TEST_SUITE_P(
    Owners, ChosenDatabase,
    ::testing::Values(
        OwnerCase{"one_account_row", {"alice"}, {"bob"}, {"bob", "alice"}, "alice"},
        OwnerCase{
            "two_rows_first_author_not_a_contact", {"a1", "a2"}, {"bob", "carol"}, {"bob", "dave", "carol"}, "dave"},
        OwnerCase{"two_rows_every_author_a_contact", {"a1", "a2"}, {"bob"}, {"bob"}, "a2"},
        OwnerCase{"empty_account_name", {""}, {"bob"}, {"bob", "zoe"}, "zoe"},
        OwnerCase{"nothing_found", {}, {}, {}, "unknownowner"},
        OwnerCase{"unknown_owner_lists_every_author", {}, {"bob"}, {"bob"}, "unknownowner"}),
    [](const auto& info) { return std::string(info.param.label); });

// The patterns the dialog applies under one description of a "Description|patterns|…||" filter.
QStringList PatternsOf(const QString& filter, const QString& description) {
    // Descriptions sit at even positions and their patterns right after them: "A|*.x;*.y||" splits
    // into A, "*.x;*.y" and two empty parts, so A gives two patterns. An unknown description gives
    // an empty list, which matches no file name.
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i] == description)
            return parts[i + 1].split(';');
    return {};
}

TEST(DatabaseChoice, AllFilesListsABackupWithoutADot) {
    PageFixture f;
    const QString backup = f.appData.file("main_backup");
    { FixtureDb(backup).AddMessage(Message("friend", "hi")); }
    AccountHistoryPage& page = f.Open();
    f.prompts.paths = {backup};

    page.ChooseDatabaseFile();
    ASSERT_TRUE(WaitIdle(page));

    ASSERT_EQ(f.prompts.asked.size(), 1u);
    const QString& filter = f.prompts.asked[0].filter;
#ifdef _WIN32
    // Windows' own dialog matches "*.*" against every name, with a dot or without.
    EXPECT_EQ(PatternsOf(filter, "All Files (*.*)"), QStringList{"*.*"});
#else
    // QDir::match needs a literal dot for "*.*", so "main_backup" passes only if the filter
    // carries a wider pattern on this platform.
    EXPECT_TRUE(QDir::match(PatternsOf(filter, "All Files (*.*)"), "main_backup")) << filter.toStdString();
#endif
    EXPECT_TRUE(QDir::match(PatternsOf(filter, "All Files (*.*)"), "main.db"));
    // The counterpart: the narrower entry must still hide a name without the extension.
    EXPECT_FALSE(QDir::match(PatternsOf(filter, "Database File (*.db)"), "main_backup"));
    EXPECT_EQ(PageForm(page).sourceCaption->text(), "Database file:");
    EXPECT_EQ(QDir::fromNativeSeparators(PageForm(page).dataFolderLabel->text()), backup);
}

// A snapshot of what the page shows and of the records behind it, so that a test can compare
// before and after in one step. The records catch changes that the visible lists would not show,
// such as a different list index.
struct PageState {
    QStringList accounts;
    QStringList contacts;
    QStringList records; // every account and contact record
    QString label;
    QString caption;
    bool operator==(const PageState& o) const {
        return accounts == o.accounts && contacts == o.contacts && records == o.records && label == o.label &&
               caption == o.caption;
    }
};

PageState StateOf(AccountHistoryPage& page) {
    QStringList records;
    // One account becomes one string, path, name and list index joined by "|", so a difference in
    // one of them makes the snapshots unequal.
    for (const AccountRecord& a : page.Accounts())
        records << QStringList{a.databasePath, a.accountName, QString::number(a.listIndex)}.join('|');
    for (const ContactRecord& c : page.Contacts())
        records << QStringList{c.name, c.displayName, QString::number(c.accountIndex), QString::number(c.listIndex)}
                       .join('|');
    return {AccountEntries(page), ContactEntries(page), records, PageForm(page).dataFolderLabel->text(),
            PageForm(page).sourceCaption->text()};
}

// No path is scripted, so the file dialog ends without a choice. The single prompt recorded is
// that dialog; a cancel must not bring up a warning.
TEST(DatabaseChoice, CancelChangesNothing) {
    PageFixture f;
    {
        FixtureDb db(MakeProfileDb(f.appData.path(), "discovered"));
        db.AddMessage(Message("someone", "hi", 1, "Some One"));
    }
    AccountHistoryPage& page = f.Open();
    const PageState before = StateOf(page);

    page.ChooseDatabaseFile();
    ASSERT_TRUE(WaitIdle(page));

    EXPECT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_TRUE(StateOf(page) == before);
}

// One way for a chosen file to be unreadable; make prepares the file at the given path before the
// page opens.
struct UnreadableCase {
    const char* label;
    std::function<void(const QString& path)> make; // leaves nothing at path for a missing file
};

class UnreadableDatabase : public ::testing::TestWithParam<UnreadableCase> {};

// Whatever fails, the user is told and the page keeps what it showed: the lists, the records and the labels.
TEST_P(UnreadableDatabase, IsReportedAndChangesNothing) {
    PageFixture f;
    {
        FixtureDb db(MakeProfileDb(f.appData.path(), "discovered"));
        db.AddMessage(Message("someone", "hi", 1, "Some One"));
    }
    const QString path = f.appData.file("chosen.db");
    GetParam().make(path);
    // Remembered because SQLite can create a missing file when it opens one; the last check makes
    // sure that a failed choice leaves none behind.
    const bool existed = QFile::exists(path);
    AccountHistoryPage& page = f.Open();
    const PageState before = StateOf(page);
    // Makes sure there is real content to lose, since two empty snapshots would also compare
    // equal.
    ASSERT_EQ(before.contacts, QStringList({"someone (Some One)"}));
    f.prompts.paths = {path};

    page.ChooseDatabaseFile();
    ASSERT_TRUE(WaitIdle(page));

    // The first prompt is the file dialog and the second the warning, which is why the warning is
    // read from index 1.
    ASSERT_EQ(f.prompts.asked.size(), 2u);
    const ScriptedPrompts::Asked& told = f.prompts.asked[1];
    EXPECT_EQ(told.kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(told.caption, "Talvoro");
    EXPECT_EQ(told.buttons, PromptButtons::Ok);
    EXPECT_EQ(told.icon, PromptIcon::Warning);
    const QString prefix = "The database could not be read. Nothing was changed.\n";
    EXPECT_TRUE(told.text.startsWith(prefix)) << told.text.toStdString();
    // The text must be longer than the fixed prefix, but the reason itself is left open because it
    // differs from case to case.
    EXPECT_GT(told.text.size(), prefix.size()) << "the reason follows";
    EXPECT_TRUE(StateOf(page) == before);
    EXPECT_EQ(page.SelectedAccount(), 0);
    EXPECT_EQ(QFile::exists(path), existed);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableDatabase,
                         ::testing::Values(UnreadableCase{"not_a_database",
                                                          [](const QString& path) {
                                                              QFile file(path);
                                                              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                                              // Filled with junk on purpose: SQLite takes an empty
                                                              // file for a valid empty database, while these bytes
                                                              // lack its file header.
                                                              file.write(QByteArray(2048, 'j'));
                                                          }},
                                           // The owner is found; the authors are not.
                                           UnreadableCase{"no_messages_table",
                                                          [](const QString& path) {
                                                              FixtureDb db(path);
                                                              db.AddAccount("owner");
                                                              db.Exec("DROP TABLE Messages");
                                                          }},
                                           UnreadableCase{"missing_file", [](const QString&) {}}),
                         [](const auto& info) { return std::string(info.param.label); });

// The reading alone, as a thread runs it: a stop request ends a wait for a lock another program holds.
TEST(DatabaseChoiceRead, ReadsTheFileAndGivesUpWhenAskedToStop) {
    TempDir dir;
    const QString path = dir.file("chosen.db");
    {
        FixtureDb db(path);
        db.AddAccount("owner");
        db.AddMessages({Message("owner", "mine", 1, "Me"), Message("pal", "yours", 2, "Pal")});
    }

    // With no stop flag the read runs to its end.
    const DatabaseChoiceResult read = ReadDatabaseChoice(path, nullptr, nullptr);
    EXPECT_FALSE(read.failed) << read.errorText.toStdString();
    EXPECT_EQ(QDir::fromNativeSeparators(read.path), path);
    EXPECT_EQ(read.owner, "owner");
    // The reading returns both authors, the owner included; it is the page that leaves the owner
    // out of its list.
    ASSERT_EQ(read.contacts.size(), 2u);
    EXPECT_EQ(read.contacts[1].name, "pal");
    EXPECT_EQ(read.contacts[1].displayName, "Pal");
    EXPECT_EQ(read.contacts[1].accountIndex, 0);

    Database holder;
    holder.Open(path);
    // The exclusive transaction keeps other connections from reading, so the next read meets a
    // lock that is not released during the test. The holder is declared after the temporary
    // directory and is therefore destroyed before it.
    ASSERT_EQ(holder.ExecuteCommand("begin exclusive transaction;"), 0);
    // Set from the start, so the wait ends without a second thread to raise the flag.
    const std::atomic<bool> stop{true};
    const DatabaseChoiceResult stopped = ReadDatabaseChoice(path, &stop, nullptr);
    EXPECT_TRUE(stopped.failed);
    // A stopped wait is reported as an ordinary busy failure, with no contacts handed over.
    EXPECT_TRUE(stopped.errorText.startsWith("SQLITE_BUSY")) << stopped.errorText.toStdString();
    EXPECT_TRUE(stopped.contacts.empty());
}

TEST(DatabaseChoice, SameFileTwiceGivesTheSameLists) {
    PageFixture f;
    const QString path = f.appData.file("copy.db");
    {
        FixtureDb db(path);
        db.AddAccount("owner");
        db.AddMessage(Message("owner", "mine", 1, "Owner"));
        db.AddMessage(Message("pal", "yours", 2, "Pal"));
    }
    AccountHistoryPage& page = f.Open();
    // One path for each of the two dialogs.
    f.prompts.paths = {path, path};

    page.ChooseDatabaseFile();
    ASSERT_TRUE(WaitIdle(page));
    const PageState first = StateOf(page);
    page.ChooseDatabaseFile();
    ASSERT_TRUE(WaitIdle(page));

    EXPECT_EQ(first.accounts, QStringList({"owner"}));
    EXPECT_EQ(first.contacts, QStringList({"pal (Pal)"}));
    // The second choice must rebuild the lists; appending to them would show up here as doubled
    // entries or shifted indexes.
    EXPECT_TRUE(StateOf(page) == first);
    EXPECT_EQ(page.Accounts().size(), 1u);
}

TEST(RangeChoice, RadioButtonsEnableTheDateFieldsWithoutChangingThem) {
    PageFixture f;
    AccountHistoryPage& page = f.Open();
    auto& ui = PageForm(page);
    EXPECT_TRUE(ui.allRecordsRadio->isChecked());
    EXPECT_FALSE(ui.rangeStartEdit->isEnabled());
    EXPECT_FALSE(ui.rangeEndEdit->isEnabled());
    // Set while the field is still disabled: that blocks the user's input, not a change made by
    // code. The distinctive date makes a later reset visible.
    ui.rangeStartEdit->setDate(QDate(2019, 5, 6));
    const QDateTime start = page.RangeStart();
    const QDateTime end = page.RangeEnd();
    EXPECT_EQ(start.time(), AccountHistoryPageAccess::FieldTimeOfDay(page));

    ui.betweenRadio->click();
    EXPECT_TRUE(page.IsBetweenChecked());
    EXPECT_TRUE(ui.rangeStartEdit->isEnabled());
    EXPECT_TRUE(ui.rangeEndEdit->isEnabled());

    ui.allRecordsRadio->click();
    EXPECT_FALSE(page.IsBetweenChecked());
    EXPECT_FALSE(ui.rangeStartEdit->isEnabled());
    EXPECT_FALSE(ui.rangeEndEdit->isEnabled());
    // Switching to the range and back must keep both bounds, not only the date set above but also
    // the time of day that goes with it.
    EXPECT_EQ(page.RangeStart(), start);
    EXPECT_EQ(page.RangeEnd(), end);
    EXPECT_EQ(start.date(), QDate(2019, 5, 6));
}

TEST(PageControls, FirstMouseMoveOverThePageIsNoted) {
    PageFixture f;
    AccountHistoryPage& page = f.Open();
    EXPECT_FALSE(page.MouseSeen());
    QMouseEvent move(QEvent::MouseMove, QPointF(700, 450), page.mapToGlobal(QPointF(700, 450)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the flag can be checked at once and no
    // real cursor is needed.
    QCoreApplication::sendEvent(&page, &move);
    EXPECT_TRUE(page.MouseSeen());
}

} // namespace
