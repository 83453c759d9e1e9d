#pragma once

#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QFileDialog;
class QWidget;

// Message boxes and file dialogs. The program uses QtPrompts; tests script the answers with ScriptedPrompts.
enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptIcon { None, Information, Warning, Error };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual PromptAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                                    PromptIcon icon) = 0;
    // filter in the "Description|*.ext|Description|*.ext||" form; returns the chosen full path, empty on cancel.
    virtual QString OpenFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) = 0;
    virtual QString SaveFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) = 0;
    // Closes every box and dialog still open, as their Cancel (or No) would: the window they belong to is closing.
    virtual void CloseOpen() = 0;
};

class QtPrompts : public Prompts {
public:
    PromptAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                            PromptIcon icon) override;
    QString OpenFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) override;
    QString SaveFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) override;
    void CloseOpen() override;

private:
    // The boxes and dialogs being shown, innermost last.
    std::vector<QPointer<QDialog>> open;
};

// The filter of a file dialog, "Description|*.ext|Description|*.ext||", in Qt's "Description (*.ext);;…" form.
QString QtFileDialogFilter(const QString& filter);

// The pattern of an "All Files" choice: "*.*" matches every name on Windows only; elsewhere it would hide a name
// without a dot, such as a copy saved as main_backup.
const char* AllFilesPattern();

// An open or save dialog that lists the filter's descriptions exactly as given and applies their patterns.
void SetUpFileDialog(QFileDialog& dialog, const QString& filter, const QString& defaultExtension, bool save);

// What a page asked, in order; answers come from the scripted queues
// (empty queue: Cancel for OK/Cancel, No for Yes/No, OK for OK alone, an empty path for a file dialog).
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Message, Open, Save };
    struct Asked {
        Kind kind;
        QString text; // message text
        QString caption;
        PromptButtons buttons = PromptButtons::Ok;
        PromptIcon icon = PromptIcon::None;
        QString filter;
        QString defaultExtension;
    };

    std::deque<PromptAnswer> answers; // for MessageBox
    std::deque<QString> paths;        // for OpenFileName / SaveFileName
    std::vector<Asked> asked;
    // Runs while a box or dialog is "open", before it answers: what a real modal loop would let happen then
    // (timers, posted events).
    std::function<void()> whileOpen;

    PromptAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, PromptButtons buttons,
                            PromptIcon icon) override;
    QString OpenFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) override;
    QString SaveFileName(QWidget* owner, const QString& filter, const QString& defaultExtension) override;
    // Counts the calls; a box open (inside whileOpen) then answers Cancel or No whatever was scripted, and a
    // dialog an empty path.
    void CloseOpen() override { ++closedOpen; }
    int closedOpen = 0;

private:
    // Records the question and lets whileOpen run, as a box or dialog would while open.
    void Open(const Asked& question);
};
