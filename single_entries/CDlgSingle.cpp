#include "single_entries/CDlgSingle.h"

CDlgSingle::CDlgSingle(Prompts& prompts, QWidget* parent) : QWidget(parent), prompts(prompts) {}

bool CDlgSingle::OnInitDialog() { return true; }

void CDlgSingle::ShowAccount(CDlgMain*) {}
