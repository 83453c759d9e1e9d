/*
 * Turns the command line into one of two jobs: a chat export when --archive is given, otherwise a
 * set of profile folders. Both paths read the values, check them and then run the writer inside a
 * try block. The exit code is 0 on success, 1 when the writer throws a standard exception and 2
 * for unusable values, which also prints the help text to stderr.
 */
#include "tools/SampleExport.h"
#include "tools/SampleProfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

// talvoro-sample --out DIR [--accounts N] [--messages N] [--contacts N] [--seed S] [--hostile]
// talvoro-sample --archive OUT.tar [--messages N] [--contacts N] [--seed S] [--hostile] [--no-media]
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes sample chat-client profiles: DIR/Skype/<account>/main.db");
    parser.addHelpOption();
    const QCommandLineOption out("out", "Application-data folder to write.", "DIR");
    const QCommandLineOption accounts("accounts", "Number of accounts (default 2).", "N", "2");
    const QCommandLineOption messages("messages", "Messages per account (default 1000).", "N", "1000");
    const QCommandLineOption contacts("contacts", "Contacts per account (default 50).", "N", "50");
    const QCommandLineOption seed("seed", "Random seed (default 1).", "S", "1");
    const QCommandLineOption hostile("hostile", "Add awkward names and values.");
    const QCommandLineOption archive("archive", "Write a chat export instead: a tar (.tar, .tar.gz, .tgz).", "OUT");
    const QCommandLineOption noMedia("no-media", "With --archive: no pictures, videos or files shown by messages.");
    parser.addOptions({out, accounts, messages, contacts, seed, hostile, archive, noMedia});
    // Handles --help and unknown options itself by ending the program, so the code below runs only
    // when the options could be parsed.
    parser.process(app);

    // This branch ends the program, so --out and --accounts have no effect together with
    // --archive.
    if (parser.isSet(archive)) {
        SampleExportOptions exportOptions;
        exportOptions.path = parser.value(archive);
        // One flag per number, because toInt and toULongLong return 0 on failure and 0 is a valid
        // message count and seed: "10x" has to be rejected, not read as 0.
        bool read[3] = {};
        exportOptions.messages = parser.value(messages).toInt(&read[0]);
        exportOptions.contacts = parser.value(contacts).toInt(&read[1]);
        exportOptions.seed = parser.value(seed).toULongLong(&read[2]);
        exportOptions.hostile = parser.isSet(hostile);
        exportOptions.media = !parser.isSet(noMedia);
        if (!read[0] || !read[1] || !read[2] || exportOptions.messages < 0 || exportOptions.contacts < 1) {
            std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
            return 2;
        }
        try {
            WriteSampleExport(exportOptions);
            std::printf("%s: %d messages\n", qPrintable(exportOptions.path), exportOptions.messages);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "talvoro-sample: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    SampleOptions options;
    options.outDir = parser.value(out);
    bool ok[4] = {};
    options.accounts = parser.value(accounts).toInt(&ok[0]);
    options.messages = parser.value(messages).toInt(&ok[1]);
    options.contacts = parser.value(contacts).toInt(&ok[2]);
    options.seed = parser.value(seed).toULongLong(&ok[3]);
    options.hostile = parser.isSet(hostile);
    // The same limits as in WriteSampleProfiles, checked here first so that a bad value gives the
    // help text and exit code 2 instead of an exception and 1.
    if (options.outDir.isEmpty() || !ok[0] || !ok[1] || !ok[2] || !ok[3] || options.accounts < 1 ||
        options.messages < 0 || options.contacts < 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        const QStringList written = WriteSampleProfiles(options);
        // The paths are printed once all accounts are written, so a failure partway lists none of
        // them.
        for (const QString& account : written)
            std::printf("%s/Skype/%s/main.db\n", qPrintable(options.outDir), qPrintable(account));
        std::printf("%d account(s), %d messages each, in %.2f s\n", options.accounts, options.messages,
                    timer.elapsed() / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvoro-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
