// A captioned group of radio buttons with one index, as the settings pages
// use them: ItemIndex -1 is no choice; setting another index (by a click or by
// the program) runs OnClick, setting the same one does nothing.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // Items are laid out in one row (columns > 1) or one column.
    TRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items, int columns = 1);
    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);
    QRadioButton* Item(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    int Count() const { return static_cast<int>(items_.size()); }
    std::function<void()> OnClick;

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> items_;
    int index_ = -1;
};
