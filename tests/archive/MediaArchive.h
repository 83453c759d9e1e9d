#pragma once

#include "tools/SampleTar.h"

#include <QByteArray>
#include <QString>
#include <vector>

// A small chat export with media: Bob's conversation holds a photo, a video with its thumbnail, a file, a forward
// that Carol's conversation shows too (there only through a link's ?file=), a picture named only in its markup and a
// text; Carol's holds the forward, her own photo and a text. Beside them a member of an object no message names, one
// whose name only starts like the photo's id, and a member that is no media at all. Every member's bytes and every
// message's text are unique, so they can be looked for anywhere.
namespace media_archive {

// The messages in file order: Bob's conversation is 0 to 5, Carol's 6 to 8.
inline const QByteArray kJson = R"({"userId": "8:alice", "conversations": [
 {"id": "8:bob", "displayName": "Bob B", "MessageList": [
  {"id": "1", "originalarrivaltime": "2020-07-06T17:00:06Z", "messagetype": "RichText/UriObject", "from": "8:bob",
   "content": "<URIObject type=\"Picture.1\" uri=\"https://api.example/v1/objects/0-d1-photo\" url_thumbnail=\"https://api.example/v1/objects/0-d1-photo/views/imgt1\" doc_id=\"0-d1-photo\">text-of-bob-photo <a href=\"https://login.example/sso?go=xmmfallback?pic=0-d1-photo\">link</a></URIObject>",
   "amsreferences": ["0-d1-photo"]},
  {"id": "2", "originalarrivaltime": "2020-07-06T17:00:05Z", "messagetype": "RichText/Media_Video", "from": "8:alice",
   "content": "<URIObject type=\"Video.1/Message.1\" uri=\"https://api.example/v1/objects/0-d2-video\" url_thumbnail=\"https://api.example/v1/objects/0-d2-video/views/thumbnail\">text-of-alice-video</URIObject>",
   "amsreferences": ["0-d2-video"]},
  {"id": "3", "originalarrivaltime": "2020-07-06T17:00:04Z", "messagetype": "RichText/Media_GenericFile", "from": "8:bob",
   "content": "<URIObject type=\"File.1\" uri=\"https://api.example/v1/objects/0-d3-file\">text-of-bob-file <a href=\"https://login.example/sso?go=webclient.xmm&amp;docid=0-d3-file\">x.pdf</a></URIObject>",
   "amsreferences": ["0-d3-file"]},
  {"id": "4", "originalarrivaltime": "2020-07-06T17:00:03Z", "messagetype": "RichText/UriObject", "from": "8:alice",
   "content": "<URIObject type=\"Picture.1\" uri=\"https://api.example/v1/objects/0-d4-forward\">text-of-alice-forward</URIObject>",
   "amsreferences": ["0-d4-forward", "0-d4-forward"]},
  {"id": "5", "originalarrivaltime": "2020-07-06T17:00:02Z", "messagetype": "RichText/UriObject", "from": "8:bob",
   "content": "<URIObject type=\"Picture.1\" uri=\"https://api.example/v1/objects/0-d5-markup/views/imgo\">text-of-bob-markup</URIObject>",
   "amsreferences": null},
  {"id": "6", "originalarrivaltime": "2020-07-06T17:00:01Z", "messagetype": "RichText", "from": "8:bob",
   "content": "text-of-bob-words", "amsreferences": []}]},
 {"id": "8:carol", "displayName": "Carol C", "MessageList": [
  {"id": "7", "originalarrivaltime": "2020-07-06T18:00:03Z", "messagetype": "RichText/Media_GenericFile", "from": "8:alice",
   "content": "<URIObject type=\"File.1\">text-of-carol-forward <a href=\"https://login.example/sso?file=0-d4-forward\">w</a></URIObject>"},
  {"id": "8", "originalarrivaltime": "2020-07-06T18:00:02Z", "messagetype": "RichText/UriObject", "from": "8:carol",
   "content": "text-of-carol-photo<URIObject type=\"Picture.1\" uri=\"https://api.example/v1/objects/0-d6-carol\"/>",
   "amsreferences": ["0-d6-carol"]},
  {"id": "9", "originalarrivaltime": "2020-07-06T18:00:01Z", "messagetype": "RichText", "from": "8:carol",
   "content": "text-of-carol-words"}]}]})";

// Unique bytes of a member: its name, over and over.
inline QByteArray Bytes(const QString& name, int size) {
    const QByteArray mark = "<<" + name.toUtf8() + ">>";
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += mark;
    return bytes.left(size);
}

inline std::vector<TarMember> Members() {
    std::vector<TarMember> members;
    const auto add = [&members](const char* name, int size) {
        const QString text = QString::fromLatin1(name);
        members.push_back({text, Bytes(text, size)});
    };
    add("media/0-d1-photo.json", 300);
    add("media/0-d1-photo.1.jpg", 9000);
    members.push_back({"messages.json", kJson});
    add("media/0-d2-video.json", 310);
    add("media/0-d2-video.1.mp4", 30000);
    add("media/0-d2-video.2.jpg", 5000);
    add("media/0-d3-file.json", 320);
    add("media/0-d3-file.1.pdf", 12000);
    add("media/0-d4-forward.json", 330);
    add("media/0-d4-forward.1.jpg", 7000);
    add("media/0-d5-markup.json", 340);
    add("media/0-d5-markup.1.png", 6000);
    add("media/0-d6-carol.json", 350);
    add("media/0-d6-carol.1.jpg", 8000);
    add("media/0-d7-nobody.json", 360);
    add("media/0-d7-nobody.1.jpg", 4000);
    add("media/0-d1-photox.1.jpg", 3000);
    add("notes.txt", 200);
    return members;
}

} // namespace media_archive
