#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// Runs this test program again as a child that runs only the named test (Suite.Name), with these variables added to
// our environment; once the child has written word to its output, kills it and waits for its end. Fails fatally
// when the child does not start, ends without saying word, or outlives the kill: call it in ASSERT_NO_FATAL_FAILURE.
void KillChildOnceItSays(const QString& test, const std::vector<std::pair<QString, QString>>& environment,
                         const QByteArray& word);
