/*
 * Reads the whole export in one streaming pass. The reader decodes strings in place and reports
 * keys, values and brackets to a handler, which keeps a stack of frames for the open containers
 * and the last key in field, and fills a ChatExport as it goes. Open decides what a new container
 * is, Value stores strings, and Close records end offsets and resolves what needs the complete
 * object. A handler method that returns false ends the parse; ParseChatExport then asks the
 * handler for its own reason before it looks at the reader's error, and hands contents out only on
 * success.
 */
#include "archive/ExportJson.h"

#include "archive/ArrivalTime.h"
#include "archive/LoneSurrogates.h"
#include "archive/MessageObjects.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Deeper than any export nests; a damaged file may nest far deeper.
constexpr size_t kMaxDepth = 512;

// Where the reader is: the containers it is inside, as far as they matter here.
enum class Frame { Root, Conversations, Conversation, MessageList, Message, References, Skip };
// The key whose value comes next. None stands where no key is pending, as inside a list; Other is
// a key whose value is passed over.
enum class Field {
    None,
    UserId,
    Conversations,
    Id,
    DisplayName,
    MessageList,
    Time,
    Type,
    Content,
    From,
    References,
    Other
};

// Turns "8:anna" into "anna" and leaves "19:room" as it is. Conversation ids and message authors
// both go through it, so the same person ends up under one contact.
std::string_view WithoutPersonPrefix(std::string_view id) {
    return id.size() >= 2 && id[0] == '8' && id[1] == ':' ? id.substr(2) : id;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Receives the reader's events. It holds references to the stream, the result and the progress
// function, so these must outlive it.
class ExportHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ExportHandler> {
public:
    ExportHandler(rapidjson::InsituStringStream& stream, qint64 base, ChatExport& out, const std::atomic<bool>* stop,
                  const std::function<void(qint64)>& progress)
        : stream(stream), base(base), out(out), stop(stop), progress(progress), objects(out.media) {}

    QString shapeError; // set when the text is JSON but not an export
    bool stopped = false;
    bool sawConversations = false;

    // The base class sends booleans and the number types here. They carry no text, but they still
    // use up the pending key and are refused in places that need a container.
    bool Default() { return Value({}, false); } // numbers and booleans
    bool Null() { return Value({}, false); }
    bool String(const char* text, rapidjson::SizeType length, bool) { return Value({text, length}, true); }
    // The innermost frame gives a key its meaning. Inside a skipped container a key such as
    // "content" becomes Other, so nothing nested in an unknown value can overwrite a message's
    // field.
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        field = FieldOf(frames.empty() ? Frame::Skip : frames.back(), {text, length});
        return true;
    }
    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // "displayName" counts both in a conversation and in a message; the caller tells them apart by
    // the frame again when the value comes.
    static Field FieldOf(Frame frame, std::string_view key) {
        switch (frame) {
        case Frame::Root:
            if (key == "userId")
                return Field::UserId;
            if (key == "conversations")
                return Field::Conversations;
            break;
        case Frame::Conversation:
            if (key == "id")
                return Field::Id;
            if (key == "displayName")
                return Field::DisplayName;
            if (key == "MessageList")
                return Field::MessageList;
            break;
        case Frame::Message:
            if (key == "originalarrivaltime")
                return Field::Time;
            if (key == "messagetype")
                return Field::Type;
            if (key == "content")
                return Field::Content;
            if (key == "from")
                return Field::From;
            if (key == "displayName")
                return Field::DisplayName;
            if (key == "amsreferences")
                return Field::References;
            break;
        default:
            break;
        }
        return Field::Other;
    }

    // Returns false so that a caller can pass the refusal straight on to the reader, which then
    // stops.
    bool Refuse(const QString& why) {
        shapeError = why;
        return false;
    }

    // Classifies the new container by its parent frame and the pending key, checks that it is a
    // list or an object as needed, and pushes its frame. A wrong shape is refused rather than
    // skipped at the levels that hold conversations and messages.
    bool Open(bool object) {
        const qint64 at = base + qint64(stream.Tell()); // the bracket is not yet read
        // Skipped containers count as well: with 512 frames open, the next bracket is refused.
        if (frames.size() >= kMaxDepth)
            return Refuse(
                QStringLiteral("messages.json nests values more than %1 deep at byte %2: the file is damaged.")
                    .arg(kMaxDepth)
                    .arg(at));
        const Frame frame = frames.empty() ? Frame::Root : frames.back();
        // Skip is the fallback, and no branch below leads out of it, so whatever lies inside an
        // unknown container is skipped too.
        Frame next = Frame::Skip;
        if (frames.empty()) {
            if (!object)
                return Refuse(QStringLiteral("messages.json does not hold a chat export."));
            next = Frame::Root;
        } else if (frame == Frame::Root && field == Field::Conversations) {
            if (object)
                return Refuse(QStringLiteral("The conversations in messages.json are not a list."));
            sawConversations = true;
            next = Frame::Conversations;
        } else if (frame == Frame::Conversations) {
            if (!object)
                return Refuse(QStringLiteral("A conversation in messages.json is not an object."));
            // begin is the offset of the opening brace and end, set in Close, is one past the
            // closing one. An object "{}" at byte 10 gets 10 and 12.
            out.conversations.emplace_back().begin = at;
            listSeen = false;
            next = Frame::Conversation;
        } else if (frame == Frame::Conversation && field == Field::MessageList) {
            if (object)
                return Refuse(QStringLiteral("A conversation's messages in messages.json are not a list."));
            // One list per conversation: a rewrite finds a list's messages as the run of messages of its conversation.
            if (listSeen)
                return Refuse(QStringLiteral("A conversation in messages.json has two lists of messages."));
            listSeen = true;
            next = Frame::MessageList;
        } else if (frame == Frame::MessageList) {
            if (!object)
                return Refuse(QStringLiteral("A message in messages.json is not an object."));
            ExportMessage& message = out.messages.emplace_back();
            message.begin = at;
            message.conversation = int(out.conversations.size()) - 1;
            // Cleared per message; otherwise a message without a displayName would give its author
            // the name left by the message before.
            authorName = {};
            next = Frame::Message;
        } else if (frame == Frame::Message && field == Field::References && !object) {
            next = Frame::References;
        }
        // Skipped containers are pushed as well, so that Close can pop exactly one frame per
        // bracket.
        frames.push_back(next);
        // The key is spent once its container opens. Left standing, it would be taken for the key
        // of the first value inside.
        field = Field::None;
        return true;
    }

    // Does what has to wait for a complete object, since keys may come in any order: an id can
    // follow the MessageList, and an author can follow the displayName that belongs to it.
    bool Close() {
        const qint64 at = base + qint64(stream.Tell()) + 1; // the bracket is not yet read
        const Frame frame = frames.back();
        frames.pop_back();
        field = Field::None;
        if (frame == Frame::Conversation) {
            ExportConversation& conversation = out.conversations.back();
            conversation.end = at;
            // conversationId is not cleared between conversations, but it is set together with id,
            // so passing this test means that the view belongs to this conversation. The partner
            // becomes a contact even without having written a message.
            if (conversation.id.startsWith(QLatin1String("8:"))) {
                conversation.partner = ContactOf(WithoutPersonPrefix(conversationId));
                // The name the owner sees for the conversation is the person's, before any a message gives.
                if (!conversation.displayName.isEmpty())
                    out.contacts[size_t(conversation.partner)].displayName = conversation.displayName;
            }
        } else if (frame == Frame::Message) {
            // A message never opens inside another, so the last one added is the one closing.
            ExportMessage& message = out.messages.back();
            message.end = at;
            // A running end: this message's objects start where the previous message's stop, which
            // is how ObjectsBegin finds them.
            message.objectsEnd = objects.EndMessage();
            if (message.author >= 0 && !authorName.empty())
                NameContact(message.author, Text(authorName));
            // True at 4096, 8192 and so on, which keeps the cost per message low. A shorter export
            // ends without a look at stop or a progress call.
            if ((out.messages.size() & 4095) == 0) {
                if (stop && stop->load(std::memory_order_relaxed)) {
                    stopped = true;
                    return false;
                }
                if (progress)
                    progress(at);
            }
        }
        return true;
    }

    // Takes a string, or empty text with isString false for other plain values. The shape checks
    // come before the isString test, so a null or a number is refused where a conversation or
    // message must stand, while a null MessageList merely leaves its conversation without
    // messages.
    bool Value(std::string_view text, bool isString) {
        if (frames.empty())
            return Refuse(QStringLiteral("messages.json does not hold a chat export."));
        const Frame frame = frames.back();
        const Field key = field;
        field = Field::None;
        if (frame == Frame::Root && key == Field::Conversations)
            return Refuse(QStringLiteral("messages.json holds no list of conversations."));
        if (frame == Frame::MessageList || frame == Frame::Conversations)
            return Refuse(QStringLiteral("messages.json holds something other than a message or a conversation "
                                         "in a list of them."));
        if (!isString)
            return true; // a null or a number where text may stand: as if not there
        switch (frame) {
        case Frame::Root:
            if (key == Field::UserId)
                out.owner = Text(WithoutPersonPrefix(text));
            break;
        case Frame::Conversation:
            if (key == Field::Id) {
                // The id is stored with its prefix, which Close tests; the view of the same bytes
                // later serves as a lasting key for the contact table.
                out.conversations.back().id = Text(text);
                conversationId = text;
            } else if (key == Field::DisplayName) {
                out.conversations.back().displayName = Text(text);
            }
            break;
        case Frame::Message: {
            ExportMessage& message = out.messages.back();
            if (key == Field::Content) {
                message.content = Text(text);
                // Objects come from two places, the content's markup and the amsreferences list.
                // Both feed the same collector until EndMessage closes the message.
                objects.Markup(text);
            } else if (key == Field::Time)
                message.hasTime = ParseArrivalTime(text.data(), text.size(), &message.time);
            else if (key == Field::Type)
                message.type = TypeOf(text);
            else if (key == Field::From && !text.empty())
                message.author = ContactOf(WithoutPersonPrefix(text));
            else if (key == Field::DisplayName)
                authorName = text;
            break;
        }
        case Frame::References:
            objects.Reference(text);
            break;
        default:
            break;
        }
        return true;
    }

    // The strings parsed stay where they are until the parse ends, so they key the tables without a copy.
    int ContactOf(std::string_view name) {
        // The index offered is the one a new contact would get: with two contacts present a new
        // name gets 2, and the same name gets 2 again later. Contacts are only appended, so
        // indices already stored in messages stay right.
        const auto [found, added] = contactIndex.try_emplace(name, int(out.contacts.size()));
        if (added)
            out.contacts.push_back(ExportContact{Text(name), QString()});
        return found->second;
    }
    // The first name given to a contact stays. A conversation's name does not come through here;
    // it overwrites when the conversation closes.
    void NameContact(int contact, const QString& displayName) {
        if (contact >= 0 && out.contacts[size_t(contact)].displayName.isEmpty())
            out.contacts[size_t(contact)].displayName = displayName;
    }
    // Messages with the same type share one QString's data instead of holding a copy apiece.
    QString TypeOf(std::string_view type) {
        const auto [found, added] = types.try_emplace(type);
        if (added)
            found->second = Text(type);
        return found->second;
    }

    // The very stream the reader advances, so Tell in Open and Close gives the current bracket.
    rapidjson::InsituStringStream& stream; // asked only where it is
    const qint64 base;                     // where the stream starts in the file
    ChatExport& out;
    const std::atomic<bool>* stop;
    const std::function<void(qint64)>& progress;
    std::vector<Frame> frames;
    Field field = Field::None;
    bool listSeen = false; // the conversation being read has its MessageList
    std::string_view conversationId;
    std::string_view authorName;
    std::unordered_map<std::string_view, int> contactIndex;
    std::unordered_map<std::string_view, QString> types;
    MessageObjects objects; // what each message shows, collected on the way
};

} // namespace

ExportParse ParseChatExport(std::string& json, const std::atomic<bool>* stop,
                            const std::function<void(qint64 bytesRead)>& progress) {
    ExportParse parse;
    // Done before the stream takes the text's address, since a change to the string could move its
    // bytes.
    ReplaceLoneSurrogates(json);
    // A byte-order mark (editors on Windows write one) is passed over; positions stay those of the file.
    const qint64 base = json.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The stream knows no length; it relies on the terminating zero that std::string keeps behind
    // its text.
    rapidjson::InsituStringStream stream(json.data() + base);
    ExportHandler handler(stream, base, parse.contents, stop, progress);
    rapidjson::Reader reader;
    // Iterative: a damaged file's deep nesting costs heap, not the thread's stack, until the handler refuses it.
    constexpr unsigned kFlags =
        rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, handler);
    // A handler that returned false also leaves an error in result. Stops and shape errors are
    // therefore sorted out first, or they would be reported as invalid JSON.
    if (handler.stopped) {
        parse.result = ExportParse::Result::Stopped;
        parse.contents = ChatExport();
        return parse;
    }
    if (!handler.shapeError.isEmpty()) {
        parse.error = handler.shapeError;
    } else if (result.IsError()) {
        // The reader counts from where the stream starts: after a byte-order mark its offset 10 is
        // byte 13 of the file. An error at or past the end of the text means it broke off, which
        // covers an empty file too.
        const qint64 offset = base + qint64(result.Offset());
        if (result.Code() == rapidjson::kParseErrorStringInvalidEncoding)
            parse.error = QStringLiteral("messages.json holds text that is not valid UTF-8 (at byte %1).").arg(offset);
        else if (offset >= qint64(json.size()))
            parse.error = QStringLiteral("messages.json ends early: the file is incomplete.");
        else
            parse.error = QStringLiteral("messages.json is not valid JSON at byte %1: %2")
                              .arg(offset)
                              .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())));
    } else if (!handler.sawConversations) {
        parse.error = QStringLiteral("messages.json holds no list of conversations.");
    } else {
        parse.result = ExportParse::Result::Read;
        return parse;
    }
    // A refusal comes with its reason alone, not with the part read before it. The result needs no
    // setting, as it starts out as Refused.
    parse.contents = ChatExport();
    return parse;
}
