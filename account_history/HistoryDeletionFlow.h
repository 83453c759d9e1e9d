#pragma once

#include "store/Database.h"
#include "store/Dates.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

struct ChatExport;
class PageWork;
class Prompts;
class QWidget;

// One contact's history the user chose to delete.
struct HistoryChoice {
    QString databasePath; // or the chat export's file
    // What the chat export holds, for a deletion from one: it is written anew without the history.
    std::shared_ptr<const ChatExport> chatExport;
    QString name;          // the contact
    int accountIndex = -1; // listIndex of the account the contact belongs to
    bool between = false;  // only the messages between two dates
    // For between: empty when a chosen date cannot be compared with the message times.
    std::optional<DateRange> bounds;
    QString what; // "with <contact>[ from <start> to <end>]", as the questions say it
    int busyTimeoutMs = Database::kDefaultBusyTimeoutMs;
};

// Deleting a chosen history as the user goes through it: the count, the question that says it, the deletion and
// what became of it. The count and the deletion run as the page's jobs.
class HistoryDeletionFlow : public QObject {
    Q_OBJECT
public:
    // page: the widget the questions belong to.
    HistoryDeletionFlow(Prompts& prompts, PageWork& jobs, QWidget* page);

    void Start(const HistoryChoice& choice);

signals:
    // The deletion was committed (a Cancel that came too late included). For a chat export, choice holds what it
    // holds now.
    void deleted(const HistoryChoice& choice);

private:
    void Delete(const HistoryChoice& choice, qint64 counted);

    Prompts& prompts;
    PageWork& jobs;
    QWidget* page;
};
