#pragma once
// The standard error box and the message box record their texts here for the life of this object,
// instead of opening a box that waits for a click.
#include <QStringList>
#include <functional>

#include "Errors.h"
#include "ShowMessage.h"

class RecordedBoxes {
 public:
  RecordedBoxes();
  ~RecordedBoxes();
  RecordedBoxes(const RecordedBoxes&) = delete;
  RecordedBoxes& operator=(const RecordedBoxes&) = delete;

  QStringList Errors;
  QStringList Messages;
  // Runs each time a box would come up, while it would be up: the code that showed it goes on
  // only afterwards. What a test wants to see, or do, while a person would be reading the box.
  std::function<void()> WhileShown;

 private:
  ErrorBoxHandler previousError_;
  ShowMessageHandler previousMessage_;
};
