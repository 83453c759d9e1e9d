/*
 * Drives a benchmark run from the command line: it prepares the platform, turns the options into
 * one BenchOptions, then hands that to the chosen groups one after another in this process.
 * Arguments are checked in full before the first group starts, so a mistyped name is refused at
 * once and not after a long measurement. Groups come from RegisteredGroups and share nothing here
 * but the options and the count of failures, which decides the exit status.
 */
#include "bench/Bench.h"
#include "bench/BenchRegistry.h"
#include "platform/redirect/RoamingRedirect.h"
#include "store/DatabaseClasses.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>

// talvoro-bench [--messages N] [--runs K] [--db PATH] [--only GROUP[,GROUP…]] [--work-dir DIR]
int main(int argc, char** argv) {
    // Later groups drive real widgets; without a display they run offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A run that ended while the pages' account was being found may have left the user's roaming folder redirected.
    RoamingRedirect::RestoreAfterCrash();
    std::setlocale(LC_ALL, "");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription("Measures Talvoro on a generated (or given) message database.");
    parser.addHelpOption();
    const QCommandLineOption messages("messages", "Messages in the generated database (default 1000000).", "N",
                                      "1000000");
    const QCommandLineOption runs("runs", "Runs per figure; the median is printed (default 5).", "K", "5");
    const QCommandLineOption db("db", "Measure this main.db instead of a generated one.", "PATH");
    const QCommandLineOption only("only", "Run only these groups (comma-separated).", "GROUP[,GROUP...]");
    const QCommandLineOption workDir("work-dir", "Where generated profiles are kept between runs.", "DIR");
    const QCommandLineOption archive("archive", "Measure this chat export (a tar) instead of a generated one.", "FILE");
    parser.addOptions({messages, runs, db, only, workDir, archive});
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    BenchOptions options;
    bool okMessages = false, okRuns = false;
    // toInt gives 0 and clears the flag on text that is no number or does not fit an int; the flag
    // tells that apart from a real 0, which is allowed for messages but not for runs.
    options.messages = parser.value(messages).toInt(&okMessages);
    options.runs = parser.value(runs).toInt(&okRuns);
    options.dbPath = parser.value(db);
    options.archivePath = parser.value(archive);
    // Absolute: on Windows the profile's folder becomes the roaming folder, which needs its drive.
    options.workDir =
        QDir(parser.isSet(workDir) ? parser.value(workDir) : QCoreApplication::applicationDirPath() + "/bench-data")
            .absolutePath();
    if (!okMessages || !okRuns || options.messages < 0 || options.runs < 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    if (!options.dbPath.isEmpty() && !QFileInfo::exists(options.dbPath)) {
        std::fprintf(stderr, "talvoro-bench: no such database: %s\n", qPrintable(options.dbPath));
        return 2;
    }

    const std::vector<BenchGroup> groups = RegisteredGroups();
    // Without --only this list is empty, which selects the default groups below. Names are not
    // trimmed: "scan, pageload" yields " pageload", which is refused.
    QStringList wanted = parser.value(only).split(',', Qt::SkipEmptyParts);
    for (const QString& name : wanted) {
        const bool known =
            std::any_of(groups.begin(), groups.end(), [&](const BenchGroup& g) { return g.name == name; });
        if (!known) {
            QStringList names;
            for (const BenchGroup& g : groups)
                names << g.name;
            std::fprintf(stderr, "talvoro-bench: unknown group %s (groups: %s)\n", qPrintable(name),
                         qPrintable(names.join(", ")));
            return 2;
        }
    }
    // With --db a folder that cannot be made is tolerated here.
    if (!QDir().mkpath(options.workDir) && options.dbPath.isEmpty()) {
        std::fprintf(stderr, "talvoro-bench: cannot create %s\n", qPrintable(options.workDir));
        return 2;
    }

    int failures = 0;
    for (const BenchGroup& group : groups) {
        // A plain run skips pageload, registered as only when asked; --only pageload runs it and
        // nothing else. The loop follows the groups' order, so --only plainload,scan runs scan
        // (10) before plainload (90), and a name given twice runs once.
        if (wanted.isEmpty() ? group.onlyWhenAsked : !wanted.contains(group.name))
            continue;
        std::fprintf(stderr, "== %s\n", qPrintable(group.name));
        // An exception ends its own group only; the groups after it still run.
        try {
            group.run(options);
        } catch (const DatabaseError& e) {
            std::fprintf(stderr, "talvoro-bench: %s failed: %d: %s\n", qPrintable(group.name), e.Code(),
                         qPrintable(e.MessageString()));
            ++failures;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "talvoro-bench: %s failed: %s\n", qPrintable(group.name), e.what());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
