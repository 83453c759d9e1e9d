/*
 * Measures whether a caption fits its control: each function takes a widget and pairs the size a
 * caption needs with the size the widget has at that moment. The widget must already have its
 * final font, style and layout, since all of these are read during the call. Buttons, radio
 * buttons and labels are measured with a text the caller passes, so a caption that is not on the
 * widget can be tried; group boxes and headers supply their own.
 */
#pragma once

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

// What one caption needs in its control's own font, the style's margins included, against what the control has.
struct CaptionSpace {
    QSize needed;
    QSize available;
};

inline CaptionSpace PushButtonSpace(const QPushButton* button, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    // initFrom copies only what every widget has, such as state, font metrics and rectangle. The
    // default flags must be added by hand, because a style may reserve a wider frame for such
    // buttons.
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    // With TextShowMnemonic the & that marks a shortcut takes no width: "&Open" measures as
    // "Open".
    const QSize textSize = button->fontMetrics().size(Qt::TextShowMnemonic, text);
    return {button->style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, button), button->size()};
}

inline CaptionSpace RadioButtonSpace(const QRadioButton* radio, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = text;
    // The empty rectangle sets no bounds, so the result is the text's natural size.
    const QSize textSize =
        radio->style()->itemTextRect(radio->fontMetrics(), QRect(), Qt::TextShowMnemonic, false, text).size();
    return {radio->style()->sizeFromContents(QStyle::CT_RadioButton, &option, textSize, radio), radio->size()};
}

// A label draws inside its contents rectangle less its margin.
inline CaptionSpace LabelSpace(const QLabel* label, const QString& text) {
    const int margin = label->margin();
    const QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    QSize needed = label->fontMetrics().size(0, text);
    // An unset indent is negative and must not shrink the need, so it counts as 0.
    needed.rwidth() += label->indent() > 0 ? label->indent() : 0;
    return {needed, area.size()};
}

inline CaptionSpace GroupBoxSpace(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    // right() and bottom() name the last pixel inside the rectangle, hence the + 1 below. A title
    // starting at x = 9 and 50 wide has right() 58 and needs a box 59 wide, the offset before the
    // title included.
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return {QSize(title.right() + 1, title.bottom() + 1), box->size()};
}

// A column caption with the sort mark beside it, as a sorted column shows it.
inline CaptionSpace HeaderSectionSpace(const QHeaderView* header, int section) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.orientation = header->orientation();
    // The header must have a model: it is used here without a check.
    option.text = header->model()->headerData(section, header->orientation()).toString();
    option.sortIndicator = QStyleOptionHeader::SortDown;
    option.fontMetrics = header->fontMetrics();
    const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    return {needed, QSize(header->sectionSize(section), header->height())};
}
