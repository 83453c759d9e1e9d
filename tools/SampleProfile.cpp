/*
 * Turns one set of options into a folder with its own main.db for each account.
 * WriteSampleProfiles checks the options, draws all owners and then the shared contacts, and only
 * after that plans and writes the accounts one by one. The name pool and the random stream run on
 * from account to account, so a later account depends on the draws made for earlier ones, and
 * reordering the draws changes what a seed gives.
 */
#include "tools/SampleProfile.h"

#include "tools/SampleAccount.h"
#include "tools/SampleHostile.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

using namespace sample;

namespace {

AccountPlan PlanAccount(const SampleOptions& options, int index, const Person& owner, const std::vector<Person>& shared,
                        NamePool& pool, SampleRandom& rng) {
    AccountPlan plan;
    plan.seed = options.seed;
    plan.accountIndex = index;
    plan.messages = options.messages;
    plan.hostile = options.hostile;
    plan.owner = owner;
    // Shared contacts carry a different display name in each account.
    for (const Person& p : shared) {
        plan.contacts.push_back(p);
        plan.displayVariants.push_back(index);
    }
    // The shared contacts count towards the total: with 50 contacts, 4 of them shared, 46 are
    // drawn here.
    while (static_cast<int>(plan.contacts.size()) < options.contacts) {
        plan.contacts.push_back(pool.MakeContact());
        plan.displayVariants.push_back(rng.PerMille(850) ? 0 : rng.Between(1, 3));
    }
    // These come on top of the contacts, one for every full ten: 50 give 5, 9 give none.
    for (int i = 0; i < options.contacts / 10; ++i)
        plan.silent.push_back(pool.MakeContact());
    return plan;
}

void WriteOne(const QString& folder, const AccountPlan& plan) {
    // Written under another name first, so that an interrupted run never leaves a half-written main.db.
    const QString finalPath = folder + "/main.db";
    const QString partPath = folder + "/main.db.part";
    QFile::remove(partPath);
    WriteAccountDb(partPath.toUtf8().toStdString(), plan);
    // QFile::rename does not replace an existing file, so the old database has to go first.
    QFile::remove(finalPath);
    // SQLite finds a rollback journal by this name and could apply one left by the old database to
    // the new file.
    QFile::remove(finalPath + "-journal");
    if (!QFile::rename(partPath, finalPath))
        throw std::runtime_error("cannot rename " + partPath.toStdString());
}

} // namespace

QStringList WriteSampleProfiles(const SampleOptions& options) {
    if (options.outDir.isEmpty() || options.accounts < 1 || options.messages < 0 || options.contacts < 1)
        throw std::invalid_argument("sample profile: need an output folder, accounts >= 1, messages >= 0, "
                                    "contacts >= 1");
    NamePool pool(options.seed);
    SampleRandom rng(SampleRandom::Derive(options.seed, 7));
    std::vector<Person> owners;
    for (int a = 0; a < options.accounts; ++a)
        owners.push_back(pool.MakeOwner());
    std::vector<Person> shared;
    // At most half the contacts are shared: 50 give 4, 5 give 2 and 1 gives none.
    const int sharedCount = options.accounts > 1 ? std::min(4, options.contacts / 2) : 0;
    for (int i = 0; i < sharedCount; ++i)
        shared.push_back(pool.MakeContact());

    QStringList written;
    for (int a = 0; a < options.accounts; ++a) {
        const QString account = QString::fromStdString(owners[a].skypename);
        const QString folder = QDir(options.outDir).filePath("Skype/" + account);
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
        WriteOne(folder, PlanAccount(options, a, owners[a], shared, pool, rng));
        written << account;
    }
    return written;
}

QStringList SampleHostileNames() {
    QStringList names;
    for (const HostilePerson& h : HostilePeople(std::string()))
        if (!h.skypename.empty())
            names << QString::fromStdString(h.skypename);
    return names;
}
