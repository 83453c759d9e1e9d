#include "single_entries/PageLook.h"

#include "controls/MessageListView.h"
#include "store/Dates.h"

#include "ui_SingleEntriesPage.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace {

int DateColumnWidth(const QFontMetrics& metrics) {
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(2000, month, 28), QTime(20, 58, 58));
        widest = std::max(widest, metrics.horizontalAdvance(FormatMessageDate(qint32(sample.toSecsSinceEpoch()))));
    }
    return widest + 2 * metrics.averageCharWidth() + 4; // the cell's margins
}

} // namespace

void FitCaptions(Ui::SingleEntriesPage& form) {
    // The form's positions assume a narrow dialog font; with a wider one the two captions on the left would be
    // cut.
    const auto fit = [](QLabel* label, const QString& longest, int rightLimit) {
        const int needed = label->fontMetrics().horizontalAdvance(longest) + 2;
        QRect area = label->geometry();
        if (needed <= area.width())
            return area.right();
        area.setWidth(needed);
        if (area.right() > rightLimit)
            area.moveLeft(std::max(4, rightLimit - needed + 1));
        label->setGeometry(area);
        return area.right();
    };
    fit(form.searchLabel, form.searchLabel->text(), form.searchBox->x() - 4);
    const int captionRight = fit(form.countCaption, QStringLiteral("Found Records:"), form.countText->x() - 4);
    if (captionRight + 4 > form.countText->x())
        form.countText->move(captionRight + 4, form.countText->y());
}

void AddMessageColumns(MessageListView& list) {
    // Display Name and To Contact are wider than first drawn, so that their captions and the sort mark fit in the
    // desktop's default font at the large-text size.
    // The Date column takes the widest date of a year in the list's font, so no time of day is cut; the message
    // column gives up what it takes.
    const int dateWidth = std::max(129, DateColumnWidth(list.fontMetrics()));
    list.InsertColumn(0, QStringLiteral("Chat Message"), 364 - (dateWidth - 129));
    list.InsertColumn(1, QStringLiteral("User Name"), 100);
    list.InsertColumn(2, QStringLiteral("Display Name"), 124);
    list.InsertColumn(3, QStringLiteral("To Contact(owner only)"), 184);
    list.InsertColumn(4, QStringLiteral("Date"), dateWidth);
}
