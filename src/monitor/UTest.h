#pragma once
// The main window's hidden dew-point test panel: temperature and humidity in, the Magnus formula's
// alpha and dew point out, with a third figure of its own.
#include <QString>
#include <stdexcept>

class QLineEdit;

// Integer division by zero.
class EDivByZero : public std::runtime_error {
 public:
  EDivByZero() : std::runtime_error("Division by zero") {}
};

struct DewPointTestValues {
  QString Alpha;  // Edit3
  QString Dew;    // Edit4
  QString K;      // Edit5
};

// Raises the conversion error for a temperature that is not an integer or entries that are not
// numbers, and EDivByZero for a temperature of 28.
DewPointTestValues DewPointTest(const QString& temperature, const QString& humidity);

// OnChange of Edit1 and Edit2: the results into Edit3, Edit4 and Edit5; an error leaves them.
void Edit1Change(QLineEdit& Edit1, QLineEdit& Edit2, QLineEdit& Edit3, QLineEdit& Edit4, QLineEdit& Edit5);
