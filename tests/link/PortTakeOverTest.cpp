// The port take-over: what it takes from the link, what each way out gives back and in which
// order, the waits for a busy flag, and a take-over refused while another one holds the port.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "LinkTestBench.h"
#include "PortTakeOver.h"

namespace {

using When = GiveBack::When;

class TakeOver : public LinkTest {
 protected:
  TakeOver() {
    meter = &ConnectTo("A");
    window.TimerEnabled = true;
  }

  MainPort Main() { return link.MainPortParts(); }

  // A step of the owner's that shows in the window's log.
  GiveBack Logged(const std::string& name, When when = When::AnyWayOut) {
    return {GiveBackStep::Call, when, [this, name] { window.Log(name); }};
  }

  FakeDevice* meter = nullptr;
};

// The plans the program's exchanges use, each run to a normal end and cut short by an abort.
struct PlanCase {
  const char* name;
  TakeOverPlan plan;
  std::vector<std::string> taken;      // the log once the port is taken
  std::vector<std::string> normalEnd;  // the log after Finish()
  std::string normalWire;              // frames written by the give-back
  std::vector<std::string> aborted;    // the log after an EAbort left the scope
  bool emptiesInput;                   // what came while the port was taken is gone afterwards
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

std::vector<PlanCase> PlanCases() {
  const GiveBack purgeOnNormalEnd{GiveBackStep::PurgeInput, When::NormalEndOnly};
  return {
      {"ReHandshake",
       {IdleWaits::None,
        TakeOverPlan::DetachHandler,
        {{GiveBackStep::ReattachHandler},
         purgeOnNormalEnd,
         {GiveBackStep::StartStreaming, When::NormalEndOnly},
         {GiveBackStep::StartTimer}}},
       {"timer off", "detach"},
       {"timer off", "detach", "attach", "timer on"},
       "a",
       {"timer off", "detach", "attach", "timer on"},
       true},
      {"PanelKey",
       {IdleWaits::PanelKey,
        TakeOverPlan::DetachHandler,
        {purgeOnNormalEnd, {GiveBackStep::AttachHandler}, {GiveBackStep::StartTimer}}},
       {"timer off", "detach"},
       {"timer off", "detach", "attach", "timer on"},
       "",
       {"timer off", "detach", "attach", "timer on"},
       true},
      {"Download",
       {IdleWait{&TMeterLink::TimerBusy},
        TakeOverPlan::DetachHandler,
        {{GiveBackStep::StartTimer}, {GiveBackStep::PurgeInput}, {GiveBackStep::AttachHandler}}},
       {"timer off", "detach"},
       {"timer off", "detach", "timer on", "attach"},
       "",
       {"timer off", "detach", "timer on", "attach"},
       true},
      // The set-up window's order B: its own port first, then the main port, the timer, 'a'.
      {"SetUpOrderB",
       {IdleWaits::SetUp,
        TakeOverPlan::KeepHandler,
        {{GiveBackStep::Call, When::AnyWayOut, {}},
         {GiveBackStep::ReopenMainPort},
         {GiveBackStep::StartTimer},
         {GiveBackStep::StartStreaming}},
        TakeOverPlan::CloseMainPort},
       {"timer off"},
       {"timer off", "own port closed", "timer on"},
       "a",
       {"timer off", "own port closed", "timer on"},
       true},  // closed: nothing came
  };
}

class PlanTable : public TakeOver, public ::testing::WithParamInterface<PlanCase> {
 protected:
  TakeOverPlan Plan() {
    TakeOverPlan plan = GetParam().plan;
    for (GiveBack& step : plan.Steps)
      if (step.Step == GiveBackStep::Call) step = Logged("own port closed");
    return plan;
  }
};

}  // namespace

TEST_P(PlanTable, TakesThePortAndGivesItBackInTheOwnersOrder) {
  const PlanCase& c = GetParam();
  const bool keepsHandler = c.plan.ReceiveHandler == TakeOverPlan::KeepHandler;
  const bool closesPort = c.plan.MainPortAfter == TakeOverPlan::CloseMainPort;
  {
    SCOPED_TRACE("normal end");
    PortTakeOver takeOver(Main(), Plan());
    ASSERT_TRUE(takeOver.Held());
    EXPECT_EQ(window.Events, c.taken);
    EXPECT_FALSE(window.TimerEnabled);
    EXPECT_EQ(port.HasOnRxChar(), keepsHandler);
    EXPECT_EQ(port.Active(), !closesPort);
    EXPECT_TRUE(records.MeterLink.PortTakenOver);
    meter->DeliverAfter(0, kFrameA);
    clock.Advance(5);
    takeOver.Finish();
    EXPECT_EQ(window.Events, c.normalEnd);
    EXPECT_EQ(Letters(*meter), c.normalWire);
    EXPECT_TRUE(window.TimerEnabled);
    EXPECT_TRUE(port.HasOnRxChar());
    EXPECT_TRUE(port.Active());
    EXPECT_FALSE(records.MeterLink.PortTakenOver);
    EXPECT_EQ(port.PendingInputCount() == 0, c.emptiesInput);
  }
  window.Events.clear();
  devices.ClearTrace();
  const std::string wireBefore = Letters(*meter);
  {
    SCOPED_TRACE("aborted");
    try {
      PortTakeOver takeOver(Main(), Plan());
      ASSERT_TRUE(takeOver.Held());
      throw EAbort();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(window.Events, c.aborted);
    EXPECT_TRUE(window.TimerEnabled);
    EXPECT_TRUE(port.HasOnRxChar());
    EXPECT_FALSE(records.MeterLink.PortTakenOver);
    // Only steps meant for every way out ran: the set-up window's 'a' is one of them.
    EXPECT_EQ(Letters(*meter).substr(wireBefore.size()), closesPort ? "a" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanTable, ::testing::ValuesIn(PlanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeOver, ReattachGivesBackOnlyAHandlerThatWasAttached) {
  window.DetachReceiveHandler();
  {
    PortTakeOver takeOver(Main(),
                          {IdleWaits::None, TakeOverPlan::DetachHandler, {{GiveBackStep::ReattachHandler}}});
    EXPECT_FALSE(takeOver.HandlerWasAttached());
    takeOver.Finish();
  }
  EXPECT_FALSE(port.HasOnRxChar());
  PortTakeOver takeOver(Main(),
                        {IdleWaits::None, TakeOverPlan::DetachHandler, {{GiveBackStep::AttachHandler}}});
  takeOver.Finish();
  EXPECT_TRUE(port.HasOnRxChar());
}

TEST_F(TakeOver, AFailingStepSkipsTheNormalEndStepsAfterItButNotTheRestoringOnes) {
  {
    PortTakeOver takeOver(Main(),
                          {IdleWaits::None,
                           TakeOverPlan::DetachHandler,
                           {Logged("first"),
                            {GiveBackStep::Call, When::AnyWayOut, [] { throw EAbort(); }},
                            Logged("normal end only", When::NormalEndOnly),
                            {GiveBackStep::Call, When::AnyWayOut, [] { throw std::runtime_error("later"); }},
                            {GiveBackStep::AttachHandler},
                            {GiveBackStep::StartTimer}}});
    window.Events.clear();
    EXPECT_THROW(takeOver.Finish(), EAbort);  // the first error, not a later one
    const std::vector<std::string> expected{"first", "attach", "timer on"};
    EXPECT_EQ(window.Events, expected);
    EXPECT_FALSE(records.MeterLink.PortTakenOver);
    window.Events.clear();
  }
  EXPECT_TRUE(window.Events.empty());  // given back once: leaving the scope adds nothing
}

TEST_F(TakeOver, PortErrorsOfTheMainPortEndTheExchangeWithEverythingGivenBack) {
  meter->Vanish();
  try {
    PortTakeOver takeOver(Main(), {IdleWaits::None,
                                   TakeOverPlan::DetachHandler,
                                   {{GiveBackStep::PurgeInput, When::NormalEndOnly},
                                    {GiveBackStep::AttachHandler},
                                    {GiveBackStep::StartTimer}}});
    WriteCommand(port, 'E');
    FAIL() << "the write on a vanished device went through";
  } catch (const EAbort&) {
  }
  EXPECT_TRUE(window.TimerEnabled);
  EXPECT_TRUE(port.HasOnRxChar());
  EXPECT_FALSE(records.MeterLink.PortTakenOver);
}

TEST_F(TakeOver, SetUpGivesBackEvenWhenTheMainPortDoesNotReopen) {
  // The own port's close, the reopen and 'a' all fail: the timer still comes back.
  devices.Add("A").SetOpens(false);
  PortTakeOver takeOver(
      Main(), {IdleWaits::SetUp,
               TakeOverPlan::KeepHandler,
               {{GiveBackStep::ReopenMainPort}, {GiveBackStep::StartStreaming}, {GiveBackStep::StartTimer}},
               TakeOverPlan::CloseMainPort});
  EXPECT_FALSE(port.Active());
  EXPECT_THROW(takeOver.Finish(), EAbort);  // 'a' on the closed port, through the error handler
  EXPECT_FALSE(port.Active());
  EXPECT_TRUE(window.TimerEnabled);
  EXPECT_TRUE(port.HasOnRxChar());
}

TEST_F(TakeOver, ASecondTakeOverWhileTheFirstHoldsThePortIsRefused) {
  PortTakeOver first(Main(), {IdleWaits::None,
                              TakeOverPlan::DetachHandler,
                              {{GiveBackStep::AttachHandler}, {GiveBackStep::StartTimer}}});
  window.Events.clear();
  {
    PortTakeOver second(Main(), {IdleWaits::PanelKey,
                                 TakeOverPlan::DetachHandler,
                                 {{GiveBackStep::AttachHandler}, {GiveBackStep::StartTimer}}});
    EXPECT_FALSE(second.Held());
    second.Finish();
  }
  EXPECT_TRUE(window.Events.empty());
  EXPECT_FALSE(window.TimerEnabled);
  EXPECT_FALSE(port.HasOnRxChar());
  EXPECT_TRUE(records.MeterLink.PortTakenOver);
  first.Finish();
  EXPECT_FALSE(records.MeterLink.PortTakenOver);
}

// ---- Waits for a busy flag ---------------------------------------------------------------------

namespace {

struct WaitCase {
  const char* name;
  IdleWait wait;
  VirtualClock::Ms clearAfter;  // when a timer message clears the flag; 0: never
  bool idle;                    // WaitUntilIdle's answer
  VirtualClock::Ms atLeast, below;
  bool held;  // whether a take-over with this wait gets the port
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

const VirtualClock::Ms kNever = 0;

class WaitTable : public TakeOver, public ::testing::WithParamInterface<WaitCase> {};

}  // namespace

TEST_P(WaitTable, WaitsForTheFlagAsTheExchangeNeeds) {
  const WaitCase& c = GetParam();
  bool& flag = records.MeterLink.*(c.wait.Flag);
  for (const bool takeOver : {false, true}) {
    SCOPED_TRACE(takeOver ? "take-over" : "wait alone");
    flag = true;
    int timer = 0;
    if (c.clearAfter != kNever) timer = clock.After(c.clearAfter, [&] { flag = false; });
    const VirtualClock::Ms start = clock.Elapsed();
    if (takeOver) {
      PortTakeOver guard(Main(), {c.wait, TakeOverPlan::DetachHandler, {{GiveBackStep::AttachHandler}}});
      EXPECT_EQ(guard.Held(), c.held);
    } else {
      EXPECT_EQ(WaitUntilIdle(clock, records.MeterLink, c.wait), c.idle);
    }
    EXPECT_GE(clock.Elapsed() - start, c.atLeast);
    EXPECT_LT(clock.Elapsed() - start, c.below);
    clock.Remove(timer);
  }
  flag = false;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitTable,
    ::testing::Values(
        // A port change lets the running tick end, however long it takes.
        WaitCase{"PortChangeUntilTheTickEnds", IdleWaits::PortChange, 5000, true, 5000, 5100, true},
        // The close step gives a tick about 2.6 s, then goes on.
        WaitCase{"CloseUntilTheTickEnds", IdleWaits::Close, 1000, true, 1000, 1100, true},
        WaitCase{"CloseGoesOnAfterItsLimit", IdleWaits::Close, kNever, false, 2592, 2700, true},
        // A key lets no message run, so nothing can clear the flag; it gives up after 3 s.
        WaitCase{"PanelKeyGivesUpAfterItsLimit", IdleWaits::PanelKey, 500, false, 3000, 3100, false},
        // The set-up window waits 2.5 s on a receive run, then takes the port all the same.
        WaitCase{"SetUpGoesOnAfterItsLimit", IdleWaits::SetUp, 500, false, 2500, 2600, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TakeOver, LimitedWaitsAreNotHeldByAClockSetBack) {
  records.MeterLink.TimerBusy = true;
  bool setBack = false;
  const int listener = clock.AddListener([&](VirtualClock::Ms now) {
    if (!setBack && now >= 1000) {
      setBack = true;
      clock.ShiftWallClock(-1.0 / 24);
    }
  });
  EXPECT_FALSE(WaitUntilIdle(clock, records.MeterLink, IdleWaits::PanelKey));
  EXPECT_TRUE(setBack);
  EXPECT_LT(clock.Elapsed(), 3100u);
  clock.Remove(listener);
  records.MeterLink.TimerBusy = false;
}
