#include "export/ExportLines.h"

#include "export/TextFileWriter.h"

namespace {

// Three TABs and two spaces between the parts of the HTML first and last lines.
#define HTML_RUN u"\t\t\t  "
constexpr char16_t kHtmlFirstLine[] =
    u"<html><head><title>Skype Messages</title></head>" HTML_RUN u"<body>" HTML_RUN u"<table border=\"1\" "
    u"cellpadding=\"5\"><tr "
    u"bgcolor="
    u"\"E0E0E0\""
    u">" HTML_RUN u"<th>"
    u"Dat"
    u"e" HTML_RUN u"<th>"
    u"Displ"
    u"ay "
    u"Nam"
    u"e" HTML_RUN u"<th>Message";
constexpr char16_t kHtmlLastLine[] = u"</table>" HTML_RUN u"</body></html>";
#undef HTML_RUN
constexpr char16_t kHtmlCell[] = u"<td bgcolor=#FFFFFF nowrap>";
constexpr char16_t kHtmlNoContactCell[] = u"<td bgcolor=#FFFFFF nowrap>&nbsp;</td>";
constexpr char16_t kCsvFirstLine[] = u"Date,Account,DisplayName,Message";

// A quoted CSV field: the text between double quotes, each double quote in it doubled.
void WriteCsvQuoted(TextFileWriter& out, QStringView text) {
    out.Write(u"\"");
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            out.Write(text.mid(start, i + 1 - start)); // the quote itself, then once more
            out.Write(u"\"");
            start = i + 1;
        }
    }
    out.Write(text.mid(start));
    out.Write(u"\"");
}

// Plain fields stay bare unless a comma, quote or line break in them would break the row apart.
void WriteCsvField(TextFileWriter& out, QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n') {
            WriteCsvQuoted(out, text);
            return;
        }
    }
    out.Write(text);
}

enum class LineBreaks { AsStored, AsBr };

// Plain text inside HTML: the characters that could start markup or end an attribute become entities. With
// LineBreaks::AsBr each line break (CR LF, LF or a lone CR) becomes one <br>, so that it shows in the page.
void WriteHtmlText(TextFileWriter& out, QStringView text, LineBreaks breaks = LineBreaks::AsStored) {
    const bool breaksAsBr = breaks == LineBreaks::AsBr;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t* replacement = nullptr;
        qsizetype length = 1;
        switch (text[i].unicode()) {
        case u'&':
            replacement = u"&amp;";
            break;
        case u'<':
            replacement = u"&lt;";
            break;
        case u'>':
            replacement = u"&gt;";
            break;
        case u'"':
            replacement = u"&quot;";
            break;
        case u'\r':
            if (!breaksAsBr)
                continue;
            replacement = u"<br>";
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                length = 2;
            break;
        case u'\n':
            if (!breaksAsBr)
                continue;
            replacement = u"<br>";
            break;
        default:
            continue;
        }
        out.Write(text.mid(start, i - start));
        out.Write(replacement);
        start = i + length;
        i = start - 1;
    }
    out.Write(text.mid(start));
}

} // namespace

void WriteExportFirstLine(TextFileWriter& out, ExportFormat format) {
    switch (format) {
    case ExportFormat::Csv:
        out.Write(kCsvFirstLine);
        out.WriteNewLine();
        break;
    case ExportFormat::Html:
        out.Write(kHtmlFirstLine);
        out.WriteNewLine();
        break;
    case ExportFormat::Text:
    case ExportFormat::None:
        break;
    }
}

void WriteExportRow(TextFileWriter& out, ExportFormat format, const ExportRow& row) {
    switch (format) {
    case ExportFormat::Text:
        out.Write(row.dateText).Write(u" - ");
        if (row.hasContact)
            out.Write(row.displayName).Write(u" - ");
        out.Write(row.body);
        out.WriteNewLine();
        break;
    case ExportFormat::Csv:
        WriteCsvField(out, row.dateText);
        out.Write(u",");
        if (row.hasContact) {
            WriteCsvField(out, row.name);
            out.Write(u",");
            WriteCsvField(out, row.displayName);
            out.Write(u",");
        } else {
            out.Write(u",,");
        }
        WriteCsvQuoted(out, row.body);
        out.WriteNewLine();
        break;
    case ExportFormat::Html:
        out.Write(u"<tr>").Write(kHtmlCell);
        WriteHtmlText(out, row.dateText);
        out.Write(u"</td>");
        if (row.hasContact) {
            out.Write(kHtmlCell);
            WriteHtmlText(out, row.displayName);
            out.Write(u"</td>");
        } else {
            out.Write(kHtmlNoContactCell);
        }
        // Nothing a message says may become markup in the page.
        out.Write(kHtmlCell);
        WriteHtmlText(out, row.body, LineBreaks::AsBr);
        out.Write(u"</td>");
        out.WriteNewLine();
        out.Write(u"</tr>");
        out.WriteNewLine();
        break;
    case ExportFormat::None:
        break;
    }
}

void WriteExportLastLine(TextFileWriter& out, ExportFormat format) {
    if (format != ExportFormat::Html)
        return;
    out.Write(kHtmlLastLine);
    out.WriteNewLine();
}
