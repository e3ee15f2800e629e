#include "RecordedBoxes.h"

RecordedBoxes::RecordedBoxes()
    : previousError_(SetErrorBoxHandler([this](const QString& text) { Errors << text; })),
      previousMessage_(SetShowMessageHandler([this](const QString& text) { Messages << text; })) {}

RecordedBoxes::~RecordedBoxes() {
  SetShowMessageHandler(previousMessage_);
  SetErrorBoxHandler(previousError_);
}
