#pragma once

#include "tools/SampleRandom.h"
#include "tools/SampleTar.h"

#include <string>
#include <vector>

// The pictures, videos and files of a sample chat export: what a message's markup and amsreferences name, and the
// tar members that hold them (media/<id>.json, media/<id>.1.<ext>, a video's thumbnail media/<id>.2.jpg).
struct SampleObject {
    enum class Kind { Picture, Video, File };
    std::string id;
    Kind kind = Kind::Picture;
    qint64 size = 0;      // of the .1 member
    bool missing = false; // named by a message, but the download left it out
};

class SampleMedia {
public:
    explicit SampleMedia(quint64 seed);
    // For one message: now and then a new object (1 in 200) or, rarely, one sent before again (a forward); its markup
    // goes into content and its type and amsreferences (a JSON value) are set. False: the message shows none.
    bool Pick(std::string& content, std::string& type, std::string& references);
    const std::vector<SampleObject>& Objects() const { return objects; }

private:
    SampleRandom rng;
    std::vector<SampleObject> objects;
};

// The members of objects, each one's bytes unique to it.
std::vector<TarMember> MediaMembers(const std::vector<SampleObject>& objects);
