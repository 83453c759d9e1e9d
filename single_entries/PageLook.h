#pragma once

class MessageListView;

namespace Ui {
class SingleEntriesPage;
}

// Fits the form's captions to the desktop's font: the two on the left may start further left, and the count moves
// right of its longest caption.
void FitCaptions(Ui::SingleEntriesPage& form);
// The list's five columns, the date column as wide as the widest date in the list's font.
void AddMessageColumns(MessageListView& list);
