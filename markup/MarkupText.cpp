#include "markup/MarkupText.h"

#include "markup/EntityText.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace {

// A call's length in whole seconds as m:ss, or h:mm:ss from one hour on; empty when the text is no length.
QString CallLength(const QString& durationText) {
    bool ok = false;
    const double seconds = durationText.trimmed().toDouble(&ok);
    // Beyond a few decades the number is not a duration any more.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds >= 1e9)
        return QString();
    const qint64 whole = qint64(seconds);
    const QChar zero(u'0');
    if (whole < 3600)
        return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(whole / 3600).arg(whole / 60 % 60, 2, 10, zero).arg(whole % 60, 2, 10, zero);
}

// Walks the parsed fragment and collects the shown text.
class TextCollector {
public:
    explicit TextCollector(QString& out) : out(out) {}

    void Start(const QXmlStreamReader& reader) {
        const QStringView name = reader.name();
        if (mode != Mode::Text) {
            ++depth;
            if (mode == Mode::File && name == u"OriginalName" && fileName.isEmpty())
                fileName = reader.attributes().value(QLatin1StringView("v")).toString();
            if (mode == Mode::Call && name == u"duration" && durationDepth == 0 && callLength.isEmpty()) {
                durationDepth = depth;
                duration.clear();
            }
            return;
        }
        if (name == u"e_m")
            Enter(Mode::Skip);
        else if (name == u"URIObject")
            Enter(Mode::File);
        else if (name == u"partlist")
            Enter(Mode::Call);
    }

    void End() {
        if (mode == Mode::Text)
            return;
        if (durationDepth == depth) {
            callLength = CallLength(duration); // the first usable one counts
            durationDepth = 0;
        }
        if (--depth > 0)
            return;
        if (mode == Mode::File)
            out += fileName.isEmpty() ? QStringLiteral("[File]") : QStringLiteral("[File: %1]").arg(fileName);
        else if (mode == Mode::Call)
            out += callLength.isEmpty() ? QStringLiteral("[Call]") : QStringLiteral("[Call, %1]").arg(callLength);
        mode = Mode::Text;
    }

    void Text(QStringView text) {
        if (mode == Mode::Text)
            out += text;
        else if (durationDepth != 0)
            duration += text;
    }

private:
    // Text: shown as it is; Skip: an edit mark, nothing of it shown; File and Call: only their note is shown.
    enum class Mode { Text, Skip, File, Call };

    void Enter(Mode entered) {
        mode = entered;
        depth = 1;
        fileName.clear();
        callLength.clear();
        durationDepth = 0;
    }

    QString& out;
    Mode mode = Mode::Text;
    int depth = 0; // of elements open inside the one that set the mode, itself included
    QString fileName;
    QString duration;
    int durationDepth = 0; // depth of the duration element being read, 0 when none is
    QString callLength;
};

// The fragment inside an element of our own, as UTF-8. A CR is written as a reference: the parser would turn a
// stored CR LF or lone CR into LF, and line breaks are kept as stored.
void WrapFragment(const QString& markup, QByteArray& data) {
    static constexpr char kOpen[] = "<m>";
    static constexpr char kClose[] = "</m>";
    QStringEncoder encoder(QStringEncoder::Utf8);
    data.resize(qsizetype(sizeof kOpen - 1 + encoder.requiredSpace(markup.size()) + sizeof kClose - 1));
    char* end = std::copy_n(kOpen, sizeof kOpen - 1, data.data());
    end = encoder.appendToBuffer(end, markup);
    end = std::copy_n(kClose, sizeof kClose - 1, end);
    data.truncate(end - data.data());
    if (markup.contains(u'\r'))
        data.replace("\r", "&#13;");
}

} // namespace

struct MarkupReader::Parts {
    QXmlStreamReader reader;
    QByteArray data;
};

MarkupReader::MarkupReader() : parts(std::make_unique<Parts>()) {}
MarkupReader::~MarkupReader() = default;

namespace {

QString ParseMarkup(const QString& markup, MarkupReader::Parts& parts) {
    // The parser reads UTF-8, which cannot carry a lone surrogate: such text is not markup.
    if (!QStringView(markup).isValidUtf16())
        return markup;
    QXmlStreamReader& reader = parts.reader;
    QByteArray& data = parts.data;
    if (data.capacity() > (1 << 16))
        data = QByteArray(); // a long message's buffer is not kept for the short ones after it
    reader.clear();          // also lets go of the last message's data, so the buffer below is ours alone again
    WrapFragment(markup, data);
    reader.setNamespaceProcessing(false);
    reader.addData(data);
    QString text;
    text.reserve(markup.size());
    TextCollector collector(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            collector.Start(reader);
            break;
        case QXmlStreamReader::EndElement:
            collector.End();
            break;
        case QXmlStreamReader::Characters:
            collector.Text(reader.text());
            break;
        case QXmlStreamReader::EntityReference:
            return markup; // an entity the parser could not replace
        default:
            break;
        }
    }
    if (reader.hasError())
        return markup;
    // Left with the markup's room: whoever keeps it squeezes it (the loader writes it into the stored text's memory).
    return text;
}

} // namespace

QString MarkupToText(const QString& markup, MarkupReader* reuse) {
    const auto parse = [&markup, reuse] {
        if (reuse != nullptr)
            return ParseMarkup(markup, *reuse->parts);
        MarkupReader reader;
        return ParseMarkup(markup, *reader.parts);
    };
    if (markup.indexOf(u'<') >= 0)
        return parse();
    const qsizetype amp = markup.indexOf(u'&');
    if (amp < 0)
        return markup;
    QString decoded;
    switch (DecodeEntities(markup, amp, decoded)) {
    case EntityOutcome::Decoded:
        return decoded;
    case EntityOutcome::Malformed:
        return markup;
    case EntityOutcome::Unsure:
        break;
    }
    return parse();
}
