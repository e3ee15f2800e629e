#pragma once
// Acting inside a modal dialog's loop, which a test cannot click into directly.
#include <functional>
#include <vector>

class QFileDialog;
class QWidget;

// Runs `action` on the next modal window once its loop runs. A dialog the action leaves open is
// ended with -1 after a while, and a dialog that never opens is given up on after a few seconds,
// so a test fails on the result instead of hanging.
void WhenModalOpens(std::function<void(QWidget* modal)> action);

// The next modal windows, in turn: each step acts on one and the next waits for the one after.
void AnswerModals(std::vector<std::function<void(QWidget* modal)>> steps);

// Waits (a few seconds at most) until a file dialog that has just come up lists its folder. A new
// dialog reads the folder in the background and selects the name it was given once the folder is
// in; a name typed before that would be overruled, where a user types after seeing the folder.
void WaitUntilListed(QFileDialog& dialog);
