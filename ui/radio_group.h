// A titled group of radio buttons that behaves as one control with a selected item index.
// The items are the group's radio buttons in the order of the design.
#pragma once

#include <QGroupBox>
#include <QList>

class QRadioButton;

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit RadioGroup(QWidget* parent = nullptr);

  // Collects the items and reports their clicks; call once the design has been loaded.
  void BindItems();

  // The selected item, or -1 when none is selected.
  int ItemIndex() const;
  // Selects an item (-1 clears the selection). Does not emit Click.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_.value(index); }

 signals:
  // The user clicked an item.
  void Click();

 private:
  QList<QRadioButton*> items_;
};
