#pragma once

#include <QWidget>

class CDlgMain;
class Prompts;

// The Single Entries page. (Placeholder until the page lands: an empty page that never loads.)
class CDlgSingle : public QWidget {
    Q_OBJECT
public:
    explicit CDlgSingle(Prompts& prompts, QWidget* parent = nullptr);
    bool OnInitDialog();
    void ShowAccount(CDlgMain* accountPage);

    int loading = 0;

private:
    Prompts& prompts;
};
