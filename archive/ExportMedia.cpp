/*
 * Decides which media files leave an export together with deleted messages. MatchMediaMembers must
 * run first, as it ties tar members to objects by name. MediaGoingWith then counts how many
 * removed messages show an object and compares that with shownBy, and its result drives both
 * MemberNames, for the rewrite, and MediaAfter, which brings the media tables up to date with the
 * same flags.
 */
#include "archive/ExportMedia.h"

#include <QLocale>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

constexpr std::string_view kMedia = "media/";

// Counts, for every object a removed message shows, the removed messages that show it; then the object goes when
// they are all that show it.
class Going {
public:
    explicit Going(const ChatExport& contents) : contents(contents), removedShowing(contents.media.objects.size(), 0) {}

    // To be called once per removed message, or the count would reach shownBy too early. A message
    // already gone has an empty range and adds nothing.
    void Removed(size_t index) {
        for (const qint32* object = ObjectsBegin(contents, index); object != ObjectsEnd(contents, index); ++object)
            ++removedShowing[size_t(*object)];
    }

    MediaGoing Result() const {
        MediaGoing going;
        std::vector<bool> counted(removedShowing.size(), false);
        const ExportMedia& media = contents.media;
        for (size_t k = 0; k < media.members.size(); ++k) {
            const int object = media.members[k].object;
            // With shownBy at 3, two removed messages leave the object in place and three take it.
            // The test for zero matters for an object no message shows: 0 is not less than 0, so
            // it would otherwise go.
            if (object < 0 || removedShowing[size_t(object)] == 0 ||
                removedShowing[size_t(object)] < media.shownBy[size_t(object)])
                continue;
            going.members.push_back(k);
            going.bytes += media.members[k].size;
            // An object may have several members. Two of 40 and 5 bytes add 45 to bytes but only 1
            // to files.
            if (!counted[size_t(object)]) {
                counted[size_t(object)] = true;
                ++going.files;
            }
        }
        return going;
    }

private:
    const ChatExport& contents;
    std::vector<qint32> removedShowing;
};

} // namespace

bool IsMediaMember(const char* name, std::string* rest) {
    if (name == nullptr)
        return false;
    std::string_view text(name);
    if (text.substr(0, 2) == "./")
        text.remove_prefix(2);
    // "./media/a.jpg" and "media/a.jpg" both pass with the rest "a.jpg"; the bare folder "media/"
    // does not. rest is left untouched on failure.
    if (text.substr(0, kMedia.size()) != kMedia || text.size() == kMedia.size())
        return false;
    if (rest)
        rest->assign(text.substr(kMedia.size()));
    return true;
}

void MatchMediaMembers(ChatExport& contents) {
    ExportMedia& media = contents.media;
    // The keys are views into media.objects, which must not change while the index is in use.
    std::unordered_map<std::string_view, int> index;
    index.reserve(media.objects.size());
    for (size_t k = 0; k < media.objects.size(); ++k)
        index.emplace(media.objects[k], int(k));
    std::string rest;
    for (ExportMediaMember& member : media.members) {
        // A member that matches nothing keeps -1, and Going never takes it.
        member.object = -1;
        if (!IsMediaMember(member.name.c_str(), &rest))
            continue;
        // An id is the name up to a dot; of ids that are each other's start, the longest names the object.
        for (size_t dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.', dot + 1)) {
            // For "a.b.jpg" this looks up "a", then "a.b", and a later hit replaces an earlier
            // one. A name without a dot matches nothing.
            const auto found = index.find(std::string_view(rest).substr(0, dot));
            if (found != index.end())
                member.object = found->second;
        }
    }
}

// The objects of all messages lie in one array. With objectsEnd at 2, 2 and 5, message 1 shows
// none and message 2 shows entries 2 to 4. A gone message yields an empty range, but its
// objectsEnd still marks where the next one starts, so it must stay in the list.
const qint32* ObjectsBegin(const ChatExport& contents, size_t index) {
    const ExportMessage& message = contents.messages[index];
    if (message.gone)
        return ObjectsEnd(contents, index);
    return contents.media.named.data() + (index == 0 ? 0 : contents.messages[index - 1].objectsEnd);
}

const qint32* ObjectsEnd(const ChatExport& contents, size_t index) {
    return contents.media.named.data() + contents.messages[index].objectsEnd;
}

MediaGoing MediaGoingWith(const ChatExport& contents, const std::vector<bool>& removed) {
    Going going(contents);
    for (size_t i = 0; i < removed.size() && i < contents.messages.size(); ++i)
        if (removed[i])
            going.Removed(i);
    return going.Result();
}

// Members of the same name have the same object, so leaving out by name takes no member that
// should stay.
std::unordered_set<std::string> MemberNames(const ChatExport& contents, const MediaGoing& going) {
    std::unordered_set<std::string> names;
    for (const size_t k : going.members)
        names.insert(contents.media.members[k].name);
    return names;
}

// The ranges are read from before, where the removed messages must not be marked gone yet;
// otherwise nothing would be subtracted.
void MediaAfter(const ChatExport& before, const std::vector<bool>& removed, const MediaGoing& going,
                ExportMedia& media) {
    for (size_t i = 0; i < removed.size() && i < before.messages.size(); ++i)
        if (removed[i])
            for (const qint32* object = ObjectsBegin(before, i); object != ObjectsEnd(before, i); ++object)
                --media.shownBy[size_t(*object)];
    std::vector<ExportMediaMember> kept;
    kept.reserve(media.members.size() - going.members.size());
    size_t next = 0;
    for (size_t k = 0; k < media.members.size(); ++k) {
        // One cursor is enough because going.members is ascending: with 1 and 3 going out of five,
        // members 0, 2 and 4 are kept.
        if (next < going.members.size() && going.members[next] == k) {
            ++next;
            continue;
        }
        kept.push_back(std::move(media.members[k]));
    }
    media.members = std::move(kept);
}

QString FilesText(qint64 files, qint64 bytes) {
    const QLocale locale = QLocale::system();
    // Sizes are divided by 1024, not 1000, so 46080 bytes show as 45 kilobytes.
    const QString size = locale.formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
    if (files == 1)
        return QStringLiteral("1 file (%1)").arg(size);
    return QStringLiteral("%1 files (%2)").arg(locale.toString(files), size);
}
