#pragma once

#include "archive/JsonFingerprint.h"

#include <QString>
#include <string>
#include <vector>

// What a chat export's messages.json holds, as Talvoro needs it: the owner, the conversations, every message with
// where its JSON value lies in the file (a later rewrite leaves out exactly those bytes), and the people named.
struct ExportContact {
    QString name;        // the account name, without the "8:" of a person's id
    QString displayName; // a one-to-one conversation's name, else the first a message gives; empty when none
};

struct ExportConversation {
    QString id;                // "8:bob", "19:…@thread.skype", "28:bot", "48:calllogs"
    QString displayName;       // empty when null
    int partner = -1;          // a one-to-one conversation's other person (a contact), -1 for any other
    qint64 begin = 0, end = 0; // its JSON object's bytes in the file: [begin, end)
};

struct ExportMessage {
    qint64 begin = 0, end = 0; // its JSON object's bytes in the file: [begin, end)
    QString content;           // the stored markup, as in a database's body_xml
    QString type;              // "RichText", "Event/Call", …: shared among messages of one type
    qint64 time = 0;           // seconds since 1970 (UTC) from originalarrivaltime
    int conversation = -1;
    int author = -1; // a contact, -1 when the message names none
    // Its objects (pictures, videos, files) are media.named[the previous message's objectsEnd, objectsEnd).
    quint32 objectsEnd = 0;
    bool hasTime = false; // false when originalarrivaltime is missing or unreadable
    bool gone = false;    // removed from the file since it was read: no longer in it, kept so indices stay
};

// A media member of the tar: media/<object id> followed by a dot (media/<id>.json, media/<id>.1.jpg, …).
struct ExportMediaMember {
    std::string name; // as the tar names it
    qint64 size = 0;
    int object = -1; // the object (ExportMedia::objects) it belongs to, -1 when no message names it
};

// The objects messages show and the tar's members that hold them.
struct ExportMedia {
    std::vector<std::string> objects;       // each id once
    std::vector<qint32> named;              // per message a run of objects it shows (ExportMessage::objectsEnd)
    std::vector<qint32> shownBy;            // per object: how many messages still in the file show it
    std::vector<ExportMediaMember> members; // in the tar's order
};

struct ChatExport {
    QString owner; // userId without its "8:"
    std::vector<ExportContact> contacts;
    std::vector<ExportConversation> conversations;
    std::vector<ExportMessage> messages; // in the file's order: each conversation's newest first
    ExportMedia media;
    // The messages.json this was read from: a rewrite starts only from the very same text.
    quint64 jsonFingerprint = 0;
    qint64 jsonSize = 0;
};
