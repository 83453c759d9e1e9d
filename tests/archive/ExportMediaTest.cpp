// Media go with the messages that alone show them.
#include "archive/ExportMedia.h"
#include "archive/ExportCleaning.h"
#include "archive/ExportHistory.h"
#include "archive/ExportReading.h"
#include "archive/ObjectIds.h"
#include "tests/archive/MediaArchive.h"
#include "tests/archive/TarMembers.h"
#include "tests/support/TempDir.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <set>

namespace {

// Ids are found after /objects/ in uri and url_thumbnail, in doc_id with either quote and spaces
// around the sign, and after pic=, file= or docid= inside the element. An id ends at the first
// character that cannot belong to it: "0-def/views/imgt1" gives 0-def, and "0-file&amp;z" gives
// 0-file. A URIObject that is never closed still counts.
TEST(ObjectIds, FoundInEveryPlaceTheMarkupNamesThem) {
    const struct {
        const char* markup;
        std::vector<std::string> ids;
    } cases[] = {
        {R"(<URIObject uri="https://a/v1/objects/0-abc" url_thumbnail="https://a/v1/objects/0-def/views/imgt1">)"
         "</URIObject>",
         {"0-abc", "0-def"}},
        {R"(<URIObject type='File.1' doc_id = '0-doc'/> after)", {"0-doc"}},
        {R"(<URIObject><a href="https://x/sso?go=xmmfallback?pic=0-pic">l</a><a href="y?file=0-file&amp;z">)"
         R"(m</a> docid=0-docid</URIObject>)",
         {"0-pic", "0-file", "0-docid"}},
        // Outside a URIObject, or in another tag, nothing is an object.
        {R"(see https://x/sso?pic=0-no <a href="https://a/v1/objects/0-no2">)", {}},
        {R"(<URIObjects uri="https://a/v1/objects/0-no">)", {}},
        {R"(<URIObject uri="https://a/v1/other/0-no" title="/objects/0-no2">)", {}},
        {R"(text <URIObject uri="https://a/v1/objects/0-one"></URIObject> and <URIObject doc_id="0-two">)",
         {"0-one", "0-two"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> found;
        ObjectIdsInMarkup(c.markup, found);
        // The views own no text, so they are copied into strings to be compared with the expected
        // ids, in order of appearance.
        EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), c.ids) << c.markup;
    }
}

// One deletion and its expected effect. An object can have several members, named media/, its id,
// a dot and a suffix; an empty gone means that no media leave the archive.
struct MediaCase {
    const char* what;
    std::vector<qint64> removed; // message indices (Bob's conversation 0 to 5, Carol's 6 to 8)
    QStringList gone;            // objects whose members go
};

// Each deletion takes exactly the members of the objects only the removed messages show; every other member stays
// byte for byte, in order, and the cleaning counts the objects that went.
TEST(ExportMedia, GoWithTheMessagesThatAloneShowThem) {
    // Messages 3 and 6 show the same forwarded object. Removing 3 alone takes nothing, because 6
    // still shows it; removing both takes it.
    const std::vector<MediaCase> cases = {
        {"photo", {0}, {"0-d1-photo"}},
        {"video with its thumbnail", {1}, {"0-d2-video"}},
        {"file", {2}, {"0-d3-file"}},
        {"forward another message still shows", {3}, {}},
        {"forward, both messages", {3, 6}, {"0-d4-forward"}},
        {"object only in the markup", {4}, {"0-d5-markup"}},
        {"text", {5}, {}},
        {"everything",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {"0-d1-photo", "0-d2-video", "0-d3-file", "0-d4-forward", "0-d5-markup", "0-d6-carol"}},
    };
    for (const char* file : {"export.tar", "export.tar.gz"}) {
        for (const MediaCase& c : cases) {
            SCOPED_TRACE(std::string(file) + ": " + c.what);
            // Cleaning changes the archive in place, so each case starts from a newly written one.
            TempDir dir;
            const QString path = dir.file(QString::fromLatin1(file));
            ASSERT_TRUE(WriteTar(path, media_archive::Members()));
            const std::vector<Member> before = Members(path);
            ExportParse parse = ReadChatExport(path);
            ASSERT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
            ASSERT_EQ(parse.contents.messages.size(), 9u);

            // The expected result is worked out from the member names alone, independently of
            // MediaGoingWith, so that the two can be checked against each other.
            std::vector<Member> expected;
            qint64 bytes = 0;
            for (const Member& member : before) {
                bool goes = false;
                // The dot after the id keeps an object from matching another whose id merely
                // begins the same way.
                for (const QString& object : c.gone)
                    goes = goes || QString::fromStdString(member.name).startsWith("media/" + object + ".");
                // The sizes of all members of a departing object are added up. messages.json goes
                // into neither sum nor list, since cleaning rewrites it.
                if (goes)
                    bytes += member.size;
                else if (member.name != "messages.json")
                    expected.push_back(member);
            }
            const std::vector<bool> removed = MessagesAt(parse.contents, c.removed);
            // Asked before the cleaning, this is the forecast that the cleaning's own count must
            // match. files counts objects and not members, so the video with its thumbnail is one
            // file.
            const MediaGoing going = MediaGoingWith(parse.contents, removed);
            EXPECT_EQ(going.files, c.gone.size());
            EXPECT_EQ(going.bytes, bytes);

            const ExportCleaning cleaning = CleanChatExport(path, parse.contents, removed);
            ASSERT_EQ(cleaning.result, ExportCleaning::Result::Cleaned) << cleaning.error.toStdString();
            EXPECT_EQ(cleaning.files, qint64(c.gone.size()));
            EXPECT_EQ(cleaning.oldCopy, QString());
            std::vector<Member> after = Members(path);
            // With messages.json set aside, the comparison covers the remaining members and their
            // order.
            after.erase(
                std::remove_if(after.begin(), after.end(), [](const Member& m) { return m.name == "messages.json"; }),
                after.end());
            EXPECT_EQ(after, expected);

            // What the pages then hold knows the file: the next deletion starts from it, and nothing goes twice.
            ASSERT_TRUE(cleaning.contents);
            ExportParse reread = ReadChatExport(path);
            ASSERT_EQ(reread.result, ExportParse::Result::Read);
            // The contents handed back must list as many media members as a fresh read of the
            // cleaned file does.
            EXPECT_EQ(cleaning.contents->media.members.size(), reread.contents.media.members.size());
            // Removed messages stay in the list, marked gone, so the flags cover the whole list
            // and choose the messages that are left.
            std::vector<bool> rest(cleaning.contents->messages.size(), false);
            for (size_t i = 0; i < rest.size(); ++i)
                rest[i] = !cleaning.contents->messages[i].gone;
            const MediaGoing later = MediaGoingWith(*cleaning.contents, rest);
            // The archive shows six objects in all. After the photo went, removing the rest must
            // take 6 - 1 = 5; after everything went, it must take none.
            EXPECT_EQ(later.files, 6 - qint64(c.gone.size()));
        }
    }
}

// A contact's history takes the media of that conversation and of the contact's own messages, and leaves the forward
// another conversation still shows; the question and the result say how much.
TEST(ExportMedia, ContactHistoryCountsWhatGoes) {
    TempDir dir;
    const QString path = dir.file("export.tar");
    ASSERT_TRUE(WriteTar(path, media_archive::Members()));
    ExportParse parse = ReadChatExport(path);
    ASSERT_EQ(parse.result, ExportParse::Result::Read);
    const std::vector<bool> removed = HistoryOf(parse.contents, "bob", std::nullopt);
    // Without a time range, Bob's history is the six messages of his conversation, 0 to 5.
    EXPECT_EQ(CountOf(removed), 6);
    const MediaGoing going = MediaGoingWith(parse.contents, removed);
    std::set<std::string> names;
    // going.members holds indices into the media members of the same parse, so they must be looked
    // up there before the archive is read again. The set makes the comparison independent of their
    // order.
    for (const size_t k : going.members)
        names.insert(parse.contents.media.members[k].name);
    EXPECT_EQ(names,
              (std::set<std::string>{"media/0-d1-photo.json", "media/0-d1-photo.1.jpg", "media/0-d2-video.json",
                                     "media/0-d2-video.1.mp4", "media/0-d2-video.2.jpg", "media/0-d3-file.json",
                                     "media/0-d3-file.1.pdf", "media/0-d5-markup.json", "media/0-d5-markup.1.png"}));
    // The nine members above belong to four objects: 2 for the photo, 3 for the video, 2 for the
    // file and 2 for the one named in the markup. 0-d4-forward is absent because message 6 still
    // shows it.
    EXPECT_EQ(going.files, 4);
    const ExportCleaning cleaning = CleanChatExport(path, parse.contents, removed);
    ASSERT_EQ(cleaning.result, ExportCleaning::Result::Cleaned);
    EXPECT_EQ(ExportCleanedReport(cleaning, "export.tar"), "6 messages and 4 files were removed from export.tar.");
    // A count of one takes the singular, and with no files the sentence leaves them out instead of
    // saying 0 files.
    EXPECT_EQ(ExportCleanedText(1, 1, "e.tar"), "1 message and 1 file were removed from e.tar.");
    EXPECT_EQ(ExportCleanedText(2, 0, "e.tar"), "2 messages were removed from e.tar.");
}

} // namespace
