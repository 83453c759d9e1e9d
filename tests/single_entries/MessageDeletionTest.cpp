#include "single_entries/MessageDeletion.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// A database that went away after it was loaded is never made anew by the deletion: the user is told it is missing.
TEST(MessageDeletion, AMissingFileFailsAndIsNotCreated) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("folder.db"))));
    for (const QString& name : {QStringLiteral("gone.db"), QStringLiteral("folder.db")}) {
        const QString path = dir.file(name);
        const DeletionOutcome outcome = DeleteMessages(path, {1, 2}, nullptr);
        EXPECT_EQ(outcome.result, DeletionOutcome::Result::Failed) << qPrintable(name);
        EXPECT_EQ(outcome.errorText, path + QStringLiteral(": no such file"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("gone.db"))));
}
