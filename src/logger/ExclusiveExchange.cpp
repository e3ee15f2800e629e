/*
 * Counts live holds: the first Acquire emits BusyChanged(true), and the last Drop emits
 * BusyChanged(false), then ClosePending if a close was requested.
 */
#include "ExclusiveExchange.h"

ExclusiveExchange::Hold& ExclusiveExchange::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    Release();
    owner_ = other.owner_;
    other.owner_ = nullptr;
  }
  return *this;
}

void ExclusiveExchange::Hold::Release() {
  ExclusiveExchange* owner = owner_;
  // Cleared before Drop, so a second Release or the destructor gives nothing back twice.
  owner_ = nullptr;
  if (owner) owner->Drop();
}

ExclusiveExchange::Hold ExclusiveExchange::Acquire() {
  if (holds_++ == 0) emit BusyChanged(true);
  return Hold(this);
}

void ExclusiveExchange::RequestClose() { closeRequested_ = true; }

void ExclusiveExchange::Drop() {
  if (--holds_ > 0) return;
  emit BusyChanged(false);
  if (closeRequested_) emit ClosePending();
}
