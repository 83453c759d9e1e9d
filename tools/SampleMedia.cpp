/*
 * Decides which messages of a sample export show a picture, video or file, and makes the tar
 * members behind them. Pick writes a message's markup, type and references and records each new
 * object in a list that later picks may repeat. MediaMembers turns that list into JSON
 * descriptions and generated contents, so it has to see the list after the last Pick, or messages
 * could name objects the tar does not hold. The contents are computed piece by piece from a seed
 * instead of being stored.
 */
#include "tools/SampleMedia.h"

#include <cstdio>

namespace {

const char* const kUrl = "https://api.media.example.net/v1/objects/";
const char* const kLogin = "https://login.example.net/login/sso?go=";

std::string Markup(const SampleObject& object) {
    const std::string uri = std::string(kUrl) + object.id;
    const std::string size = std::to_string(object.size);
    switch (object.kind) {
    case SampleObject::Kind::Picture: {
        const std::string link = std::string(kLogin) + "xmmfallback?pic=" + object.id;
        // The made-up file name ends in the last 4 characters of the id, so an id must have at
        // least 4; a shorter one makes substr throw.
        return "<URIObject type=\"Picture.1\" uri=\"" + uri + "\" url_thumbnail=\"" + uri +
               "/views/imgt1_anim\" doc_id=\"" + object.id + "\" width=\"1024\" height=\"768\">To view this shared " +
               "photo, go to: <a href=\"" + link + "\">" + link + "</a><OriginalName v=\"IMG_" +
               object.id.substr(object.id.size() - 4) + ".jpg\"></OriginalName><FileSize v=\"" + size +
               "\"></FileSize><meta type=\"photo\" originalName=\"photo.jpg\"></meta></URIObject>";
    }
    case SampleObject::Kind::Video:
        return "<URIObject type=\"Video.1/Message.1\" uri=\"" + uri + "\" url_thumbnail=\"" + uri +
               "/views/thumbnail\">To view this video message, go to: <a href=\"" + std::string(kLogin) +
               "xmmfallback?vim=" + object.id + "\">video</a><OriginalName v=\"clip.mp4\"></OriginalName>" +
               "<FileSize v=\"" + size + "\"></FileSize></URIObject>";
    case SampleObject::Kind::File: {
        // The ampersand is written as an entity because link goes into markup, both as attribute
        // and as text.
        const std::string link = std::string(kLogin) + "webclient.xmm&amp;docid=" + object.id;
        return "<URIObject type=\"File.1\" uri=\"" + uri + "\" url_thumbnail=\"" + uri +
               "/views/original\"><Title>Title: report.pdf</Title><Description> Description: report.pdf" +
               "</Description><a href=\"" + link + "\">" + link + "</a><OriginalName v=\"report.pdf\">" +
               "</OriginalName><FileSize v=\"" + size + "\"></FileSize></URIObject>";
    }
    }
    return std::string();
}

const char* TypeOf(SampleObject::Kind kind) {
    switch (kind) {
    case SampleObject::Kind::Picture:
        return "RichText/UriObject";
    case SampleObject::Kind::Video:
        return "RichText/Media_Video";
    case SampleObject::Kind::File:
        return "RichText/Media_GenericFile";
    }
    return "RichText";
}

// Bytes no other member holds: words from a generator of the member's own.
TarMember Filled(const QString& name, qint64 size, quint64 seed) {
    TarMember member(name);
    member.size = size;
    // Captures seed by value, since the function outlives this call.
    member.fill = [seed](char* data, qint64 offset, qint64 length) {
        // Each 8-byte word from its place alone, so any piece can be written on its own.
        for (qint64 at = 0; at < length;) {
            // With offset 13 and length 6, word 1 gives its bytes 5 to 7 to data[0..2], then word
            // 2 gives its bytes 0 to 2 to data[3..5].
            const qint64 byte = offset + at;
            quint64 word = seed ^ (quint64(byte / 8) * 0x9e3779b97f4a7c15ULL);
            word = (word ^ (word >> 31)) * 0xbf58476d1ce4e5b9ULL;
            word ^= word >> 29;
            for (qint64 k = byte % 8; k < 8 && at < length; ++k, ++at)
                data[at] = char(word >> (8 * k));
        }
    };
    return member;
}

} // namespace

SampleMedia::SampleMedia(quint64 seed) : rng(SampleRandom::Derive(seed, 91)) {}

// Leaves all three strings untouched when it returns false.
bool SampleMedia::Pick(std::string& content, std::string& type, std::string& references) {
    const SampleObject* shown = nullptr;
    if (rng.PerMille(5)) {
        // Added before the size test below, so the third object made is the one marked missing; an
        // export with fewer has none. The reference holds only until the list grows again, which
        // no later step of this call does.
        SampleObject& object = objects.emplace_back();
        // Two 64-bit numbers at 16 digits each and the closing zero need 33 characters.
        char hex[40];
        std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(rng.Next()),
                      static_cast<unsigned long long>(rng.Next()));
        object.id = "0-weu-d" + std::to_string(rng.Between(1, 9)) + "-" + hex;
        const int kind = rng.Between(0, 99);
        if (kind < 60) {
            object.kind = SampleObject::Kind::Picture;
            object.size = rng.Between(30, 300) * 1024;
        } else if (kind < 75) {
            object.kind = SampleObject::Kind::Video;
            object.size = rng.Between(300, 1500) * 1024;
        } else {
            object.kind = SampleObject::Kind::File;
            object.size = rng.Between(10, 600) * 1024;
        }
        // One object the download left out.
        object.missing = objects.size() == 3;
        shown = &object;
    } else if (!objects.empty() && rng.PerMille(1)) {
        // May pick the missing object too, so more than one message can name it. The list is
        // tested for being empty first, as there would be nothing to index.
        shown = &objects[rng.Below(uint32_t(objects.size()))];
    } else {
        return false;
    }
    content = Markup(*shown);
    type = TypeOf(shown->kind);
    // Older messages name their objects only in the markup.
    references = rng.PerMille(200) ? "null" : "[\"" + shown->id + "\"]";
    return true;
}

std::vector<TarMember> MediaMembers(const std::vector<SampleObject>& objects) {
    std::vector<TarMember> members;
    // Raised before each use, so no two filled members share a seed; a video takes two, one for
    // the clip and one for its thumbnail. It does not depend on the export's seed.
    quint64 seed = 0x5eed;
    for (const SampleObject& object : objects) {
        if (object.missing)
            continue;
        const QString name = QStringLiteral("media/") + QString::fromStdString(object.id);
        const char* ext = object.kind == SampleObject::Kind::Picture ? ".1.jpg"
                          : object.kind == SampleObject::Kind::Video ? ".1.mp4"
                                                                     : ".1.pdf";
        const QByteArray meta = QByteArray("{\"id\": \"") + object.id.c_str() +
                                "\", \"size\": " + QByteArray::number(object.size) + ", \"contents\": \"" + ext + "\"}";
        members.emplace_back(name + QStringLiteral(".json"), meta);
        members.push_back(Filled(name + QLatin1String(ext), object.size, ++seed));
        if (object.kind == SampleObject::Kind::Video)
            members.push_back(Filled(name + QStringLiteral(".2.jpg"), 20 * 1024, ++seed));
    }
    return members;
}
