#include "account_history/AccountHistoryPage.h"

#include "controls/ProgressWindow.h"
#include "platform/Homepage.h"
#include "platform/Prompts.h"
#include "ui_AccountHistoryPage.h"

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
      homepageAddress(HomepageAddress()), createdAt(QDateTime::currentDateTime()) {
    // The icons live in a static library; this keeps them linked in.
    Q_INIT_RESOURCE(talvoro);
    ui->setupUi(this);
    SetUpControls();
    WireHandlers();
}

AccountHistoryPage::~AccountHistoryPage() {
    StopWork();
    delete progress;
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

    // Moves over the page itself (not its controls) count as the first mouse movement.
    setMouseTracking(true);
}

// The page's message map.
void AccountHistoryPage::WireHandlers() {
    connect(ui->accountList, qOverload<int>(&QComboBox::activated), this, [this](int) { OnAccountChange(); });
    connect(ui->deleteHistoryButton, &QPushButton::clicked, this, [this] { OnDeleteHistory(); });
    connect(ui->browseButton, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(ui->allRecordsRadio, &QRadioButton::clicked, this, [this] { OnAllRecords(); });
    connect(ui->betweenRadio, &QRadioButton::clicked, this, [this] { OnBetween(); });
    connect(ui->homepageButton, &QPushButton::clicked, this, [this] { OnHomepage(); });
}

bool AccountHistoryPage::Initialize() {
    ui->allRecordsRadio->setChecked(true);
    ui->rangeStartEdit->setEnabled(false);
    ui->rangeEndEdit->setEnabled(false);
    DiscoverProfiles();
    return true;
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

void AccountHistoryPage::OnAllRecords() {
    ui->rangeStartEdit->setEnabled(false);
    ui->rangeEndEdit->setEnabled(false);
}

void AccountHistoryPage::OnBetween() {
    ui->rangeStartEdit->setEnabled(true);
    ui->rangeEndEdit->setEnabled(true);
}

void AccountHistoryPage::OnHomepage() {
    OpenHomepage(homepageAddress);
}

void AccountHistoryPage::OnPageMouseMove() {
    if (mouseSeen)
        return;
    mouseSeen = true;
    // One full repaint of the main window once the user starts working with it.
    window()->update();
}

void AccountHistoryPage::mouseMoveEvent(QMouseEvent* event) {
    OnPageMouseMove();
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
