#pragma once
// The standard error box and the message box record their texts here for the life of this object,
// instead of opening a box that waits for a click.
#include <QStringList>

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

 private:
  ErrorBoxHandler previousError_;
  ShowMessageHandler previousMessage_;
};
