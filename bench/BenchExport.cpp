/*
 * Times writing a generated message list to text, CSV and HTML files, and measures how far memory
 * grows while doing so. Contacts and messages are built in memory first, then a row callback hands
 * them to WriteExport one index at a time, so no database or page is involved. The generator
 * starts from a fixed seed, so equal message counts give equal input.
 */
#include "bench/Bench.h"
#include "export/MessageExport.h"
#include "store/Dates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

struct SyntheticMessage {
    qint32 timestamp;
    int author; // index into the contacts, -1 for none
    QString body;
};

struct SyntheticContact {
    QString name;
    QString displayName;
};

// Commas, markup, an already escaped ampersand, accents, Cyrillic and an emoji make the CSV and
// HTML writers deal with text that needs quoting, escaping or several bytes per character.
const char* const kPhrases[] = {
    "ok, see you tomorrow at the station then",
    "did you get the files I sent this morning?",
    "haha that's exactly what I told him yesterday",
    "Grüße aus München, das Wetter ist herrlich heute",
    "can we move the call to 3pm? something came up",
    "Ça marche, je t'envoie le lien ce soir 😀",
    "<b>important</b>: the build is broken again &amp; nobody knows why",
    "Привет! Как дела? Давно не виделись",
    "thanks, got it — will look into it after lunch",
    "I'll be 10 minutes late, traffic is terrible",
};

std::vector<SyntheticContact> MakeContacts() {
    std::vector<SyntheticContact> contacts;
    for (int i = 0; i < 200; ++i)
        contacts.push_back({QStringLiteral("user.%1").arg(i),
                            i % 7 == 0 ? QStringLiteral("Zoë Müller %1").arg(i) : QStringLiteral("Friend %1").arg(i)});
    return contacts;
}

// Rows as the page holds them: one distinct body per message, about 1 in 10 without an author contact, times
// spread over eight years.
std::vector<SyntheticMessage> MakeMessages(int count, int contactCount) {
    // contactCount must be above 0, since the author is picked modulo it.
    std::vector<SyntheticMessage> messages;
    messages.reserve(size_t(count));
    const qint32 start = 1199145600; // 2008-01-01
    const qint64 span = 8LL * 365 * 24 * 3600;
    quint32 seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The product is 64-bit because span is. The seed's top 12 bits add 0 to 4095 seconds, so
        // with a million messages, about 252 seconds apart, neighbours can be out of time order.
        const qint32 timestamp = qint32(start + span * i / qMax(count, 1) + (seed >> 20));
        const int author = (seed >> 8) % 10 == 0 ? -1 : int((seed >> 12) % quint32(contactCount));
        const QString body =
            QString::fromUtf8(kPhrases[(seed >> 16) % std::size(kPhrases)]) + QStringLiteral(" #%1").arg(i);
        messages.push_back({timestamp, author, body});
    }
    return messages;
}

void RunExportBench(const BenchOptions& options) {
    const std::vector<SyntheticContact> contacts = MakeContacts();
    const std::vector<SyntheticMessage> messages = MakeMessages(options.messages, int(contacts.size()));
    const QString parent = options.workDir.isEmpty() ? QDir::tempPath() : options.workDir;
    // QTemporaryDir does not create missing parent folders.
    QDir().mkpath(parent);
    QTemporaryDir dir(parent + "/export-XXXXXX");
    const auto rowAt = [&](int i, ExportRow& row) {
        const SyntheticMessage& m = messages[size_t(i)];
        row.dateText = FormatMessageDate(m.timestamp);
        // Without an author the contact fields stay as they came in, so the row must arrive
        // without an earlier message's contact.
        if (m.author >= 0) {
            row.hasContact = true;
            row.name = contacts[size_t(m.author)].name;
            row.displayName = contacts[size_t(m.author)].displayName;
        }
        row.body = m.body;
    };

    // Reset only after the messages exist, so the growth leaves out their memory; it is the peak
    // across all three formats.
    ResetPeakRss();
    const double rssBefore = CurrentRssMb();
    const struct {
        const char* figure;
        const char* fileName;
    } formats[] = {{"export_txt", "out.txt"}, {"export_csv", "out.csv"}, {"export_html", "out.html"}};
    for (const auto& format : formats) {
        const QString path = dir.filePath(format.fileName);
        std::vector<double> seconds;
        // At least one run, so the median has a value.
        for (int run = 0; run < qMax(options.runs, 1); ++run) {
            ExportResult result = ExportResult::Written;
            QString error;
            seconds.push_back(SecondsOf(
                [&] { result = WriteExport(path, ExportFormatOf(path), int(messages.size()), rowAt, &error); }));
            if (result != ExportResult::Written)
                qWarning("export to %s failed: %s", qPrintable(path), qPrintable(error));
            QFile::remove(path); // keep the temporary folder from holding three large files at once
        }
        PrintFigure(format.figure, Median(seconds), "s");
    }
    PrintFigure("export_rss_growth", PeakRssMb() - rssBefore, "MB");
}

static BenchRegistration reg(50, "export", [](const BenchOptions& o) { RunExportBench(o); });

} // namespace
