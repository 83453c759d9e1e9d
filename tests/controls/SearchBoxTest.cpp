#include "controls/SearchBox.h"
#include "tests/controls/MessageRecorder.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kSearchKeyUp = WM_APP + 5;

class SearchBoxTest : public ::testing::Test {
protected:
    SearchBoxTest() : edit(new SearchBox(&page)) {}

    size_t Posts() {
        const auto messages = page.Deliver();
        for (const auto& m : messages)
            EXPECT_EQ(m, (MessageRecorder::Message{kSearchKeyUp, 0, 0}));
        return messages.size();
    }

    MessageRecorder page;
    SearchBox* edit;
};

TEST_F(SearchBoxTest, EachKeyThatChangesTheTextPostsOnce) {
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(Posts(), 3u);
    EXPECT_EQ(edit->lastPostedText, QStringLiteral("abc"));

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
    EXPECT_EQ(edit->lastPostedText, QStringLiteral("Abc"));
}

TEST_F(SearchBoxTest, EmptyingTheBoxForgetsTheLastPost) {
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(Posts(), 1u);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Posts(), 0u);
    EXPECT_TRUE(edit->lastPostedText.isEmpty());
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(Posts(), 1u);
}

TEST_F(SearchBoxTest, ChangesWithoutAKeyReleasePostNothing) {
    QTest::keyClicks(edit, "abc");
    Posts();
    edit->setText(QStringLiteral("xyz"));
    EXPECT_EQ(Posts(), 0u);
    EXPECT_EQ(edit->lastPostedText, QStringLiteral("abc"));
    // The page emptied the box: the text reported last, typed again, posts after each key that differs.
    edit->clear();
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(Posts(), 2u);
}

TEST_F(SearchBoxTest, AHeldKeyReportsOnItsRealRelease) {
    for (int i = 0; i < 3; ++i) {
        QTest::keyPress(edit, Qt::Key_X);
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), true);
        QCoreApplication::sendEvent(edit, &repeatRelease);
    }
    EXPECT_EQ(Posts(), 0u);
    QTest::keyRelease(edit, Qt::Key_X);
    EXPECT_EQ(Posts(), 1u);
    EXPECT_EQ(edit->lastPostedText, QStringLiteral("xxx"));
}

TEST_F(SearchBoxTest, AnExplicitTargetReceivesThePosts) {
    MessageRecorder other;
    edit->SetMessageTarget(&other);
    QTest::keyClicks(edit, "q");
    EXPECT_EQ(Posts(), 0u);
    EXPECT_EQ(other.Deliver().size(), 1u);
}

} // namespace
