// Discovery of the profiles, the account list and the contact lists with their display names.
#include "tests/account_history/PageTestSupport.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Sorts its own copy, so a comparison checks which entries are listed and not the order the page
// gives them.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Switches the page to the account and lists its contacts anew, which must leave no contact
// selected. An unknown account is reported as a failure but does not stop the caller, since
// EXPECT_GE goes on.
QStringList ContactsOf(AccountHistoryPage& page, const QString& account) {
    const int index = AccountEntries(page).indexOf(account);
    EXPECT_GE(index, 0) << account.toStdString();
    PageForm(page).accountList->setCurrentIndex(index);
    page.ListContacts();
    EXPECT_EQ(PageForm(page).contactList->currentIndex(), -1);
    return Sorted(ContactEntries(page));
}

// Records and list entries agree: entry i belongs to accountRecords[i].
void ExpectAccountsMatchList(AccountHistoryPage& page) {
    const QStringList entries = AccountEntries(page);
    // Must be an ASSERT: the loop indexes Accounts() by list entry. It leaves only this helper, so
    // the calling test still runs on.
    ASSERT_EQ(page.Accounts().size(), static_cast<size_t>(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const AccountRecord& account = page.Accounts()[i];
        EXPECT_EQ(account.accountName, entries[i]);
        EXPECT_EQ(account.listIndex, i);
        EXPECT_TRUE(QDir::fromNativeSeparators(account.databasePath).endsWith(entries[i] + "/main.db"));
    }
}

// Both databases are filled and their connections destroyed before Open() makes the page read
// them.
TEST(Discovery, ListsProfilesWithTheirContactsAndDisplayNames) {
    PageFixture f;
    {
        FixtureDb alpha(MakeProfileDb(f.appData.path(), "alpha"));
        alpha.AddMessage(Message("alpha", "own", 1, "Alpha Self"));
        // The owner is matched by exact case: "alpha" is left out of its own contact list, while
        // "Alpha" stays in it as a contact.
        alpha.AddMessage(Message("Alpha", "case variant of the owner", 2, "Other Alpha"));
        // A null display name, or one equal to the author, is passed over, so within this file
        // bob's name comes from the third row.
        alpha.AddMessage(Message("bob", "b1", 3, QString()));
        alpha.AddMessage(Message("bob", "b2", 4, "bob"));
        alpha.AddMessage(Message("bob", "b3", 5, "Bob Builder"));
        alpha.AddMessage(Message("carol", "c1", 6, "carol"));
        alpha.AddMessage(Message("carol", "c2", 7, ""));
        // Only the first twelve rows of an author count.
        for (int i = 0; i < 11; ++i)
            alpha.AddMessage(Message("dave", "d", 10 + i, "dave"));
        // Row twelve after eleven that only repeat the author: still inside the limit, so this
        // name is found.
        alpha.AddMessage(Message("dave", "d12", 30, "Dave Twelve"));
        for (int i = 0; i < 12; ++i)
            alpha.AddMessage(Message("erin", "e", 40 + i, i % 2 ? QString() : QString("erin")));
        // Row thirteen, one past the limit: the name is ignored and erin is listed with empty
        // brackets.
        alpha.AddMessage(Message("erin", "e13", 60, "Erin Late"));
        alpha.AddMessage(Message("frank", "f", 61, "Frank A"));
        // Rows with an empty or null author yield no contact, which the total of 10 below
        // confirms.
        alpha.AddMessage(Message("", "empty author", 62, "Nobody"));
        alpha.AddMessage(Message(QString(), "null author", 63, "Nobody"));

        FixtureDb beta(MakeProfileDb(f.appData.path(), "beta"));
        beta.AddMessage(Message("beta", "own", 1, "Beta Self"));
        beta.AddMessage(Message("bob", "b", 2, "Robert"));
        beta.AddMessage(Message("frank", "f", 3, QString()));
    }
    // Neither a folder without a database nor a plain file beside the profiles may appear as an
    // account.
    MakeProfileFolder(f.appData.path(), "no-database");
    QFile plain(f.appData.path() + "/Skype/notes.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    AccountHistoryPage& page = f.Open();

    EXPECT_EQ(Sorted(AccountEntries(page)), QStringList({"alpha", "beta"}));
    ExpectAccountsMatchList(page);
    EXPECT_EQ(page.SelectedAccount(), 0);
    EXPECT_EQ(PageForm(page).contactList->currentIndex(), -1);
    EXPECT_EQ(QDir::fromNativeSeparators(PageForm(page).dataFolderLabel->text()), f.appData.path() + "/Skype");
    EXPECT_EQ(page.Contacts().size(), 10u); // 7 authors of alpha (owner included), 3 of beta

    // The second database's display name wins for a name found in both; a database without a usable one
    // leaves an earlier display name alone.
    EXPECT_EQ(ContactsOf(page, "alpha"), QStringList({"Alpha (Other Alpha)", "bob (Robert)", "carol ()",
                                                      "dave (Dave Twelve)", "erin ()", "frank (Frank A)"}));
    // Names are carried over only for contacts with a usable one: frank keeps "Frank A" under
    // alpha but stays nameless under beta, whose own row has none.
    EXPECT_EQ(ContactsOf(page, "beta"), QStringList({"bob (Robert)", "frank ()"}));
}

TEST(Discovery, UnreadableProfileIsLeftOutAndTheOthersAreFound) {
    PageFixture f;
    // The broken names sort before and after the good one, so a failure on either side must not
    // end the search.
    for (const char* broken : {"a-broken", "z-broken"}) {
        QFile file(MakeProfileDb(f.appData.path(), broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Replaces the file's content with bytes that are no SQLite header, so reading it as a
        // database fails.
        file.write(QByteArray(4096, 'x'));
    }
    {
        FixtureDb good(MakeProfileDb(f.appData.path(), "m-good"));
        good.AddMessage(Message("friend", "hi", 1, "A Friend"));
    }

    AccountHistoryPage& page = f.Open();

    EXPECT_EQ(AccountEntries(page), QStringList({"m-good"}));
    ExpectAccountsMatchList(page);
    EXPECT_EQ(ContactEntries(page), QStringList({"friend (A Friend)"}));
    ASSERT_EQ(page.Contacts().size(), 1u);
    // The index counts listed accounts, not folders found: a skipped profile must not shift it.
    EXPECT_EQ(page.Contacts()[0].accountIndex, 0);
}

// A Messages table WITHOUT ROWID is read in the order of its key, as a lookup by author returns its rows.
TEST(Discovery, MessagesWithoutRowidAreListedWithDisplayNames) {
    PageFixture f;
    {
        FixtureDb db(MakeProfileDb(f.appData.path(), "keyed"), sample::MessagesKey::IdWithoutRowid);
        // The row with id 20 is inserted before the one with id 3. Reading by key meets id 3
        // first, so "Bob Early" is expected; insertion order would give "Bob Late".
        FixtureMessage late = Message("bob", "late", 2, "Bob Late");
        late.id = 20;
        FixtureMessage early = Message("bob", "early", 1, "Bob Early");
        early.id = 3;
        db.AddMessages({Message("keyed", "own", 1, "Me"), late, early, Message("carol", "c", 3, "Carol")});
    }

    AccountHistoryPage& page = f.Open();

    EXPECT_EQ(AccountEntries(page), QStringList({"keyed"}));
    EXPECT_EQ(Sorted(ContactEntries(page)), QStringList({"bob (Bob Early)", "carol (Carol)"}));
}

TEST(Discovery, NoDataFolderLeavesThePageEmpty) {
    PageFixture f;
    AccountHistoryPage& page = f.Open();
    EXPECT_TRUE(AccountEntries(page).isEmpty());
    EXPECT_TRUE(page.Accounts().empty());
    EXPECT_TRUE(PageForm(page).dataFolderLabel->text().isEmpty());
    EXPECT_EQ(page.SelectedAccount(), -1);
    // Nothing chosen: listing contacts and deleting do nothing.
    page.ListContacts();
    page.DeleteChosenHistory();
    // Lets any job that was started finish first, so a late prompt would still be caught by the
    // check below.
    WaitIdle(page);
    EXPECT_TRUE(f.prompts.asked.empty());
}

} // namespace
