#include "platform/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

QString QtFileDialogFilter(const QString& filter) {
    // "Description|pattern|Description|pattern||": pairs until the empty entry that ends the list.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList qtFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty() && parts[i + 1].isEmpty())
            break;
        // Windows separates several patterns with ';', Qt with spaces.
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt applies the patterns in the last parentheses and, with the details hidden, shows what comes before
        // them: the description exactly as given, even one that shows other patterns than those applied.
        qtFilters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return qtFilters.join(QStringLiteral(";;"));
}

namespace {

// The extension of a Qt filter's first pattern, "csv" for "CSV File (*.csv) (*.csv)"; empty when that pattern
// matches more than one extension, as "*" and "*.*" do.
QString SuffixOfFilter(const QString& qtFilter) {
    const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = qtFilter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return QString();
    const QString first = qtFilter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    if (!first.startsWith(QStringLiteral("*.")))
        return QString();
    const QString suffix = first.mid(2);
    for (const QChar c : suffix) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            return QString();
    }
    return suffix;
}

} // namespace

void SetUpFileDialog(QFileDialog& dialog, const QString& filter, const QString& defaultExtension, bool save) {
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QtFileDialogFilter(filter));
    QString suffix = defaultExtension;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // A name typed without an extension gets the chosen type's, as in Windows' own dialog; Qt's keeps one suffix
    // whatever type is chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& chosen) { dialog.setDefaultSuffix(SuffixOfFilter(chosen)); });
}

namespace {

QMessageBox::Icon ToQtIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Closing the box with Esc or the title bar gives the answer a Windows message box gives.
PromptAnswer FromQtButton(int button, PromptButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        break;
    }
    switch (buttons) {
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
        return PromptAnswer::Cancel;
    case PromptButtons::Ok:
        break;
    }
    return PromptAnswer::Ok;
}

// Keeps a shown dialog in the list of open ones for as long as it runs.
class OpenDialog {
public:
    OpenDialog(std::vector<QPointer<QDialog>>& open, QDialog* dialog) : open(open) { open.emplace_back(dialog); }
    ~OpenDialog() { open.pop_back(); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

private:
    std::vector<QPointer<QDialog>>& open;
};

QString AskFileName(std::vector<QPointer<QDialog>>& open, QWidget* owner, const QString& filter,
                    const QString& defaultExtension, bool save) {
    QFileDialog dialog(owner);
    SetUpFileDialog(dialog, filter, defaultExtension, save);
    OpenDialog shown(open, &dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

PromptAnswer QtPrompts::MessageBox(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                                   PromptIcon icon) {
    QMessageBox box(ToQtIcon(icon), caption, text, ToQtButtons(buttons), owner);
    OpenDialog shown(open, &box);
    return FromQtButton(box.exec(), buttons);
}

QString QtPrompts::OpenFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) {
    return AskFileName(open, owner, filter, defaultExtension, false);
}

QString QtPrompts::SaveFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) {
    return AskFileName(open, owner, filter, defaultExtension, true);
}

void QtPrompts::CloseOpen() {
    // Ended as no button would end them: a box then answers what its Esc answers, a dialog chooses no file.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (*it)
            (*it)->done(QDialog::Rejected);
    }
}

namespace {

QString TakePath(std::deque<QString>& paths) {
    if (paths.empty())
        return QString();
    QString path = paths.front();
    paths.pop_front();
    return path;
}

} // namespace

PromptAnswer ScriptedPrompts::MessageBox(QWidget*, const QString& text, const QString& caption, PromptButtons buttons,
                                         PromptIcon icon) {
    Asked question;
    question.kind = Kind::Message;
    question.text = text;
    question.caption = caption;
    question.buttons = buttons;
    question.icon = icon;
    const int closedBefore = closedOpen;
    Open(question);
    if (!answers.empty()) {
        // The answer meant for this box is used up, even when the box was closed before it could be given.
        const PromptAnswer answer = answers.front();
        answers.pop_front();
        if (closedOpen == closedBefore)
            return answer;
    }
    // Unscripted: the answer that changes nothing.
    switch (buttons) {
    case PromptButtons::OkCancel:
        return PromptAnswer::Cancel;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::Ok:
        break;
    }
    return PromptAnswer::Ok;
}

void ScriptedPrompts::Open(const Asked& question) {
    asked.push_back(question);
    if (whileOpen)
        whileOpen();
}

QString ScriptedPrompts::OpenFileName(QWidget*, const QString& filter, const QString& defaultExtension) {
    const int closedBefore = closedOpen;
    Open({Kind::Open, QString(), QString(), PromptButtons::Ok, PromptIcon::None, filter, defaultExtension});
    const QString path = TakePath(paths);
    return closedOpen == closedBefore ? path : QString();
}

QString ScriptedPrompts::SaveFileName(QWidget*, const QString& filter, const QString& defaultExtension) {
    const int closedBefore = closedOpen;
    Open({Kind::Save, QString(), QString(), PromptButtons::Ok, PromptIcon::None, filter, defaultExtension});
    const QString path = TakePath(paths);
    return closedOpen == closedBefore ? path : QString();
}

const char* AllFilesPattern() {
#ifdef _WIN32
    return "*.*";
#else
    return "*";
#endif
}
