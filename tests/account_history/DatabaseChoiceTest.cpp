// Choosing another database file, and the range choice controls.
#include "tests/account_history/PageTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct OwnerCase {
    const char* label;
    QStringList accounts;
    QStringList contacts;
    QStringList authors;
    QString owner;
};

class ChosenDatabase : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(ChosenDatabase, BecomesTheOnlyAccountNamedByItsOwner) {
    const OwnerCase& c = GetParam();
    PageFixture f;
    {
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
        for (const QString& author : c.authors)
            db.AddMessage(Message(author, "text from " + author, 1, author.toUpper()));
    }
    CDlgMain& page = f.Open();
    ASSERT_EQ(AccountEntries(page), QStringList({"discovered"}));
    f.prompts.paths = {path};

    page.Form().browseButton->click();

    ASSERT_EQ(f.prompts.asked.size(), 1u);
    EXPECT_EQ(f.prompts.asked[0].kind, ScriptedPrompts::Kind::Open);
    EXPECT_EQ(f.prompts.asked[0].filter,
              QStringLiteral("Database File (*.db)|*.db|All Files (*.*)|%1||").arg(AllFilesPattern()));
    EXPECT_EQ(f.prompts.asked[0].defaultExtension, ".db");
    EXPECT_EQ(AccountEntries(page), QStringList({c.owner}));
    ASSERT_EQ(page.accountRecords.size(), 1u);
    EXPECT_EQ(QDir::fromNativeSeparators(page.accountRecords[0].databasePath), path);
    EXPECT_EQ(page.accountRecords[0].accountName, c.owner);
    EXPECT_EQ(page.accountRecords[0].listIndex, 0);
    EXPECT_EQ(page.Form().sourceCaption->text(), "Database file:");
    EXPECT_EQ(QDir::fromNativeSeparators(page.Form().dataFolderLabel->text()), path);
    EXPECT_EQ(page.SelectedAccount(), 0);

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
    CDlgMain& page = f.Open();
    f.prompts.paths = {backup};

    page.OnBrowse();

    ASSERT_EQ(f.prompts.asked.size(), 1u);
    const QString& filter = f.prompts.asked[0].filter;
#ifdef _WIN32
    // Windows' own dialog matches "*.*" against every name, with a dot or without.
    EXPECT_EQ(PatternsOf(filter, "All Files (*.*)"), QStringList{"*.*"});
#else
    EXPECT_TRUE(QDir::match(PatternsOf(filter, "All Files (*.*)"), "main_backup")) << filter.toStdString();
#endif
    EXPECT_TRUE(QDir::match(PatternsOf(filter, "All Files (*.*)"), "main.db"));
    EXPECT_FALSE(QDir::match(PatternsOf(filter, "Database File (*.db)"), "main_backup"));
    EXPECT_EQ(page.Form().sourceCaption->text(), "Database file:");
    EXPECT_EQ(QDir::fromNativeSeparators(page.Form().dataFolderLabel->text()), backup);
}

struct PageState {
    QStringList accounts;
    QStringList contacts;
    size_t contactRecords;
    QString label;
    QString caption;
    bool operator==(const PageState& o) const {
        return accounts == o.accounts && contacts == o.contacts && contactRecords == o.contactRecords &&
               label == o.label && caption == o.caption;
    }
};

PageState StateOf(CDlgMain& page) {
    return {AccountEntries(page), ContactEntries(page), page.contactRecords.size(), page.Form().dataFolderLabel->text(),
            page.Form().sourceCaption->text()};
}

TEST(DatabaseChoice, CancelOrAFileThatIsNotADatabaseChangesNothing) {
    PageFixture f;
    {
        FixtureDb db(MakeProfileDb(f.appData.path(), "discovered"));
        db.AddMessage(Message("someone", "hi", 1, "Some One"));
    }
    const QString junk = f.appData.file("junk.db");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'j'));
    }
    CDlgMain& page = f.Open();
    const PageState before = StateOf(page);

    f.prompts.paths = {QString(), junk, f.appData.file("missing.db")};
    page.OnBrowse();
    page.OnBrowse();
    page.OnBrowse();

    EXPECT_EQ(f.prompts.asked.size(), 3u);
    EXPECT_TRUE(StateOf(page) == before);
    EXPECT_FALSE(QFile::exists(f.appData.file("missing.db")));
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
    CDlgMain& page = f.Open();
    f.prompts.paths = {path, path};

    page.OnBrowse();
    const PageState first = StateOf(page);
    page.OnBrowse();

    EXPECT_EQ(first.accounts, QStringList({"owner"}));
    EXPECT_EQ(first.contacts, QStringList({"pal (Pal)"}));
    EXPECT_TRUE(StateOf(page) == first);
    EXPECT_EQ(page.accountRecords.size(), 1u);
}

TEST(RangeChoice, RadioButtonsEnableTheDateFieldsWithoutChangingThem) {
    PageFixture f;
    CDlgMain& page = f.Open();
    auto& ui = page.Form();
    EXPECT_TRUE(ui.allRecordsRadio->isChecked());
    EXPECT_FALSE(ui.rangeStartEdit->isEnabled());
    EXPECT_FALSE(ui.rangeEndEdit->isEnabled());
    ui.rangeStartEdit->setDate(QDate(2019, 5, 6));
    const QDateTime start = page.RangeStart();
    const QDateTime end = page.RangeEnd();
    EXPECT_EQ(start.time(), page.FieldTimeOfDay());

    ui.betweenRadio->click();
    EXPECT_TRUE(page.IsBetweenChecked());
    EXPECT_TRUE(ui.rangeStartEdit->isEnabled());
    EXPECT_TRUE(ui.rangeEndEdit->isEnabled());

    ui.allRecordsRadio->click();
    EXPECT_FALSE(page.IsBetweenChecked());
    EXPECT_FALSE(ui.rangeStartEdit->isEnabled());
    EXPECT_FALSE(ui.rangeEndEdit->isEnabled());
    EXPECT_EQ(page.RangeStart(), start);
    EXPECT_EQ(page.RangeEnd(), end);
    EXPECT_EQ(start.date(), QDate(2019, 5, 6));
}

TEST(PageControls, FirstMouseMoveOverThePageIsNoted) {
    PageFixture f;
    CDlgMain& page = f.Open();
    EXPECT_FALSE(page.mouseSeen);
    QMouseEvent move(QEvent::MouseMove, QPointF(700, 450), page.mapToGlobal(QPointF(700, 450)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&page, &move);
    EXPECT_TRUE(page.mouseSeen);
}

} // namespace
