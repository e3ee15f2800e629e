/*
 * Swaps in handlers that record each box's text and run WhileShown, keeping the replaced handlers,
 * which the destructor restores in reverse order.
 */
#include "RecordedBoxes.h"

RecordedBoxes::RecordedBoxes()
    : previousError_(SetErrorBoxHandler([this](const QString& text) {
        Errors << text;
        if (WhileShown) WhileShown();
      })),
      previousMessage_(SetShowMessageHandler([this](const QString& text) {
        Messages << text;
        if (WhileShown) WhileShown();
      })) {}

RecordedBoxes::~RecordedBoxes() {
  SetShowMessageHandler(previousMessage_);
  SetErrorBoxHandler(previousError_);
}
