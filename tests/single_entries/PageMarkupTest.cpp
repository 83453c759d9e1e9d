/*
 * Follows message markup from a real database through the page to everything a user sees: list,
 * preview, search and the three export formats. One table pairs each stored form with its readable
 * text, and MarkupPage writes the stored forms to a fixture database, loads them and sorts them
 * into table order. The tests then expect the readable text everywhere, escaped afresh only where
 * the output format demands it.
 */
#include "tests/single_entries/PageHarness.h"

#include "store/Dates.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, which makes the checks for expected content fail.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Messages as the client stores them, each beside the text people read.
struct Stored {
    const char* markup;
    const char* text;
};
// Entities are decoded exactly once: `&amp;lt;b&amp;gt;` reads as `&lt;b&gt;`, not as a tag.
// Well-formed tags go and their content stays, so `a<b>b</b>` reads as "ab".
const Stored kStored[] = {
    {"can&apos;t see you", "can't see you"},
    {"cant wait", "cant wait"},
    {"you &quot;quoted&quot; lunch", "you \"quoted\" lunch"},
    {"a &lt; b &amp;&amp; c", "a < b && c"},
    {"a<b>b</b>", "ab"},
    {"<ss type=\"smile\">:)</ss> hi", ":) hi"},
    {"&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>"},
    {"<img src=x onerror=alert(1)>", "<img src=x onerror=alert(1)>"}, // not well-formed: as it stands
    {"&amp;lt;b&amp;gt;", "&lt;b&gt;"},
    {"<URIObject type=\"File.1\" uri=\"https://x/1\"><OriginalName v=\"report.pdf\"/>To view this file, go to "
     "<a href=\"https://x/1\">https://x/1</a></URIObject>",
     "[File: report.pdf]"},
    {"first line\nsecond &amp; last", "first line\nsecond & last"},
};

// A page shown from a real database holding kStored, one message a second, in that order.
struct MarkupPage : PageHarness {
    QString db = dir.file("main.db");

    MarkupPage() {
        {
            FixtureDb fixture(db);
            QList<FixtureMessage> messages;
            qint64 time = 1500000000;
            for (const Stored& stored : kStored)
                messages << Message("alice", QString::fromUtf8(stored.markup), time++);
            fixture.AddMessages(messages);
            // Closed before the page loads from the same file.
            fixture.Close();
        }
        SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice")});
        Show();
        // Oldest first, which is table order because the times rise by one second per entry. The
        // list comparison depends on it.
        Sort(4, false);
    }
    // Matches the whole cell, not a part of it, and gives -1 when no row has that text.
    int RowOf(const char* text) const { return int(ColumnTexts(0).indexOf(QString::fromUtf8(text))); }
    QString Export(const char* name) {
        const QString path = dir.file(name);
        prompts.paths.push_back(path);
        Child<QPushButton>("exportAllButton")->click();
        WaitLoaded();
        return QString::fromUtf8(Read(path));
    }
};

} // namespace

TEST(PageMarkup, ListAndPreviewShowTheTextAsRead) {
    MarkupPage f;
    QStringList texts;
    for (const Stored& stored : kStored)
        texts << QString::fromUtf8(stored.text);
    // Joined, so one comparison covers texts, order and row count; no text in the table contains
    // the separator.
    EXPECT_EQ(f.ColumnTexts(0).join(u'|'), texts.join(u'|'));

    f.SelectRows({f.RowOf("can't see you")});
    f.page->RefreshPreview();
    EXPECT_EQ(f.Preview(), "can't see you");
}

TEST(PageMarkup, SearchFindsWhatPeopleWrote) {
    MarkupPage f;
    // Searches run on the readable text. "apos" occurs only in stored markup and finds nothing,
    // while "&lt;" finds just the message that still shows it after decoding.
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"can't", {"can't see you"}},
        {"a < b", {"a < b && c"}},
        {"\"quoted\"", {"you \"quoted\" lunch"}},
        {"apos", {}},
        {"&lt;", {"&lt;b&gt;"}},
        {"report.pdf", {"[File: report.pdf]"}},
        {"script>", {"<script>alert(1)</script>"}},
    };
    for (const auto& c : cases) {
        f.Search(QString::fromUtf8(c.typed));
        EXPECT_EQ(f.ColumnTexts(0).join(u'|'), c.found.join(u'|')) << c.typed;
    }
}

TEST(PageMarkup, ExportsWriteTheTextAndHtmlKeepsItText) {
    MarkupPage f;
    // The time of the first table entry, "can't see you".
    const QString date = FormatMessageDate(1500000000);
    const QString txt = f.Export("all.txt");
    EXPECT_TRUE(txt.contains(date + " - Alice - can't see you\r\n")) << qPrintable(txt);
    EXPECT_TRUE(txt.contains(" - Alice - <img src=x onerror=alert(1)>\r\n"));
    EXPECT_FALSE(txt.contains("&apos;"));

    const QString csv = f.Export("all.csv");
    // Quotes inside a CSV field are doubled. A line break inside a message stays a bare \n, while
    // rows end in \r\n.
    EXPECT_TRUE(csv.contains(",alice,Alice,\"you \"\"quoted\"\" lunch\"\r\n")) << qPrintable(csv);
    EXPECT_TRUE(csv.contains(",alice,Alice,\"first line\nsecond & last\"\r\n"));

    const QString html = f.Export("all.html");
    // HTML escapes the readable text again and turns line breaks into <br>; apostrophes stay as
    // they are.
    for (const char* escaped : {">can't see you</td>", ">&lt;script&gt;alert(1)&lt;/script&gt;</td>",
                                ">&lt;img src=x onerror=alert(1)&gt;</td>", ">&amp;lt;b&amp;gt;</td>",
                                ">you &quot;quoted&quot; lunch</td>", ">first line<br>second &amp; last</td>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(escaped))) << escaped;
    // An empty file would pass this too; the expected cells above rule that out.
    EXPECT_FALSE(html.contains("<script")) << "nothing in a message becomes markup in the page";
    EXPECT_FALSE(html.contains("<img"));
}
