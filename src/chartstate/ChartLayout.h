// Where each attribute of the field tables sits in ChartState's storage. Built once from the tables.
#pragma once

#include <vector>

#include "ChartState.h"

namespace kv527::chartstate {

struct ChartLayout {
  static const ChartLayout& instance();

  std::vector<int> rowKey;   // per table row: the attribute key (first row with the same name)
  std::vector<int> linkKey;  // per table row: key of the attribute its `link` names, or -1
  std::vector<int> base;     // per key: first storage slot, -1 for rows that are not keys
  std::vector<int> extent;   // per key: number of indexes
  std::vector<Enc> slotEnc;  // per storage slot: its encoding, whose zero or empty it starts as

 private:
  ChartLayout();
};

}  // namespace kv527::chartstate
