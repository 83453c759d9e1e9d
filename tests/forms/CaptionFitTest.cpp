// Every caption of the main window and both pages fits its control at the font a desktop gives the program, and at
// the large-text size; grown controls never cover one another.
#include "account_history/AccountHistoryPage.h"
#include "app/MainWindow.h"
#include "controls/MessageListView.h"
#include "platform/Prompts.h"
#include "single_entries/SingleEntriesPage.h"
#include "tests/forms/FormControls.h"
#include "tests/support/AppDataOverride.h"
#include "tests/support/TempDir.h"
#include "tools/FixtureDb.h"

#include <QApplication>
#include <QFontInfo>
#include <QListWidget>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Under X11 on a fresh Debian desktop QApplication::font() is "Sans Serif" at 9 points, which fontconfig resolves
// to DejaVu Sans. The forms ask for 8 points of a family list none of whose members is installed there, so every
// control is drawn in DejaVu Sans at 8 points. The desktop's large text (a 1.25 text scale) draws the same at 10.
const QString kDesktopFamily = QStringLiteral("DejaVu Sans");
constexpr qreal kDesktopPointSize = 9;
constexpr qreal kFormPointSize = 8;

// Captions a control shows at other moments than start-up.
const QMap<QString, QStringList> kOtherCaptions = {
    {QStringLiteral("selectAllButton"), {QStringLiteral("Deselect All")}},
    {QStringLiteral("countCaption"), {QStringLiteral("Found Records:")}},
    {QStringLiteral("sourceCaption"), {QStringLiteral("Database file:")}},
};

// The hidden frames that only mark where a page goes.
bool MarksArea(const QWidget* control) {
    return control->objectName() == QLatin1String("pageArea") || control->objectName() == QLatin1String("pageFrame");
}

// Labels that show a value rather than a caption: a path has no bound.
bool ShowsValue(const QWidget* control) {
    return control->objectName() == QLatin1String("dataFolderLabel");
}

QStringList CaptionsOf(const QWidget* control, const QString& current) {
    QStringList captions{current};
    captions += kOtherCaptions.value(control->objectName());
    return captions;
}

// The main window over one account with one contact, its font set as the desktop gives it at the given scale.
struct Window {
    TempDir appData;
    AppDataOverride appDataOverride{appData.path()};
    ScriptedPrompts prompts;
    QFont applicationFont = QApplication::font();
    std::unique_ptr<MainWindow> dialog;

    explicit Window(qreal scale) {
        const QString dbPath = MakeProfileDb(appData.path(), QStringLiteral("someone"));
        FixtureDb(dbPath).AddMessage({QStringLiteral("friend"), QStringLiteral("hello"), 1000});
        QApplication::setFont(QFont(kDesktopFamily, kDesktopPointSize));
        dialog = std::make_unique<MainWindow>(prompts);
        QFont formFont = dialog->font();
        formFont.setFamilies({kDesktopFamily});
        formFont.setPointSizeF(kFormPointSize * scale);
        dialog->setFont(formFont);
        dialog->CreatePages();
    }
    ~Window() {
        dialog.reset();
        QApplication::setFont(applicationFont);
    }
};

// Every caption of the direct controls of one form, measured in the control's own font.
void ExpectCaptionsFit(const QWidget* form) {
    for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (MarksArea(control) || ShowsValue(control))
            continue;
        std::vector<std::pair<QString, CaptionSpace>> spaces;
        if (const auto* button = qobject_cast<const QPushButton*>(control)) {
            for (const QString& text : CaptionsOf(control, button->text()))
                spaces.emplace_back(text, PushButtonSpace(button, text));
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(control)) {
            for (const QString& text : CaptionsOf(control, radio->text()))
                spaces.emplace_back(text, RadioButtonSpace(radio, text));
        } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (!label->text().isEmpty())
                for (const QString& text : CaptionsOf(control, label->text()))
                    spaces.emplace_back(text, LabelSpace(label, text));
        } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
            if (!box->title().isEmpty())
                spaces.emplace_back(box->title(), GroupBoxSpace(box));
        }
        for (const auto& [text, space] : spaces) {
            EXPECT_LE(space.needed.width(), space.available.width())
                << form->objectName().toStdString() << "/" << control->objectName().toStdString() << " \""
                << text.toStdString() << "\" in " << QFontInfo(control->font()).family().toStdString() << " "
                << control->font().pointSizeF() << " pt";
            EXPECT_LE(space.needed.height(), space.available.height())
                << form->objectName().toStdString() << "/" << control->objectName().toStdString() << " \""
                << text.toStdString() << "\" height";
        }
    }
}

// Two controls (or pages) never share pixels, and each lies wholly inside or wholly outside a group box.
void ExpectNoOverlap(const QWidget* form) {
    QList<const QWidget*> controls;
    for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!MarksArea(control))
            controls << control;
    const QRect formRect(QPoint(0, 0), form->size());
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* a = controls[i];
        EXPECT_TRUE(formRect.contains(a->geometry())) << a->objectName().toStdString() << " leaves its form";
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* b = controls[j];
            const QRect ra = a->geometry();
            const QRect rb = b->geometry();
            const bool aBox = qobject_cast<const QGroupBox*>(a) != nullptr;
            const bool bBox = qobject_cast<const QGroupBox*>(b) != nullptr;
            const bool nested = (aBox && ra.contains(rb)) || (bBox && rb.contains(ra));
            // The two pages share one area; only one is shown at a time.
            const bool pages = a->inherits("AccountHistoryPage") != b->inherits("AccountHistoryPage") &&
                               (a->inherits("SingleEntriesPage") || b->inherits("SingleEntriesPage"));
            EXPECT_TRUE(!ra.intersects(rb) || nested || pages)
                << a->objectName().toStdString() << " and " << b->objectName().toStdString() << " overlap";
        }
    }
}

class CaptionFit : public ::testing::TestWithParam<qreal> {};

TEST_P(CaptionFit, EveryCaptionFitsAndNoControlCoversAnother) {
#ifdef _WIN32
    GTEST_SKIP() << "under Wine the test's desktop font does not resolve inside the window (QFontInfo names no "
                    "family), so the captions could not be measured in the font they are meant for; the forms under "
                    "Wine are checked on screen";
#endif
    Window window(GetParam());
    MainWindow& dialog = *window.dialog;
    ASSERT_TRUE(dialog.AccountHistory() && dialog.SingleEntries());
    // The check means nothing in another font: the desktop's family must be installed and reach the controls.
    for (const QWidget* form :
         {static_cast<const QWidget*>(dialog.AccountHistory()), static_cast<const QWidget*>(dialog.SingleEntries())}) {
        ASSERT_EQ(QFontInfo(form->font()).family(), kDesktopFamily);
        EXPECT_DOUBLE_EQ(form->font().pointSizeF(), kFormPointSize * GetParam());
    }

    for (const QWidget* form :
         {static_cast<const QWidget*>(&dialog), static_cast<const QWidget*>(dialog.AccountHistory()),
          static_cast<const QWidget*>(dialog.SingleEntries())}) {
        ExpectCaptionsFit(form);
        ExpectNoOverlap(form);
    }

    // Column captions, each with the sort mark a sorted column shows.
    const QHeaderView* header = dialog.SingleEntries()->List()->horizontalHeader();
    ASSERT_EQ(header->count(), 5);
    for (int section = 0; section < header->count(); ++section) {
        const CaptionSpace space = HeaderSectionSpace(header, section);
        EXPECT_LE(space.needed.width(), space.available.width())
            << "column " << section << " \""
            << header->model()->headerData(section, Qt::Horizontal).toString().toStdString() << "\"";
    }
    // The columns together fit the list beside its vertical scroll bar, so no caption hides behind a scroll.
    const MessageListView* list = dialog.SingleEntries()->List();
    EXPECT_LE(header->length(),
              list->contentsRect().width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));

    // The switcher's captions under their icons.
    const QListWidget* switcher = dialog.findChild<QListWidget*>("pageSwitcher");
    for (int row = 0; row < switcher->count(); ++row)
        EXPECT_LE(switcher->fontMetrics().horizontalAdvance(switcher->item(row)->text()), switcher->gridSize().width())
            << switcher->item(row)->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(DesktopFont, CaptionFit, ::testing::Values(1.0, 1.25),
                         [](const auto& info) { return info.param == 1.0 ? "Default" : "LargeText"; });

} // namespace
