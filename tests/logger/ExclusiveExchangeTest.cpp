// The one-exchange-at-a-time lock: nested holds count as one exchange, every way out gives the
// hold back, and a close asked for meanwhile waits for the last hold.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <stdexcept>

#include "ExclusiveExchange.h"

TEST(ExclusiveExchange, NestedHoldsAreOneExchangeAndEveryWayOutEndsIt) {
  ExclusiveExchange exchange;
  QSignalSpy busy(&exchange, &ExclusiveExchange::BusyChanged);
  QSignalSpy close(&exchange, &ExclusiveExchange::ClosePending);
  {
    ExclusiveExchange::Hold outer = exchange.Acquire();
    {
      ExclusiveExchange::Hold inner = exchange.Acquire();
      EXPECT_TRUE(exchange.Busy());
    }
    EXPECT_TRUE(exchange.Busy());
    // Moving the hold hands its place to `moved`; the emptied `outer` must not give anything back,
    // so the exchange stays busy until `moved` leaves the block.
    ExclusiveExchange::Hold moved = std::move(outer);
    EXPECT_FALSE(outer.Held());
    EXPECT_TRUE(exchange.Busy());
  }
  EXPECT_FALSE(exchange.Busy());
  // There are exactly two signals. Nesting and the move raise none of their own: busy turns true
  // at the first acquire and false when the last hold goes.
  ASSERT_EQ(busy.count(), 2);
  EXPECT_TRUE(busy[0][0].toBool());
  EXPECT_FALSE(busy[1][0].toBool());

  // The exception leaves the block through the hold's destructor, and that alone must end the
  // exchange.
  try {
    ExclusiveExchange::Hold hold = exchange.Acquire();
    throw std::runtime_error("port gone");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(exchange.Busy());
  EXPECT_EQ(close.count(), 0);
}

TEST(ExclusiveExchange, ACloseAskedForDuringAnExchangeFollowsItsEnd) {
  ExclusiveExchange exchange;
  QSignalSpy close(&exchange, &ExclusiveExchange::ClosePending);
  ExclusiveExchange::Hold outer = exchange.Acquire();
  ExclusiveExchange::Hold inner = exchange.Acquire();
  exchange.RequestClose();
  EXPECT_TRUE(exchange.CloseRequested());
  inner.Release();
  // A second Release on an already released hold must not count again, or it would end the outer
  // exchange early.
  inner.Release();
  EXPECT_EQ(close.count(), 0);
  // ClosePending follows the end of the last hold, not the RequestClose call.
  outer.Release();
  EXPECT_EQ(close.count(), 1);
}
