/*
 * Reruns the current executable with a test filter and gathers its standard output until the word
 * appears, then ends it with no chance to clean up.
 */
#include "tests/support/KilledChild.h"

#include "tests/support/Programs.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

void KillChildOnceItSays(const QString& test, const std::vector<std::pair<QString, QString>>& environment,
                         const QByteArray& word) {
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        variables.insert(name, value);
    child.setProcessEnvironment(variables);
    WithoutOurConsole(child);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // Output accumulates because the word may arrive split over two reads; the one-second wait
    // lets the loop notice a child that has ended.
    while (!output.contains(word) && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains(word)) << output.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
}
