// RadioGroup: the design's radio buttons bound as the items of one control with an item index.
#include "ui/radio_group.h"

#include <QRadioButton>

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {}

void RadioGroup::BindItems() {
  items_ = findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
  for (QRadioButton* item : items_) {
    item->setAutoExclusive(true);
    connect(item, &QRadioButton::clicked, this, &RadioGroup::Click);
  }
}

int RadioGroup::ItemIndex() const {
  for (int k = 0; k < items_.size(); ++k)
    if (items_[k]->isChecked()) return k;
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < items_.size()) {
    items_[index]->setChecked(true);
    return;
  }
  for (QRadioButton* item : items_) {
    item->setAutoExclusive(false);
    item->setChecked(false);
    item->setAutoExclusive(true);
  }
}
