#pragma once

#include <QString>
#include <memory>

// The text of a message as the chat client shows it, from the markup it stores: entities decoded, tags dropped
// with their text kept, edit marks dropped, files and calls as short notes ("[File: a.pdf]", "[Call, 1:24]").
// Text that is not well-formed markup is returned as it stands. Text without '<' and '&' is returned itself.
// Safe on any thread. Setting up the parser costs more than reading a short message: a caller converting many
// texts on one thread passes a reader of its own to be used again.
class MarkupReader;
QString MarkupToText(const QString& markup, MarkupReader* reuse = nullptr);

// The parser and its buffer, for one thread at a time.
class MarkupReader {
public:
    MarkupReader();
    ~MarkupReader();
    MarkupReader(const MarkupReader&) = delete;
    MarkupReader& operator=(const MarkupReader&) = delete;

    struct Parts;

private:
    friend QString MarkupToText(const QString& markup, MarkupReader* reuse);
    std::unique_ptr<Parts> parts;
};
