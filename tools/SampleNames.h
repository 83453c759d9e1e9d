#pragma once

#include "tools/SampleRandom.h"
#include "tools/SampleText.h"

#include <set>
#include <string>
#include <vector>

// People of the sample profiles: account names, full names in their own scripts, languages.
namespace sample {

struct Person {
    std::string skypename;
    std::string fullname;
    std::string firstName;
    Language language = Language::English;
    int gender = 0; // 1 male, 2 female, as the client stores it
    const char* country = "us";
    const char* city = "";
};

// Display name of a person as one account knows it: variant 0 is the full name, others are the short forms
// and nicknames another account may have given the same person.
std::string DisplayName(const Person& person, int variant);

// Unique people drawn from one seed. Owners use plain account names; contacts sometimes the newer
// "live:" form.
class NamePool {
public:
    explicit NamePool(uint64_t seed);
    Person MakeOwner();
    Person MakeContact();
    // Takes a name out of the pool so that no generated person gets it.
    void Reserve(const std::string& skypename) { used.insert(skypename); }

private:
    Person Make(bool owner);

    SampleRandom rng;
    std::set<std::string> used;
};

} // namespace sample
