#include "archive/ExportCleaning.h"
#include "archive/ExportFile.h"
#include "archive/ExportHistory.h"
#include "archive/ExportReading.h"
#include "archive/ExportSplice.h"
#include "tests/archive/ExportTexts.h"
#include "tests/archive/PythonTar.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <clocale>
#include <gtest/gtest.h>
#include <iterator>
#include <tuple>

namespace {

// What a message is to the user: its conversation, author, text, type and time.
using Shown = std::tuple<QString, QString, QString, QString, qint64>;

std::vector<Shown> ShownMessages(const ChatExport& contents, const std::vector<bool>& left) {
    std::vector<Shown> shown;
    for (size_t i = 0; i < contents.messages.size(); ++i) {
        const ExportMessage& m = contents.messages[i];
        if (m.gone || left[i])
            continue;
        const QString author = m.author >= 0 ? contents.contacts[size_t(m.author)].name : QString();
        shown.emplace_back(contents.conversations[size_t(m.conversation)].id, author, m.content, m.type, m.time);
    }
    return shown;
}

bool Shows(const ChatExport& contents, const QString& text) {
    for (const ExportMessage& m : contents.messages)
        if (m.content == text)
            return true;
    for (const ExportContact& c : contents.contacts)
        if (c.displayName == text)
            return true;
    return false;
}

// Each form a chat export comes in, as written by the tools people use: opened, one contact cleaned out; the other
// messages read back the same, messages.json otherwise byte for byte what it was (a byte-order mark, line ends,
// escapes and all), and every other member of the tar as it was and in its own form.
TEST(ChatExportForms, OpensAndCleansEveryForm) {
    const struct {
        const char* name;
        const char* file;
        JsonStyle style;
        const char* tar;             // the form Python's tarfile writes, or none: messages.json on its own
        const char* shown = nullptr; // a text the export shows (UTF-8)
    } forms[] = {
        {"ustar", "export.tar", JsonStyle::Compact, "ustar"},
        {"pax with a long later name", "export.tar", JsonStyle::Compact, "pax long later name"},
        {"pax with a long first name", "export.tar", JsonStyle::Compact, "pax long first name"},
        {"GNU long names and links", "export.tar", JsonStyle::Compact, "gnu long names"},
        {"hard link", "export.tar", JsonStyle::Compact, "hard link"},
        {"non-ASCII names, pax", "export.tar", JsonStyle::Compact, "non-ascii pax"},
        {"non-ASCII names, GNU", "export.tar", JsonStyle::Compact, "non-ascii gnu"},
        {"gzip", "export.tar.gz", JsonStyle::Compact, "gzip"},
        {"tars one after another", "export.tar", JsonStyle::Compact, "concatenated"},
        {"byte-order mark, CR LF, indented", "messages.json", JsonStyle::Windows, nullptr},
        {"byte-order mark in a tar", "export.tar", JsonStyle::Windows, "pax long later name"},
        {"escapes", "messages.json", JsonStyle::Escapes, nullptr, "caf\xc3\xa9 \xf0\x9f\x98\x80 \"q\" \\u0041"},
        {"a lone surrogate", "export.tar", JsonStyle::LoneSurrogate, "ustar", "cut \xef\xbf\xbd"},
    };
    // Under a locale that is not UTF-8 too: names must keep their form whatever the user's locale.
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    const auto restore = qScopeGuard([&] { std::setlocale(LC_CTYPE, locale.c_str()); });
    const bool python = HavePython();
    TempDir dir;
    // Every tar written by Python at once, and each listed before and after: one interpreter each time.
    QStringList writeArgs, tars, listed;
    for (size_t f = 0; f < std::size(forms); ++f) {
        const QString path = dir.file(QStringLiteral("%1/%2").arg(f).arg(QString::fromLatin1(forms[f].file)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(forms[f].tar ? path + QStringLiteral(".source") : path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string json = ExportText(forms[f].style);
        out.write(json.data(), qint64(json.size()));
        if (forms[f].tar && python) {
            writeArgs << path << QString::fromLatin1(forms[f].tar) << out.fileName();
            tars << path;
        }
    }
    if (!tars.isEmpty()) {
        ASSERT_TRUE(RunPython(kWriteTar, writeArgs));
        listed << QString::fromUtf8(RunPython(kListTar, tars).value_or("")).split(QStringLiteral("==\n"));
    }
    for (size_t f = 0; f < std::size(forms); ++f) {
        const auto& form = forms[f];
        SCOPED_TRACE(form.name);
        if (form.tar && !python)
            continue;
        const QString path = dir.file(QStringLiteral("%1/%2").arg(f).arg(QString::fromLatin1(form.file)));
        const std::string json = ExportText(form.style);
        ASSERT_EQ(ReadExportJson(path).json, json);
        ExportParse before = ReadChatExport(path);
        ASSERT_EQ(before.result, ExportParse::Result::Read) << before.error.toStdString();
        ASSERT_EQ(before.contents.messages.size(), 7u);
        if (form.shown) {
            EXPECT_TRUE(Shows(before.contents, QString::fromUtf8(form.shown)));
        }

        const std::vector<bool> removed = HistoryOf(before.contents, QStringLiteral("bob"), std::nullopt);
        ASSERT_EQ(CountOf(removed), 4);
        const ExportCleaning cleaning = CleanChatExport(path, before.contents, removed);
        ASSERT_EQ(cleaning.result, ExportCleaning::Result::Cleaned) << cleaning.error.toStdString();

        EXPECT_EQ(ReadExportJson(path).json, WithoutMessages(json, before.contents, removed));
        const ExportParse after = ReadChatExport(path);
        ASSERT_EQ(after.result, ExportParse::Result::Read) << after.error.toStdString();
        EXPECT_EQ(ShownMessages(after.contents, std::vector<bool>(after.contents.messages.size(), false)),
                  ShownMessages(before.contents, removed));
    }
    // Every member but messages.json as it was, in its own form.
    if (!tars.isEmpty()) {
        const QStringList now = QString::fromUtf8(RunPython(kListTar, tars).value_or("")).split(QStringLiteral("==\n"));
        ASSERT_EQ(now.size(), listed.size());
        for (qsizetype t = 0; t < tars.size(); ++t)
            EXPECT_EQ(now[t].toStdString(), listed[t].toStdString()) << tars[t].toStdString();
    }
}

} // namespace
