// The field tables against the format's own figures: field numbering, the version segments with
// their element counts, the loops' fields, and the composition of the blocks.
#include <gtest/gtest.h>

#include <map>

#include "Archive.h"
#include "ChartLayout.h"
#include "FieldTable.h"

using namespace kv527::chartstate;

namespace {

// Elements count each index of a repeated field, so they can exceed the fields. For example, gate
// 3024 spans fields 395 to 415, which is 21 fields, and loop L6 repeats them, giving 21 × 19 = 399
// elements.
struct SegmentFigures {
  uint32_t gate;
  int firstField, lastField, elements;
};
// Every version segment of the main block with its fields and element count.
const SegmentFigures kSegments[] = {
    {GATE_ALL, 1, 206, 401}, {GATE_1, 207, 216, 10}, {3000, 217, 300, 114}, {3001, 301, 301, 1},
    {3002, 302, 309, 18},    {3003, 310, 311, 2},    {3004, 312, 313, 2},   {3005, 314, 314, 1},
    {3006, 315, 315, 1},     {3007, 316, 319, 4},    {3009, 320, 323, 4},   {3010, 324, 326, 3},
    {3011, 327, 328, 2},     {6000, 329, 333, 13},   {3013, 334, 335, 2},   {3014, 336, 339, 4},
    {3016, 340, 344, 5},     {3017, 345, 349, 25},   {3018, 350, 370, 21},  {3019, 371, 375, 5},
    {3020, 376, 385, 10},    {3021, 386, 387, 2},    {3023, 388, 394, 7},   {3024, 395, 415, 399},
    {3025, 416, 418, 3},     {3026, 419, 422, 4},    {3027, 423, 462, 40},  {3029, 463, 489, 52},
    {3030, 490, 491, 2},     {3032, 492, 492, 1},    {3033, 493, 494, 2},   {3034, 495, 496, 2},
    {3035, 497, 501, 5},     {4003, 502, 503, 2},    {4004, 504, 505, 2},   {4005, 506, 511, 6},
    {4006, 512, 512, 1},     {4008, 513, 520, 8},    {4009, 521, 521, 1},   {4010, 522, 522, 1},
    {4011, 523, 540, 38},    {4012, 541, 541, 1},    {4014, 542, 544, 3},   {4015, 545, 549, 5},
    {4017, 550, 554, 100},   {4018, 555, 555, 1},    {4020, 556, 565, 10},  {4021, 566, 566, 1},
    {6017, 567, 683, 1677},  {6018, 684, 688, 182},  {6019, 689, 689, 1},   {6020, 690, 690, 1},
    {6021, 691, 693, 3},     {6022, 694, 696, 3},    {6023, 697, 708, 102}, {6025, 709, 709, 1},
    {6026, 710, 710, 1},     {6027, 711, 712, 2},    {6028, 713, 714, 2},   {6029, 715, 715, 1},
    {6030, 716, 717, 2},     {6031, 718, 726, 9},    {6033, 727, 727, 1},   {6034, 728, 729, 2},
    {6035, 730, 732, 3},     {6100, 733, 734, 2},    {6101, 735, 735, 1},   {6102, 736, 739, 34},
    {7000, 740, 740, 1},     {7001, 741, 749, 9},    {7003, 750, 777, 28},  {7007, 778, 791, 14},
    {7008, 792, 832, 336},   {7010, 833, 834, 2},    {7011, 835, 836, 2},   {7012, 837, 837, 1},
    {7013, 838, 838, 1},     {7014, 839, 849, 11},   {7015, 850, 850, 1}};

// One loop with its inclusive range of main field numbers. Main fields outside every range belong
// to L0.
struct LoopFields {
  int loop, firstField, lastField;
};
// The ranges do not overlap, so each main field matches at most one loop.
const LoopFields kLoopFields[] = {
    {L1, 16, 54},    {L2, 299, 300},  {L3, 307, 308},  {L4, 329, 330},  {L5, 345, 348},
    {L6, 395, 415},  {L7, 468, 472},  {L8, 528, 531},  {L9, 550, 554},  {L10, 567, 605},
    {L11, 626, 627}, {L12, 628, 631}, {L13, 632, 636}, {L14, 647, 650}, {L15, 651, 654},
    {L16, 658, 683}, {L17, 685, 687}, {L18, 697, 702}, {L19, 736, 737}, {L20, 792, 796},
};

// forEachElement calls back once per index of each row in [firstRow, endRow), so this counts
// elements, not rows.
size_t elementsOf(size_t firstRow, size_t endRow) {
  size_t n = 0;
  forEachElement(firstRow, endRow, [&](size_t, int) { ++n; });
  return n;
}

}  // namespace

// Root and main fields are each numbered from 1, and main field n is row kRootFieldCount + n − 1
// of the combined table used by row().
TEST(FieldTable, FieldsAreNumberedInStreamOrder) {
  ASSERT_EQ(kRootFieldCount, 140u);
  for (size_t i = 0; i < kRootFieldCount; ++i) EXPECT_EQ(kRootFields[i].number, i + 1);
  ASSERT_EQ(kMainFieldCount, 850u);
  for (size_t i = 0; i < kMainFieldCount; ++i) EXPECT_EQ(kMainFields[i].number, i + 1) << "row " << i;
}

// Segments are compared in stream order, where gate 6000 sits between 3011 and 3013. endRow is
// exclusive, so the last field is row endRow − 1.
TEST(FieldTable, SegmentsMatchTheFormatsGatesFieldsAndElementCounts) {
  const auto& segs = mainSegments();
  ASSERT_EQ(segs.size(), std::size(kSegments));
  for (size_t i = 0; i < segs.size(); ++i) {
    const SegmentFigures& want = kSegments[i];
    SCOPED_TRACE("gate " + std::to_string(want.gate));
    EXPECT_EQ(segs[i].gate, want.gate);
    EXPECT_EQ(row(segs[i].firstRow).number, want.firstField);
    EXPECT_EQ(row(segs[i].endRow - 1).number, want.lastField);
    EXPECT_EQ(elementsOf(segs[i].firstRow, segs[i].endRow), static_cast<size_t>(want.elements));
  }
}

// A main row must carry the loop of the range it falls in, or L0 if none. listed records whether
// any range matched. Every root row must be L0.
TEST(FieldTable, LoopsCoverExactlyTheirFields) {
  for (size_t r = kRootFieldCount; r < kRowCount; ++r) {
    const FieldDesc& d = row(r);
    bool listed = false;
    for (const LoopFields& lf : kLoopFields) {
      if (d.number < lf.firstField || d.number > lf.lastField) continue;
      EXPECT_EQ(d.loop, lf.loop) << "field " << d.number;
      listed = true;
    }
    if (!listed) {
      EXPECT_EQ(d.loop, L0) << "field " << d.number;
    }
  }
  for (size_t r = 0; r < kRootFieldCount; ++r) EXPECT_EQ(row(r).loop, L0);
}

// The counts add up to the 140 root fields: 110 + 10 + 2 + 3 + 2 + 3 + 4 + 6. The class lists use
// 1-based field numbers, hence f − 1.
TEST(FieldTable, RootBlockCompositionAndArrayClasses) {
  std::map<Enc, int> count;
  for (const FieldDesc& d : kRootFields) ++count[d.enc];
  EXPECT_EQ(count[Enc::Int32], 110);
  EXPECT_EQ(count[Enc::String], 10);
  EXPECT_EQ(count[Enc::Float], 2);
  EXPECT_EQ(count[Enc::FloatArray], 3);
  EXPECT_EQ(count[Enc::DoubleArray], 2);
  EXPECT_EQ(count[Enc::UIntArray], 3);
  EXPECT_EQ(count[Enc::DWordArray], 4);
  EXPECT_EQ(count[Enc::StringArray], 6);
  const std::map<Enc, std::vector<int>> classes = {
      {Enc::FloatArray, {1, 2, 3}},          {Enc::StringArray, {35, 36, 118, 119, 125, 126}},
      {Enc::DWordArray, {37, 38, 116, 124}}, {Enc::UIntArray, {117, 120, 121}},
      {Enc::DoubleArray, {122, 123}},
  };
  for (const auto& [enc, fields] : classes)
    for (int f : fields) EXPECT_EQ(kRootFields[f - 1].enc, enc) << "root field " << f;
}

// Counts elements per encoding, so a repeated field adds one per index. The totals sum to 3783,
// the main element count of the size test, and the five array classes give 471 + 134 + 69 + 6 + 4
// = 684.
TEST(FieldTable, CompleteMainBlockHasTheFormatsComposition) {
  std::map<Enc, int> count;
  forEachElement(kRootFieldCount, kRowCount, [&](size_t r, int) { ++count[row(r).enc]; });
  // Int32 and Byte are summed because the size test counts all 2,666 of them at 4 bytes each.
  EXPECT_EQ(count[Enc::Int32] + count[Enc::Byte], 2666);
  EXPECT_EQ(count[Enc::Byte], 2);
  EXPECT_EQ(count[Enc::String], 163);
  EXPECT_EQ(count[Enc::UIntArray], 471);
  EXPECT_EQ(count[Enc::StringArray], 134);
  EXPECT_EQ(count[Enc::DWordArray], 69);
  EXPECT_EQ(count[Enc::DoubleArray], 6);
  EXPECT_EQ(count[Enc::FloatArray], 4);
  EXPECT_EQ(count[Enc::Double], 235);
  EXPECT_EQ(count[Enc::Float], 22);
  EXPECT_EQ(count[Enc::Rec368], 10);
  EXPECT_EQ(count[Enc::Rec36], 2);
  EXPECT_EQ(count[Enc::Rec18], 1);
}

// A RELEASE row needs a linked Int32 row whose extent covers every index of the released field.
// CLAMP_0_300 appears only on Int32 rows, and root rows carry no flags.
TEST(FieldTable, SpecialRowsAreConsistent) {
  const ChartLayout& layout = ChartLayout::instance();
  for (size_t r = 0; r < kRowCount; ++r) {
    const FieldDesc& d = row(r);
    if (d.flags & RELEASE) {
      ASSERT_GE(layout.linkKey[r], 0) << "field " << d.number;
      EXPECT_EQ(row(layout.linkKey[r]).enc, Enc::Int32) << "field " << d.number;
      EXPECT_GE(layout.extent[layout.linkKey[r]], d.lastIndex() + 1) << "field " << d.number;
    }
    if (d.flags & CLAMP_0_300) {
      EXPECT_EQ(d.enc, Enc::Int32) << "field " << d.number;
    }
    if (d.block == Block::Root) {
      EXPECT_EQ(d.flags, NONE);
    }
  }
  // The cursor fields are the only ones dropped among the first 216.
  for (size_t r = kRootFieldCount; r < kRootFieldCount + 216; ++r) {
    EXPECT_EQ((row(r).flags & DROP) != 0, row(r).number >= 210 && row(r).number <= 213) << row(r).number;
  }
}
