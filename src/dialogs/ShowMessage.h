#pragma once
// The program's simple message box: a fixed text and an OK button ("No thermometer is connected !",
// "invalid integer", ...). Every subsystem shows its messages through this one function, so tests
// can take them instead of a box that waits for a click.
#include <QString>
#include <functional>

void ShowMessage(const QString& text);

// Closes every message box that is up (this program's, the standard error box, any other), each
// as its Esc key would: the code that showed it goes on as after that answer. For a close that
// cannot wait for a person.
void CloseMessageBoxes();

using ShowMessageHandler = std::function<void(const QString& text)>;
// Installs a replacement (empty restores the real box); returns the previous one.
ShowMessageHandler SetShowMessageHandler(ShowMessageHandler handler);
