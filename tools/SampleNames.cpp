/*
 * Makes up people with an account name, a full name in their own script, and a country and city.
 * Each first name drawn from a table brings its language, which steers the surname, the order of
 * the two names and the place. A pool keeps one generator and one set of account names for owner
 * and contacts alike, so it gives no name out twice, and the order of calls decides who comes out.
 * DisplayName then varies how a finished person is shown.
 */
#include "tools/SampleNames.h"

namespace sample {

namespace {

struct FirstName {
    const char* ascii;
    const char* native;
    Language language;
    int gender;
};
struct LastName {
    const char* ascii;
    const char* native;
    Language language;
};
struct Place {
    const char* country;
    const char* city;
};

// The number of rows sets how common a language is: 12 of these 36 are English, so about a third
// of the draws. ascii must not be empty, as Make takes its first letter.
const FirstName kFirst[] = {
    {"anna", "Anna", Language::English, 2},      {"john", "John", Language::English, 1},
    {"emily", "Emily", Language::English, 2},    {"michael", "Michael", Language::English, 1},
    {"sarah", "Sarah", Language::English, 2},    {"david", "David", Language::English, 1},
    {"kate", "Kate", Language::English, 2},      {"tom", "Tom", Language::English, 1},
    {"zoe", "Zoë", Language::English, 2},        {"chris", "Chris", Language::English, 1},
    {"laura", "Laura", Language::English, 2},    {"peter", "Peter", Language::English, 1},
    {"juergen", "Jürgen", Language::German, 1},  {"moritz", "Moritz", Language::German, 1},
    {"jorg", "Jörg", Language::German, 1},       {"anke", "Anke", Language::German, 2},
    {"baerbel", "Bärbel", Language::German, 2},  {"lena", "Lena", Language::German, 2},
    {"kostas", "Κώστας", Language::Greek, 1},    {"eleni", "Ελένη", Language::Greek, 2},
    {"giorgos", "Γιώργος", Language::Greek, 1},  {"maria", "Μαρία", Language::Greek, 2},
    {"ivan", "Иван", Language::Russian, 1},      {"olga", "Ольга", Language::Russian, 2},
    {"dmitry", "Дмитрий", Language::Russian, 1}, {"natasha", "Наташа", Language::Russian, 2},
    {"isil", "Işıl", Language::Turkish, 2},      {"ilker", "İlker", Language::Turkish, 1},
    {"cagri", "Çağrı", Language::Turkish, 1},    {"ozge", "Özge", Language::Turkish, 2},
    {"taro", "太郎", Language::Japanese, 1},     {"yuki", "由紀", Language::Japanese, 2},
    {"haruto", "陽翔", Language::Japanese, 1},   {"wei", "伟", Language::Chinese, 1},
    {"fang", "芳", Language::Chinese, 2},        {"jun", "军", Language::Chinese, 1},
};

// Each language used in kFirst needs a row here, or PickLast could never match it.
const LastName kLast[] = {
    {"smith", "Smith", Language::English},
    {"miller", "Miller", Language::English},
    {"brown", "Brown", Language::English},
    {"obrien", "O'Brien", Language::English},
    {"taylor", "Taylor", Language::English},
    {"nguyen", "Nguyen", Language::English},
    {"mueller", "Müller", Language::German},
    {"schroeder", "Schröder", Language::German},
    {"weiss", "Weiß", Language::German},
    {"becker", "Becker", Language::German},
    {"papadopoulos", "Παπαδόπουλος", Language::Greek},
    {"nikolaou", "Νικολάου", Language::Greek},
    {"petrov", "Петров", Language::Russian},
    {"smirnova", "Смирнова", Language::Russian},
    {"yildiz", "Yıldız", Language::Turkish},
    {"ozturk", "Öztürk", Language::Turkish},
    {"sahin", "Şahin", Language::Turkish},
    {"tanaka", "田中", Language::Japanese},
    {"suzuki", "鈴木", Language::Japanese},
    {"wang", "王", Language::Chinese},
    {"li", "李", Language::Chinese},
    {"zhang", "张", Language::Chinese},
};

// PlaceOf addresses these by position, so reordering them moves people to another country.
const Place kPlaces[] = {{"us", "Boston"}, {"gb", "London"}, {"de", "München"}, {"gr", "Αθήνα"},
                         {"ru", "Москва"}, {"tr", "İzmir"},  {"jp", "東京"},    {"cn", "北京"}};

const Place& PlaceOf(Language language) {
    switch (language) {
    case Language::German:
        return kPlaces[2];
    case Language::Greek:
        return kPlaces[3];
    case Language::Russian:
        return kPlaces[4];
    case Language::Turkish:
        return kPlaces[5];
    case Language::Japanese:
        return kPlaces[6];
    case Language::Chinese:
        return kPlaces[7];
    default:
        return kPlaces[0];
    }
}

bool Eastern(Language language) {
    return language == Language::Japanese || language == Language::Chinese;
}

// Most people keep their surname in the script of their first name.
const LastName& PickLast(SampleRandom& rng, Language language) {
    // A surname of another language passes 1 time in 10. For a Chinese first name 3 of 22 rows
    // match, so a try succeeds about 22 times in 100; after eight failures, about 13 in 100 cases,
    // the pick below takes whatever comes, which bounds the search.
    for (int tries = 0; tries < 8; ++tries) {
        const LastName& last = rng.Pick(kLast);
        if (last.language == language || rng.PerMille(100))
            return last;
    }
    return rng.Pick(kLast);
}

} // namespace

std::string DisplayName(const Person& person, int variant) {
    // Any variant is accepted: 6 gives the (work) form, and -1 falls to the default, as -1 % 4 is
    // -1.
    switch (variant % 4) {
    case 0:
        return person.fullname;
    case 1:
        return person.firstName;
    case 2:
        return person.firstName + " (work)";
    default:
        return person.fullname + " 🙂";
    }
}

NamePool::NamePool(uint64_t seed) : rng(SampleRandom::Derive(seed, 0x4e414d45)) {}

Person NamePool::MakeOwner() {
    return Make(true);
}

Person NamePool::MakeContact() {
    return Make(false);
}

Person NamePool::Make(bool owner) {
    for (;;) {
        const FirstName& first = rng.Pick(kFirst);
        const LastName& last = PickLast(rng, first.language);
        std::string name;
        // An owner gets one of the first four forms, so never a name starting with live:.
        const int form = static_cast<int>(rng.Below(owner ? 4 : 7));
        switch (form) {
        case 0:
            name = std::string(first.ascii) + "." + last.ascii;
            break;
        case 1:
            name = std::string(first.ascii) + "_" + last.ascii;
            break;
        case 2:
            name = std::string(first.ascii) + last.ascii + std::to_string(rng.Between(1, 1999));
            break;
        case 3:
            name = std::string(1, first.ascii[0]) + "." + last.ascii + std::to_string(rng.Between(1, 99));
            break;
        case 4:
            name = std::string("live:") + first.ascii + "." + last.ascii + std::to_string(rng.Between(1, 999));
            break;
        case 5:
            // Keeps 48 bits, so the decimal number is at most 281474976710655; nothing of the
            // drawn first and last name shows in it.
            name = std::string("live:.cid.") + std::to_string(rng.Next() & 0xffffffffffffULL);
            break;
        default:
            name = std::string(first.ascii) + "." + last.ascii + "." + std::to_string(rng.Between(70, 99));
        }
        // A taken name starts the loop over with fresh draws for everything, so it ends only when
        // an unused name comes up.
        if (!used.insert(name).second)
            continue;
        Person person;
        person.skypename = name;
        person.firstName = first.native;
        // Gives 田中太郎 but Anna Smith. The first name alone decides, so a Western surname is also
        // joined in front without a space, as in Smith太郎.
        person.fullname = Eastern(first.language) ? std::string(last.native) + first.native
                                                  : std::string(first.native) + " " + last.native;
        person.language = first.language;
        person.gender = first.gender;
        person.country = PlaceOf(first.language).country;
        person.city = PlaceOf(first.language).city;
        return person;
    }
}

} // namespace sample
