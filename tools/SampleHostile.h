#pragma once

#include "tools/ClientSchema.h"

#include <string>
#include <vector>

// Names and values that catch careless SQL, parsing, matching and display code.
namespace sample {

struct HostilePerson {
    std::string skypename;
    SqlText displayname;
};

// Contacts with quotes, LIKE wildcards, separators, SQL words, a case variant of the owner, john/johnny...
std::vector<HostilePerson> HostilePeople(const std::string& owner);

// Odd rows of a chat between the owner and partner: NULL, negative and out-of-range times, NULL and empty
// authors, a 20000-character body, bodies with quotes, commas and CR LF, malformed chat names.
std::vector<MessageRow> HostileRows(const std::string& owner, const std::string& partner, const std::string& chatname,
                                    int64_t convoId, int64_t time);

// A row whose id does not fit in 32 bits; written last so that the ids before it stay dense.
MessageRow HostileWideIdRow(const std::string& owner, const std::string& partner, const std::string& chatname,
                            int64_t convoId, int64_t time);

} // namespace sample
