/*
 * Scans markup for start tags by plain text search, without parsing it as XML. For each tag, the
 * attributes are walked first and then the body up to the closing tag, and every id found goes
 * through Add, which drops empty ones. Nothing is copied: each id is a slice of the caller's text.
 */
#include "archive/ObjectIds.h"

namespace {

constexpr std::string_view kOpen = "<URIObject";
constexpr std::string_view kClose = "</URIObject>";

bool IsIdChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// The id that starts text, up to the first character no id holds.
std::string_view IdAt(std::string_view text) {
    size_t length = 0;
    while (length < text.size() && IsIdChar(text[length]))
        ++length;
    return text.substr(0, length);
}

void Add(std::string_view id, std::vector<std::string_view>& ids) {
    if (!id.empty())
        ids.push_back(id);
}

// The id after every marker in text.
void IdsAfter(std::string_view text, std::string_view marker, std::vector<std::string_view>& ids) {
    // The search resumes one character after each hit. With the marker /objects/, the value
    // x/objects/0-ab-d1/views gives 0-ab-d1, as the slash ends the id.
    for (size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1))
        Add(IdAt(text.substr(at + marker.size())), ids);
}

// The attributes of a start tag (the text between its name and its '>'), each name with its value.
template <class Visit> void Attributes(std::string_view tag, Visit&& visit) {
    // Goes from one equals sign to the next: the name is read backwards from it, the quoted value
    // forwards. For a = 'x>y' the name is a, with the spaces around the sign skipped. A value that
    // is unquoted or never closed ends the walk, and the attributes already visited stand.
    size_t at = 0;
    while (at < tag.size()) {
        const size_t equals = tag.find('=', at);
        if (equals == std::string_view::npos)
            return;
        size_t nameEnd = equals;
        while (nameEnd > at && (tag[nameEnd - 1] == ' ' || tag[nameEnd - 1] == '\t' || tag[nameEnd - 1] == '\n'))
            --nameEnd;
        size_t nameBegin = nameEnd;
        while (nameBegin > at && tag[nameBegin - 1] != ' ' && tag[nameBegin - 1] != '\t' && tag[nameBegin - 1] != '\n')
            --nameBegin;
        size_t quote = equals + 1;
        while (quote < tag.size() && (tag[quote] == ' ' || tag[quote] == '\t' || tag[quote] == '\n'))
            ++quote;
        if (quote >= tag.size() || (tag[quote] != '"' && tag[quote] != '\''))
            return;
        const size_t valueEnd = tag.find(tag[quote], quote + 1);
        if (valueEnd == std::string_view::npos)
            return;
        visit(tag.substr(nameBegin, nameEnd - nameBegin), tag.substr(quote + 1, valueEnd - quote - 1));
        // Going on after the closing quote keeps an equals sign inside a value from being taken
        // for another attribute.
        at = valueEnd + 1;
    }
}

} // namespace

void ObjectIdsInMarkup(std::string_view markup, std::vector<std::string_view>& ids) {
    for (size_t open = markup.find(kOpen); open != std::string_view::npos; open = markup.find(kOpen, open + 1)) {
        const size_t nameEnd = open + kOpen.size();
        // <URIObjectX> is another tag.
        if (nameEnd < markup.size() && IsIdChar(markup[nameEnd]))
            continue;
        const size_t tagEnd = markup.find('>', nameEnd);
        if (tagEnd == std::string_view::npos)
            return;
        Attributes(markup.substr(nameEnd, tagEnd - nameEnd), [&ids](std::string_view name, std::string_view value) {
            if (name == "uri" || name == "url_thumbnail")
                IdsAfter(value, "/objects/", ids);
            else if (name == "doc_id")
                Add(IdAt(value), ids);
        });
        // tagEnd is at least nameEnd, so the character before it exists.
        if (markup[tagEnd - 1] == '/')
            continue; // no body
        // Without a closing tag the body runs to the end of the markup.
        const size_t close = markup.find(kClose, tagEnd);
        const std::string_view body =
            markup.substr(tagEnd + 1, close == std::string_view::npos ? std::string_view::npos : close - tagEnd - 1);
        IdsAfter(body, "?pic=", ids);
        IdsAfter(body, "?file=", ids);
        IdsAfter(body, "docid=", ids);
    }
}
