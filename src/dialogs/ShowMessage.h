#pragma once
// The program's simple message box: a fixed text and an OK button ("No thermometer is connected !",
// "invalid integer", ...). Every subsystem shows its messages through this one function, so tests
// can take them instead of a box that waits for a click.
#include <QString>
#include <functional>

void ShowMessage(const QString& text);

using ShowMessageHandler = std::function<void(const QString& text)>;
// Installs a replacement (empty restores the real box); returns the previous one.
ShowMessageHandler SetShowMessageHandler(ShowMessageHandler handler);
