#pragma once
// The program's error model: a silent abort, the serial port's error, and the one guard that every
// event handler runs inside so that no exception ever reaches Qt's own code.
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

// Ends the operation under way without a message (the port's error handler asks for it).
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// Raised by a failing conversion of text; what() says what was wrong.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Raises EConvertError saying that `text` is not a valid `what` ("integer value" ...).
[[noreturn]] void ThrowConvertError(const QString& text, const char* what);

// An error of a serial port.
class EComError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class QMessageBox;

// Runs `box` modally above every window of the program, those that stay on top of the others (the
// splash, progress windows, the panel kept on top) included: a box waits for the user, who must
// see it and its buttons. Every message box of the program is run through here.
int ExecAboveAll(QMessageBox& box);

// Shows `message` in the program's standard error box. Tests replace the box with a recorder.
using ErrorBoxHandler = std::function<void(const QString& message)>;
void ShowErrorBox(const QString& message);
// Installs a replacement (empty restores the real box); returns the previous one.
ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler);

// Runs `handler`: EAbort ends it silently, any other exception shows its message in the standard
// error box, and the program goes on. Every slot, timer, receive event and event override of
// ours runs inside this.
void Guarded(const std::function<void()>& handler) noexcept;
