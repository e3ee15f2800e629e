#pragma once
// One long exchange at a time, and nothing that could disturb it while it runs.
//
// The memory download and the set-up window talk to the meter for many seconds while window
// messages go on being processed (their pauses, their progress windows). A command started in
// such a pause could use the port under the exchange (Open, View > Control Panel asking the meter
// for its version, the port box), start the exchange again, or take away a window the exchange
// still needs (closing the data-logger window, the progress window, the main window). Showing a
// data set processes messages too, and must not have its table freed under it.
//
// Such an exchange holds an ExclusiveExchange::Hold for its whole length:
//
//   if (exchange.Busy()) return;        // refused: another exchange (or this one) runs
//   ExclusiveExchange::Hold hold = exchange.Acquire();
//   ... the exchange; leaving the scope by any way gives it back ...
//
// Holds nest: a data set shown at the end of a download takes its own hold inside the
// download's. While any hold lives:
//   - BusyChanged(true) has told the main window to disable the commands that could disturb an
//     exchange (Data Logger, Open, View > Control Panel, the port box, File > Exit, the set-up
//     command); BusyChanged(false) enables them again however the exchange ended.
//   - Each of those commands, the close box of the main window and of the exchange's windows ask
//     Busy() themselves and do nothing: a disabled control is not the only way in (a shortcut, a
//     window's close box, a test).
//   - A close that must not be refused (a termination signal) is recorded by RequestClose(). The
//     exchange sees CloseRequested() at its next step and winds down; once the last hold is gone,
//     ClosePending() tells the main window to close as it would have at once.
#include <QObject>

class ExclusiveExchange : public QObject {
  Q_OBJECT

 public:
  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { Release(); }

    // Gives the hold back before the scope ends; nothing when already given back.
    void Release();
    bool Held() const { return owner_ != nullptr; }

   private:
    friend class ExclusiveExchange;
    explicit Hold(ExclusiveExchange* owner) : owner_(owner) {}
    ExclusiveExchange* owner_ = nullptr;
  };

  explicit ExclusiveExchange(QObject* parent = nullptr) : QObject(parent) {}

  bool Busy() const { return holds_ > 0; }
  // Always succeeds; callers that must not nest ask Busy() first.
  [[nodiscard]] Hold Acquire();

  // A close that cannot be refused arrived while an exchange runs: the exchange ends at its next
  // step and the close follows. Outside an exchange the caller closes at once instead.
  void RequestClose();
  bool CloseRequested() const { return closeRequested_; }

 signals:
  void BusyChanged(bool busy);
  // The last hold is gone and a close was requested meanwhile.
  void ClosePending();

 private:
  void Drop();

  int holds_ = 0;
  bool closeRequested_ = false;
};
