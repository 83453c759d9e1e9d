#include "account_history/AccountHistoryPage.h"

#include "account_history/ExportChoice.h"

#include "account_history/DatabaseChoice.h"
#include "account_history/Discovery.h"
#include "platform/AppData.h"
#include "platform/Homepage.h"
#include "platform/Prompts.h"
#include "ui_AccountHistoryPage.h"

#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>

namespace {

// The locale's short date, always with a four-digit year so that a typed year is never guessed into a century.
QString ShortDateFormat() {
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Fonts wider than the one the form was laid out for would clip a text; such a control grows away from its
// anchored side.
void FitText(QWidget* control, bool growLeft = false) {
    const int missing = control->sizeHint().width() - control->width();
    if (missing <= 0)
        return;
    QRect rect = control->geometry();
    if (growLeft)
        rect.setLeft(rect.left() - missing);
    else
        rect.setWidth(rect.width() + missing);
    control->setGeometry(rect);
}

} // namespace

AccountHistoryPage::AccountHistoryPage(Prompts& prompts, QWidget* parent)
    : QWidget(parent), prompts(prompts), ui(std::make_unique<Ui::AccountHistoryPage>()),
      homepageAddress(HomepageAddress()), createdAt(QDateTime::currentDateTime()),
      jobs(
          this,
          [this](const QString& text) {
              this->prompts.MessageBox(this, text, QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
          },
          [this](bool enable) { EnableControls(enable); }),
      deletion(prompts, jobs, this) {
    // The icons live in a static library; this keeps them linked in.
    Q_INIT_RESOURCE(talvoro);
    ui->setupUi(this);
    SetUpControls();
    ConnectControls();
}

AccountHistoryPage::~AccountHistoryPage() {
    // A job's end still updates the controls: it must come while they exist.
    StopWork();
}

void AccountHistoryPage::SetUpControls() {
    ui->browseIcon->setPixmap(QIcon(QStringLiteral(":/icons/157.svg")).pixmap(ui->browseIcon->size()));

    // Date fields show the short date only; the time of day they carry is the page's creation time.
    for (QDateTimeEdit* field : {ui->rangeStartEdit, ui->rangeEndEdit}) {
        field->setDisplayFormat(ShortDateFormat());
        field->setMinimumDate(QDate(1601, 1, 1));
        field->setMaximumDate(QDate(9999, 12, 31));
        field->setDateTime(createdAt);
    }

    FitText(ui->sourceCaption, true);
    for (QWidget* control : std::initializer_list<QWidget*>{ui->browseHint, ui->accountCaption, ui->allRecordsRadio,
                                                            ui->betweenRadio, ui->andLabel})
        FitText(control);

    // Screen readers and UI automation find each control by the words a user sees beside it. The source caption
    // and the folder label keep their texts as names, so the path is read; the form makes the caption its label.
    ui->sourceBox->setAccessibleName(ui->sourceBox->title());
    ui->browseButton->setAccessibleName(ui->browseButton->text());
    ui->browseIcon->setAccessibleName(QStringLiteral("Database file"));
    ui->browseHint->setAccessibleName(ui->browseHint->text());
    ui->accountBox->setAccessibleName(QStringLiteral("Account and contact"));
    ui->accountCaption->setAccessibleName(ui->accountCaption->text());
    ui->accountList->setAccessibleName(ui->accountCaption->text());
    ui->contactList->setAccessibleName(QStringLiteral("Contact"));
    ui->deleteHistoryButton->setAccessibleName(ui->deleteHistoryButton->text());
    ui->rangeBox->setAccessibleName(QStringLiteral("Records to delete"));
    ui->allRecordsRadio->setAccessibleName(ui->allRecordsRadio->text());
    ui->betweenRadio->setAccessibleName(ui->betweenRadio->text());
    ui->rangeStartEdit->setAccessibleName(QStringLiteral("Between start date"));
    ui->andLabel->setAccessibleName(ui->andLabel->text());
    ui->rangeEndEdit->setAccessibleName(QStringLiteral("Between end date"));
    ui->homepageBox->setAccessibleName(QStringLiteral("Homepage"));
    ui->homepageButton->setAccessibleName(ui->homepageButton->text());

    ui->allRecordsRadio->setChecked(true);
    ui->rangeStartEdit->setEnabled(false);
    ui->rangeEndEdit->setEnabled(false);

    // Moves over the page itself (not its controls) count as the first mouse movement.
    setMouseTracking(true);
}

void AccountHistoryPage::ConnectControls() {
    connect(ui->accountList, qOverload<int>(&QComboBox::activated), this, &AccountHistoryPage::ListContacts);
    connect(ui->deleteHistoryButton, &QPushButton::clicked, this, &AccountHistoryPage::DeleteChosenHistory);
    connect(ui->browseButton, &QPushButton::clicked, this, &AccountHistoryPage::ChooseDatabaseFile);
    // The date fields are usable while "Between" is chosen.
    connect(ui->allRecordsRadio, &QRadioButton::clicked, this, [this] {
        ui->rangeStartEdit->setEnabled(false);
        ui->rangeEndEdit->setEnabled(false);
    });
    connect(ui->betweenRadio, &QRadioButton::clicked, this, [this] {
        ui->rangeStartEdit->setEnabled(true);
        ui->rangeEndEdit->setEnabled(true);
    });
    connect(ui->homepageButton, &QPushButton::clicked, this, [this] { OpenHomepage(homepageAddress); });
    connect(&deletion, &HistoryDeletionFlow::deleted, this, &AccountHistoryPage::ForgetDeletedHistory);
}

void AccountHistoryPage::DiscoverAccounts() {
    DiscoveredAccounts found = FindAccounts(ChatClientDataFolder());
    if (!found.dataFolder.isEmpty())
        ui->dataFolderLabel->setText(found.dataFolder);
    for (const AccountRecord& account : found.accounts)
        ui->accountList->addItem(account.accountName);
    accounts = std::move(found.accounts);
    contacts = std::move(found.contacts);
    if (ui->accountList->count() > 0) {
        ui->accountList->setCurrentIndex(0);
        ListContacts();
    }
}

void AccountHistoryPage::ListContacts() {
    const int selected = SelectedAccount();
    if (selected < 0 || selected >= static_cast<int>(accounts.size()))
        return;
    const AccountRecord& account = accounts[size_t(selected)];

    QComboBox* list = ui->contactList;
    list->clear();
    for (ContactRecord& record : contacts) {
        if (record.accountIndex != selected || record.name == account.accountName)
            continue;
        list->addItem(record.name + QStringLiteral(" (") + record.displayName + QLatin1Char(')'));
        record.listIndex = list->count() - 1;
    }
    list->setCurrentIndex(-1);
}

void AccountHistoryPage::DeleteChosenHistory() {
    if (IsBusy())
        return;
    const int selectedAccount = SelectedAccount();
    if (selectedAccount < 0 || selectedAccount >= static_cast<int>(accounts.size()))
        return;
    const AccountRecord& account = accounts[size_t(selectedAccount)];
    const int selectedContact = SelectedContact();
    if (selectedContact < 0)
        return;
    const auto contact = std::find_if(contacts.begin(), contacts.end(), [&](const ContactRecord& record) {
        return record.listIndex == selectedContact && record.accountIndex == account.listIndex;
    });
    if (contact == contacts.end())
        return;

    HistoryChoice choice;
    choice.databasePath = account.databasePath;
    choice.chatExport = account.chatExport;
    choice.name = contact->name;
    choice.accountIndex = account.listIndex;
    choice.between = IsBetweenChecked();
    if (choice.between)
        choice.bounds = RangeBounds(RangeStart(), RangeEnd());
    QString shown = ui->contactList->currentText();
    if (shown.isEmpty())
        shown = choice.name;
    choice.what = QStringLiteral("with %1").arg(shown);
    if (choice.between)
        choice.what += QStringLiteral(" from %1 to %2").arg(ui->rangeStartEdit->text(), ui->rangeEndEdit->text());
    choice.busyTimeoutMs = busyTimeoutMs;
    deletion.Start(choice);
}

void AccountHistoryPage::ForgetDeletedHistory(const HistoryChoice& choice) {
    ++historyGeneration;
    // The chat export now holds less: what it holds is what later loads and deletions start from.
    if (choice.chatExport && choice.accountIndex >= 0 && choice.accountIndex < int(accounts.size()))
        accounts[size_t(choice.accountIndex)].chatExport = choice.chatExport;
    // The whole history is gone: the contact leaves the list.
    if (choice.between)
        return;
    const auto contact = std::find_if(contacts.begin(), contacts.end(), [&](const ContactRecord& c) {
        return c.name == choice.name && c.accountIndex == choice.accountIndex;
    });
    if (contact != contacts.end()) {
        contacts.erase(contact);
        ListContacts();
    }
}

void AccountHistoryPage::ReplaceChatExport(const std::shared_ptr<const ChatExport>& before,
                                           std::shared_ptr<const ChatExport> after) {
    for (AccountRecord& account : accounts)
        if (before && account.chatExport == before)
            account.chatExport = after;
}

void AccountHistoryPage::ChooseDatabaseFile() {
    // Most people now hold an export rather than a database: the first choice shows both.
    const QString filter = QStringLiteral("Database or Chat Export (*.db;*.tar;*.tar.gz;*.tgz;*.json)|"
                                          "*.db;*.tar;*.tar.gz;*.tgz;*.json|Database File (*.db)|*.db|"
                                          "Chat Export (*.tar;*.tar.gz;*.tgz;*.json)|*.tar;*.tar.gz;*.tgz;*.json|"
                                          "All Files (*.*)|%1||")
                               .arg(AllFilesPattern());
    const QString chosen = prompts.OpenFileName(this, filter, QStringLiteral(".db"));
    if (chosen.isEmpty())
        return;

    // Everything is read, off the interface thread, before the page changes: a file that cannot be read (or a
    // cancelled reading) leaves the page as it was.
    const bool chatExport = IsChatExportFile(chosen);
    const QString what = chatExport ? QStringLiteral("chat export") : QStringLiteral("database");
    auto read = std::make_shared<DatabaseChoiceResult>();
    jobs.Start(
        chatExport ? QStringLiteral("Reading the chat export…")
                   : QStringLiteral("Reading %1…").arg(QDir::toNativeSeparators(chosen)),
        [read, chosen, chatExport](JobContext& context) {
            *read = chatExport ? ReadExportChoice(chosen, &context.StopFlag())
                               : ReadDatabaseChoice(chosen, &context.StopFlag(), &context.WaitingFlag());
        },
        [this, read, what](bool stopped) {
            if (stopped || jobs.Stopping())
                return;
            if (read->failed) {
                prompts.MessageBox(this,
                                   QStringLiteral("The %1 could not be read. Nothing was changed.\n").arg(what) +
                                       read->errorText,
                                   QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
                return;
            }
            ShowDatabaseChoice(std::move(*read));
        },
        QStringLiteral("The %1 could not be read: %2. Nothing was changed.").arg(what, QStringLiteral("%1")));
}

void AccountHistoryPage::ShowDatabaseChoice(DatabaseChoiceResult&& read) {
    ui->accountList->clear();
    ui->contactList->clear();
    accounts.clear();
    contacts = std::move(read.contacts);

    ui->dataFolderLabel->setText(read.path);
    ui->sourceCaption->setText(read.chatExport ? QStringLiteral("Chat export:") : QStringLiteral("Database file:"));
    ui->accountList->addItem(read.owner);
    accounts.push_back(AccountRecord{read.path, read.owner, 0, std::move(read.chatExport)});

    ui->accountList->setCurrentIndex(0);
    ListContacts();
}

void AccountHistoryPage::EnableControls(bool enable) {
    // The choice a job works on stays as it was until the job ends.
    for (QWidget* control : {static_cast<QWidget*>(ui->accountList), static_cast<QWidget*>(ui->contactList),
                             static_cast<QWidget*>(ui->deleteHistoryButton), static_cast<QWidget*>(ui->browseButton),
                             static_cast<QWidget*>(ui->allRecordsRadio), static_cast<QWidget*>(ui->betweenRadio)})
        control->setEnabled(enable);
    // The date fields follow the range choice once the job is over.
    const bool dates = enable && IsBetweenChecked();
    ui->rangeStartEdit->setEnabled(dates);
    ui->rangeEndEdit->setEnabled(dates);
}

int AccountHistoryPage::SelectedAccount() const {
    return ui->accountList->currentIndex();
}

int AccountHistoryPage::SelectedContact() const {
    return ui->contactList->currentIndex();
}

bool AccountHistoryPage::IsBetweenChecked() const {
    return ui->betweenRadio->isChecked();
}

QDateTime AccountHistoryPage::RangeStart() const {
    return QDateTime(ui->rangeStartEdit->date(), createdAt.time());
}

QDateTime AccountHistoryPage::RangeEnd() const {
    return QDateTime(ui->rangeEndEdit->date(), createdAt.time());
}

void AccountHistoryPage::mouseMoveEvent(QMouseEvent* event) {
    if (!mouseSeen) {
        mouseSeen = true;
        // One full repaint of the main window once the user starts working with it.
        window()->update();
    }
    QWidget::mouseMoveEvent(event);
}

// Enter and Esc inside the page neither close nor hide it.
void AccountHistoryPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
