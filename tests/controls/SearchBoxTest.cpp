/*
 * Types into a SearchBox with simulated keys and checks when its typed signal goes out and what
 * lastTypedText then holds. The signal is recorded through a queued connection, so Posts() has to
 * deliver it before it can be counted.
 */
#include "controls/SearchBox.h"
#include "tests/controls/MessageRecorder.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SearchBoxTest : public ::testing::Test {
protected:
    SearchBoxTest() : edit(new SearchBox(&page)) { page.Record(edit, &SearchBox::typed, MessageRecorder::Kind::Typed); }

    // Counts the signals since the last call. Delivering empties the record, so each count covers
    // only the keys sent after the one before.
    size_t Posts() {
        const auto messages = page.Deliver();
        for (const auto& m : messages)
            EXPECT_EQ(m, (MessageRecorder::Message{MessageRecorder::Kind::Typed}));
        return messages.size();
    }

    MessageRecorder page;
    SearchBox* edit;
};

TEST_F(SearchBoxTest, EachKeyThatChangesTheTextTellsOnce) {
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(Posts(), 3u);
    EXPECT_EQ(edit->lastTypedText, QStringLiteral("abc"));

    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Left, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(edit, key);
    EXPECT_EQ(Posts(), 0u);

    // Letter case counts: "Abc" differs from "abc".
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(Posts(), 1u); // "bc"
    QTest::keyClicks(edit, "A");
    EXPECT_EQ(edit->text(), QStringLiteral("Abc"));
    EXPECT_EQ(Posts(), 1u);
    EXPECT_EQ(edit->lastTypedText, QStringLiteral("Abc"));
}

TEST_F(SearchBoxTest, EmptyingTheBoxForgetsTheLastTypedText) {
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(Posts(), 1u);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Posts(), 0u);
    EXPECT_TRUE(edit->lastTypedText.isEmpty());
    // The same text as the one reported first: it is told again only because emptying the box
    // forgot it.
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(Posts(), 1u);
}

TEST_F(SearchBoxTest, ChangesWithoutAKeyReleaseTellNothing) {
    QTest::keyClicks(edit, "abc");
    // Drops the three messages from typing, so that the next count covers setText alone.
    Posts();
    edit->setText(QStringLiteral("xyz"));
    EXPECT_EQ(Posts(), 0u);
    EXPECT_EQ(edit->lastTypedText, QStringLiteral("abc"));
    // The page emptied the box: the text reported last, typed again, posts after each key that differs.
    edit->clear();
    QTest::keyClicks(edit, "ab");
    // Both "a" and "ab" differ from "abc", so each posts.
    EXPECT_EQ(Posts(), 2u);
}

TEST_F(SearchBoxTest, AHeldKeyReportsOnItsRealRelease) {
    for (int i = 0; i < 3; ++i) {
        QTest::keyPress(edit, Qt::Key_X);
        // The last argument marks an auto-repeat release, which must not report. Each press adds
        // an x, and the one real release reports "xxx".
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), true);
        QCoreApplication::sendEvent(edit, &repeatRelease);
    }
    EXPECT_EQ(Posts(), 0u);
    QTest::keyRelease(edit, Qt::Key_X);
    EXPECT_EQ(Posts(), 1u);
    EXPECT_EQ(edit->lastTypedText, QStringLiteral("xxx"));
}

} // namespace
