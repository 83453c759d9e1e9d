#pragma once

#include "tools/SampleNames.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes one account's main.db: Accounts, Contacts, Conversations, Participants and a message history.
namespace sample {

struct AccountPlan {
    uint64_t seed = 1;
    int accountIndex = 0;
    int messages = 1000;
    bool hostile = false;
    Person owner;
    std::vector<Person> contacts;     // the people who chat with the owner
    std::vector<int> displayVariants; // per contact: how this account names them (see DisplayName)
    std::vector<Person> silent;       // in the contact list, but never wrote
};

// Writes the database at path (which must not exist yet).
void WriteAccountDb(const std::string& path, const AccountPlan& plan);

} // namespace sample
