/*
 * Fills a new SQLite file with an invented chat account described by an AccountPlan. People are
 * first gathered into one list, writers, and chats refer to them by index: 0 is the owner, then
 * come the contacts, then the hostile people. Chats follow the same pattern, ordinary ones first
 * and hostile ones last, with normalChats as the border. The table writers then only walk these
 * two lists. A single random generator serves all steps, so adding, dropping or reordering a draw
 * changes everything generated after it.
 */
#include "tools/SampleAccount.h"

#include "tools/ClientSchema.h"
#include "tools/SampleHostile.h"
#include "tools/SampleMessages.h"
#include "tools/SampleSqlite.h"

#include <algorithm>
#include <cmath>

namespace sample {

namespace {

// Holds the state of one run and is meant for a single Write call. It keeps only a reference to
// the plan, which must outlive it. The member order matters: messageRows is constructed from rng
// and writers, so both have to be declared before it.
class AccountWriter {
public:
    // The account index goes into the seed, so accounts sharing a plan seed do not share a
    // derivation: index 2 uses stream 1002.
    AccountWriter(const std::string& path, const AccountPlan& plan)
        : plan(plan), rng(SampleRandom::Derive(plan.seed, 1000 + static_cast<uint64_t>(plan.accountIndex))), db(path) {}

    void Write() {
        // Nothing else reads the file while it is written: no journal, no syncs.
        db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;");
        // The tables come first without indexes, then the people and chats are made in memory, as
        // the writers of all rows look names up there. MakeWriters has to precede MakeChats, which
        // builds chat names from the skypenames.
        CreateClientTables(db);
        // One transaction spans all rows, which spares a commit per row. With the journal off
        // SQLite cannot roll back, so a file left by an exception is incomplete and has to be
        // discarded.
        db.Exec("BEGIN");
        MakeWriters();
        MakeChats();
        WriteAccount();
        WriteContacts();
        WriteConversations();
        WriteMessages();
        db.Exec("COMMIT");
        // Building the indexes once at the end is faster than keeping them up to date row by row.
        CreateClientIndexes(db);
        db.Close();
    }

private:
    void MakeWriters() {
        writers.push_back({plan.owner.skypename, plan.owner.fullname, plan.owner.language});
        // Contact i becomes writer i + 1, because the owner holds index 0. displayVariants must
        // have an entry for each contact.
        for (size_t i = 0; i < plan.contacts.size(); ++i) {
            const Person& p = plan.contacts[i];
            writers.push_back({p.skypename, DisplayName(p, plan.displayVariants[i]), p.language});
        }
        if (plan.hostile) {
            hostile = HostilePeople(plan.owner.skypename);
            // A hostile person without a display name is shown here under the skypename, while the
            // Contacts row still gets the NULL from the hostile list.
            for (const HostilePerson& h : hostile)
                writers.push_back(
                    {h.skypename, h.displayname.null ? h.skypename : h.displayname.value, Language::English});
        }
    }

    std::string OneToOneName(int starter, int other) {
        // The digits come from the generator at each call, so a restarted chat between the same
        // two people gets a fresh name.
        return "#" + writers[starter].skypename + "/$" + writers[other].skypename + ";" + Hex(rng, 16);
    }

    void AddChat(Chat chat) {
        // The id is the position in chats plus one, so a chat must not be moved or removed once it
        // has been added.
        chat.convoId = static_cast<int64_t>(chats.size()) + 1;
        chats.push_back(std::move(chat));
    }

    void MakeChats() {
        const int contactCount = static_cast<int>(plan.contacts.size());
        // Most contacts have a one-to-one chat, started by either side, sometimes restarted later.
        for (int c = 1; c <= contactCount; ++c) {
            // With three contacts or fewer nobody is skipped, so a tiny plan keeps a one-to-one
            // chat for each contact.
            if (contactCount > 3 && rng.PerMille(120))
                continue; // known from group chats only
            Chat chat;
            chat.members = {c};
            chat.language = rng.PerMille(800) ? writers[c].language : Language::English;
            const int sessions = rng.Between(1, 3);
            // Each session adds a chat name, but all of them stay in one Chat and so share one
            // convoId.
            for (int s = 0; s < sessions; ++s)
                chat.chatnames.push_back(rng.PerMille(500) ? OneToOneName(0, c) : OneToOneName(c, 0));
            AddChat(std::move(chat));
        }
        // A group needs two contacts. From 2 to 19 contacts there is one group, and 25 contacts
        // give two.
        const int groups = contactCount < 2 ? 0 : std::max(1, contactCount / 10);
        for (int g = 0; g < groups; ++g) {
            Chat chat;
            chat.group = true;
            // The cap at contactCount lets the loop below end, since it collects distinct
            // contacts: with 3 contacts and a draw of 7, the size is 3. The owner is not stored in
            // members.
            const int size = std::min(contactCount, rng.Between(2, 8));
            while (static_cast<int>(chat.members.size()) < size) {
                const int c = rng.Between(1, contactCount);
                if (std::find(chat.members.begin(), chat.members.end(), c) == chat.members.end())
                    chat.members.push_back(c);
            }
            const int creator = rng.PerMille(400) ? 0 : chat.members[0];
            chat.chatnames.push_back("#" + writers[creator].skypename + "/$" + Hex(rng, 16) + ";" + Hex(rng, 16));
            chat.language = rng.PerMille(700) ? Language::English : writers[chat.members[0]].language;
            AddChat(std::move(chat));
        }
        // Every contact writes somewhere: those without a chat of their own join a group (or get one).
        std::vector<bool> seated(writers.size(), false);
        for (const Chat& chat : chats)
            for (int m : chat.members)
                seated[m] = true;
        for (int c = 1; c <= contactCount; ++c) {
            if (seated[c])
                continue;
            if (groups > 0) {
                // The groups are still the last entries of chats here, as the other branch adds
                // chats only when there are no groups. With 24 chats of which 2 are groups,
                // contact 7 goes to 24 - 2 + 7 % 2 = 23, the second group.
                chats[chats.size() - groups + c % groups].members.push_back(c);
            } else {
                Chat chat;
                chat.members = {c};
                chat.chatnames = {OneToOneName(c, 0)};
                AddChat(std::move(chat));
            }
        }
        // Fixed before the hostile chats are added: an index below normalChats is an ordinary
        // chat, and one from there on is hostile.
        normalChats = static_cast<int>(chats.size());
        popularity.resize(normalChats);
        for (int i = 0; i < normalChats; ++i)
            popularity[i] = i;
        // A Fisher-Yates shuffle, so that popularity does not follow the order in which the chats
        // were made. With no chats or one, the loop does not run.
        for (int i = normalChats - 1; i > 0; --i)
            std::swap(popularity[i], popularity[rng.Below(static_cast<uint32_t>(i + 1))]);
        if (plan.hostile) {
            const int first = contactCount + 1;
            for (int h = first; h < static_cast<int>(writers.size()); ++h) {
                Chat chat;
                chat.members = {h};
                // One name for each direction, so both forms of a hostile skypename occur in chat
                // names. These chats are missing from popularity, so NextChat never picks them.
                chat.chatnames = {OneToOneName(h, 0), OneToOneName(0, h)};
                AddChat(std::move(chat));
            }
        }
    }

    void WriteAccount() {
        const Person& o = plan.owner;
        Stmt insert(db, "INSERT INTO Accounts (is_permanent, status, skypename, fullname, gender, languages, "
                        "country, city, emails, mood_text, timezone, availability, registration_timestamp, "
                        "profile_timestamp, skypeout_balance_currency, skypeout_balance, skypeout_precision) "
                        "VALUES (1, 7, ?1, ?2, ?3, 'en', ?4, ?5, ?6, ?7, 3600, 1, ?8, ?9, 'EUR', 0, 2)");
        const std::string email = o.skypename + "@example.com";
        const std::string mood = "Available";
        insert.BindText(1, o.skypename);
        insert.BindText(2, o.fullname);
        insert.BindInt(3, o.gender);
        insert.BindText(4, o.country);
        insert.BindText(5, o.city);
        insert.BindText(6, email);
        insert.BindText(7, mood);
        // Registered 30 days (2592000 seconds) before the history begins, so no message time
        // counted from kHistoryStart precedes the account.
        insert.BindInt(8, kHistoryStart - 86400 * 30);
        insert.BindInt(9, kHistoryStart + kHistorySpan);
        insert.Run();
    }

    void WriteContact(Stmt& insert, const std::string& skypename, const SqlText& fullname, const SqlText& display,
                      const Person* person) {
        insert.BindText(1, skypename);
        insert.BindTextOrNull(2, fullname.value, fullname.null);
        insert.BindTextOrNull(3, display.value, display.null);
        // Hostile contacts come with a null person: they get gender 0 and empty, not NULL, country
        // and city.
        insert.BindInt(4, person ? person->gender : 0);
        const std::string country = person ? person->country : "";
        const std::string city = person ? person->city : "";
        insert.BindText(5, country);
        insert.BindText(6, city);
        insert.BindInt(7, kHistoryStart + rng.Below(static_cast<uint32_t>(kHistorySpan)));
        insert.BindInt(8, rng.Between(1, 4));
        insert.Run();
    }

    void WriteContacts() {
        Stmt insert(db, "INSERT INTO Contacts (is_permanent, type, skypename, fullname, displayname, gender, "
                        "country, city, profile_timestamp, buddystatus, isauthorized, isblocked, availability) "
                        "VALUES (1, 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 3, 1, 0, ?8)");
        for (size_t i = 0; i < plan.contacts.size(); ++i) {
            // A few group members are not in the owner's contact list.
            if (i % 13 == 12)
                continue;
            const Person& p = plan.contacts[i];
            WriteContact(insert, p.skypename, SqlText(p.fullname), SqlText(writers[i + 1].displayname), &p);
        }
        // Silent people are not in writers, so no chat or message can refer to them. Their full
        // name doubles as the display name.
        for (const Person& p : plan.silent)
            WriteContact(insert, p.skypename, SqlText(p.fullname), SqlText(p.fullname), &p);
        for (const HostilePerson& h : hostile)
            WriteContact(insert, h.skypename, h.displayname, h.displayname, nullptr);
    }

    void WriteConversations() {
        Stmt convo(db, "INSERT INTO Conversations (id, is_permanent, identity, type, displayname, given_displayname, "
                       "creator, creation_timestamp, last_activity_timestamp, my_status, opt_joining_enabled, "
                       "meta_topic, dialog_partner, chat_dbid) VALUES (?1, 1, ?2, ?3, ?4, NULL, ?5, ?6, ?7, ?8, "
                       "?9, ?10, ?11, ?12)");
        Stmt participant(db, "INSERT INTO Participants (is_permanent, convo_id, identity, rank, requested_rank, "
                             "text_status, voice_status, video_status, adder) VALUES (1, ?1, ?2, ?3, 0, 4, 1, 1, ?4)");
        for (const Chat& chat : chats) {
            const Writer& first = writers[chat.members[0]];
            std::string topic;
            if (chat.group)
                AppendWords(topic, rng, chat.language, rng.Between(1, 3));
            // A group is identified by its first chat name, a one-to-one chat by the other
            // person's skypename. The messages' convo_id refers to the row's id, not to this text.
            const std::string& identity = chat.group ? chat.chatnames[0] : first.skypename;
            const std::string& display = chat.group ? topic : first.displayname;
            convo.BindInt(1, chat.convoId);
            convo.BindText(2, identity);
            convo.BindInt(3, chat.group ? 2 : 1);
            convo.BindText(4, display);
            // Takes the creator from between '#' and '/': in "#anna/$..." the slash is at 5, so
            // substr(1, 4) gives "anna".
            const std::string creator = chat.group ? identity.substr(1, identity.find('/') - 1) : first.skypename;
            convo.BindText(5, creator);
            convo.BindInt(6, kHistoryStart);
            convo.BindInt(7, kHistoryStart + kHistorySpan);
            convo.BindInt(8, chat.group ? 2 : 0);
            convo.BindInt(9, chat.group ? 1 : 0);
            convo.BindTextOrNull(10, topic, !chat.group);
            convo.BindTextOrNull(11, first.skypename, chat.group);
            // The mask keeps the value between 0 and 2147483647, so it is never negative.
            convo.BindInt(12, rng.Next() & 0x7fffffff);
            convo.Run();
            // Starts at -1 to give the owner a row too, as members lists only the others. In a
            // group the owner gets rank 2 whoever created it.
            for (int w = -1; w < static_cast<int>(chat.members.size()); ++w) {
                const std::string& who = writers[w < 0 ? 0 : chat.members[w]].skypename;
                participant.BindInt(1, chat.convoId);
                participant.BindText(2, who);
                participant.BindInt(3, chat.group && w < 0 ? 2 : 3);
                participant.BindText(4, writers[0].skypename);
                participant.Run();
            }
        }
    }

    // Conversations are visited in bursts, popular ones far more often.
    int NextChat(int current) {
        // A current of -1 means no chat yet and always leads to a fresh pick. The caller must make
        // sure that normalChats is not 0.
        if (current >= 0 && rng.PerMille(800))
            return current;
        // Cubing u pulls picks towards the front of popularity: with 100 chats, u = 0.5 gives 12.5
        // and so slot 12. The min keeps rounding from reaching past the last slot.
        const double u = rng.Unit();
        return popularity[std::min(normalChats - 1, static_cast<int>(normalChats * u * u * u))];
    }

    void WriteMessages() {
        MessageInserter insert(db);
        std::vector<MessageRow> odd;
        if (plan.hostile)
            odd = HostileMessages();
        const int64_t total = plan.messages;
        size_t nextOdd = 0;
        MessageRow row;
        int current = -1;
        for (int64_t i = 0; i < total; ++i) {
            // Odd rows are spread evenly through the history.
            while (nextOdd < odd.size() &&
                   static_cast<int64_t>(nextOdd) * total / static_cast<int64_t>(odd.size()) <= i)
                insert.Insert(odd[nextOdd++]);
            // Without ordinary chats there is nothing to pick from. The odd rows not yet written
            // follow after the loop, which also covers a plan with 0 messages.
            if (normalChats == 0)
                break;
            current = NextChat(current);
            messageRows.Fill(row, chats[current], messageRows.TimeOfRow(i, total));
            insert.Insert(row);
        }
        while (nextOdd < odd.size())
            insert.Insert(odd[nextOdd++]);
        // Written last: SQLite normally numbers a new row one above the largest rowid, so an
        // explicit high id written earlier would shift the ids of the rows after it. Needs at
        // least one hostile chat.
        if (plan.hostile) {
            const Chat& chat = chats[normalChats];
            insert.Insert(HostileWideIdRow(writers[0].skypename, writers[chat.members[0]].skypename, chat.chatnames[0],
                                           chat.convoId, kHistoryStart + kHistorySpan));
        }
    }

    std::vector<MessageRow> HostileMessages() {
        std::vector<MessageRow> rows;
        MessageRow row;
        // Each hostile contact chats a little in both directions.
        for (size_t c = normalChats; c < chats.size(); ++c) {
            for (int k = 0; k < 3; ++k) {
                // The middle one of the three messages is the owner's, the first and third are the
                // contact's.
                const int author = k == 1 ? 0 : chats[c].members[0];
                // Redraws until the row is type 61 with a non-empty body, so each hostile contact
                // is sure to have such messages.
                do
                    messageRows.Fill(row, chats[c], kHistoryStart + rng.Below(static_cast<uint32_t>(kHistorySpan)),
                                     author);
                while (row.type != 61 || row.body.value.empty());
                rows.push_back(row);
            }
        }
        const Chat& chat = chats[normalChats];
        // The special rows all belong to the first hostile chat and are given the midpoint of the
        // history as their time.
        std::vector<MessageRow> odd = HostileRows(writers[0].skypename, writers[chat.members[0]].skypename,
                                                  chat.chatnames[0], chat.convoId, kHistoryStart + kHistorySpan / 2);
        rows.insert(rows.end(), odd.begin(), odd.end());
        return rows;
    }

    const AccountPlan& plan;
    SampleRandom rng;
    Db db;
    std::vector<Writer> writers;
    MessageRows messageRows{rng, writers};
    std::vector<HostilePerson> hostile;
    std::vector<Chat> chats;
    std::vector<int> popularity; // chat indexes, most visited first
    int normalChats = 0;
};

} // namespace

void WriteAccountDb(const std::string& path, const AccountPlan& plan) {
    AccountWriter(path, plan).Write();
}

} // namespace sample
