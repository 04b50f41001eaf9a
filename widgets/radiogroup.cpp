/*
 * Builds TRadioGroup's buttons at fixed positions and keeps the single index in index_.
 * SetItemIndex is the one place that checks buttons and runs OnClick.
 */
#include "widgets/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items, int columns)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    setObjectName(QString::fromLatin1(name));
    // Because the group is not exclusive, a click on a checked button would uncheck it.
    group_->setExclusive(false);  // so that -1 can show no choice
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        // With 3 columns, item 4 lands in column 1, row 1, at 164,46.
        const int col = columns > 1 ? i % columns : 0;
        const int row = columns > 1 ? i / columns : i;
        b->setGeometry(14 + col * 150, 22 + row * 24, 146, 22);
        group_->addButton(b, i);
        items_.push_back(b);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on the checked item leaves it checked.
        items_[static_cast<std::size_t>(id)]->setChecked(true);
        SetItemIndex(id);
    });
}

void TRadioGroup::SetItemIndex(int index) {
    // An out-of-range index becomes -1: with 3 items, index 5 clears every button.
    if (index < -1 || index >= Count()) index = -1;
    for (int i = 0; i < Count(); ++i) items_[static_cast<std::size_t>(i)]->setChecked(i == index);
    if (index == index_) return;
    index_ = index;
    if (OnClick) OnClick();
}
