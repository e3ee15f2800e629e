// The handler guard: a silent abort stays silent, every other failure reaches the error box once,
// and nothing ever leaves the guard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Errors.h"
#include "QtPrinters.h"
#include "RecordedBoxes.h"

namespace {

struct GuardCase {
  const char* name;
  std::function<void()> handler;
  QStringList shown;
};

class GuardTest : public testing::TestWithParam<GuardCase> {};

TEST_P(GuardTest, ShowsWhatTheHandlerRaised) {
  RecordedBoxes boxes;
  Guarded(GetParam().handler);
  EXPECT_EQ(boxes.Errors, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, GuardTest,
    testing::Values(GuardCase{"returns", [] {}, {}}, GuardCase{"abort", [] { throw EAbort(); }, {}},
                    GuardCase{"port_error",
                              [] { throw EComError("Serial port \"/dev/A\" is not open"); },
                              {"Serial port \"/dev/A\" is not open"}},
                    GuardCase{"std_exception", [] { throw std::runtime_error("disk full"); }, {"disk full"}},
                    GuardCase{"unknown", [] { throw 42; }, {"Unknown error"}},
                    GuardCase{"abort_inside_nested_guard",
                              [] {
                                Guarded([] { throw EAbort(); });
                                throw std::logic_error("after");
                              },
                              {"after"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GuardTest, AFailingErrorBoxDoesNotLetTheExceptionOut) {
  // Guarded is noexcept: anything escaping it would end the test program here.
  int attempts = 0;
  ErrorBoxHandler previous = SetErrorBoxHandler([&](const QString&) {
    ++attempts;
    throw std::runtime_error("no display");
  });
  Guarded([] { throw std::runtime_error("first"); });
  SetErrorBoxHandler(std::move(previous));
  EXPECT_EQ(attempts, 1);
}

}  // namespace
