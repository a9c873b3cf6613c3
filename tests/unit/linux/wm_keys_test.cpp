// The wm side's input callbacks: key codes to virtual keys, Escape, close requests and the mouse.
#include <gtest/gtest.h>

#include <cstring>

#include "wm.h"
#include "wm_linux.h"

namespace {
// Zeroes the key table, the quit flag and all mouse state, so each test starts from nothing; a key
// release never clears wmQuit, so without this one test's Escape would leak into the next.
void ResetInput() {
  std::memset(wmKeyTable, 0, sizeof wmKeyTable);
  wmQuit = 0;
  wmMouseX = wmMouseY = wmMouseDX = wmMouseDY = wmMousePrevX = wmMousePrevY = 0;
  wmMouseLButton = wmMouseRButton = 0;
}

// A run of consecutive X key codes: when text is null, code first+i maps to vk+i; otherwise it
// maps to text[i] and vk is -1.
struct KeyRow {
  int first, last;  // X key codes
  int vk;           // virtual key of the first; the rest follow one by one, or -1: see the text
  const char* text;
};
// The mapped key codes of a PC keyboard; the letter rows spell the keyboard's own order.
const KeyRow kRows[] = {
    {9, 9, 27, nullptr},   {10, 18, 49, nullptr}, {19, 19, 48, nullptr}, {22, 22, 8, nullptr},
    {23, 23, 9, nullptr},  {24, 33, -1, "QWERTYUIOP"}, {36, 36, 13, nullptr}, {37, 37, 17, nullptr},
    {38, 46, -1, "ASDFGHJKL"}, {50, 50, 16, nullptr}, {52, 58, -1, "ZXCVBNM"}, {62, 62, 16, nullptr},
    {65, 65, 32, nullptr}, {66, 66, 20, nullptr}, {67, 76, 112, nullptr}, {95, 95, 122, nullptr},
    {96, 96, 123, nullptr}, {97, 97, 36, nullptr}, {98, 98, 38, nullptr}, {99, 99, 33, nullptr},
    {100, 100, 37, nullptr}, {102, 102, 39, nullptr}, {103, 103, 35, nullptr}, {104, 104, 40, nullptr},
    {105, 105, 34, nullptr}, {106, 106, 45, nullptr}, {107, 107, 46, nullptr}, {109, 109, 17, nullptr},
};
}  // namespace

// Rebuilds the whole 256-entry table from kRows and requires every other code to map to 0; for
// example, the row {67, 76, 112} expects code 70 to give 115.
TEST(WmKeycodeTable, MapsExactlyThePcKeyboardRows) {
  int expected[256] = {};
  for (const KeyRow& row : kRows)
    for (int code = row.first; code <= row.last; ++code)
      expected[code] = row.text ? row.text[code - row.first] : row.vk + (code - row.first);
  int mapped = 0;
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(wmKeycodeToVk[code], expected[code]) << "key code " << code;
    mapped += wmKeycodeToVk[code] != 0;
  }
  // The rows cover exactly 68 codes when their lengths are summed (for example 10 for 24..33 and 7
  // for 52..58), so any nonzero entry outside them fails here too.
  EXPECT_EQ(mapped, 68);
}

// Key code 9 maps to virtual key 27 through its own row; pressing it sets both the entry and
// wmQuit, and releasing it clears only the entry.
TEST(WmOnKey, EscapeSetsEntry27AndQuitAndItsReleaseKeepsQuit) {
  ResetInput();
  wmOnKey(9, 1);
  EXPECT_EQ(wmKeyTable[27], 1);
  EXPECT_EQ(wmQuit, 1);
  wmOnKey(9, 0);
  EXPECT_EQ(wmKeyTable[27], 0);
  EXPECT_EQ(wmQuit, 1);
  EXPECT_EQ(wmExitRequest(), 1);
}

// Code 20 lies in no row, so its table value 0 makes wmOnKey write entry 0; code 300, past the
// 256-entry table, is expected to land there too.
TEST(WmOnKey, UnmappedKeyWritesEntryZeroAndOtherKeysDoNotQuit) {
  ResetInput();
  wmOnKey(20, 1);
  EXPECT_EQ(wmKeyTable[0], 1);
  wmOnKey(38, 1);  // A
  EXPECT_EQ(wmKeyTable['A'], 1);
  EXPECT_EQ(wmQuit, 0);
  wmOnKey(20, 0);
  EXPECT_EQ(wmKeyTable[0], 0);
  wmOnKey(300, 1);  // outside the table: counts as unmapped
  EXPECT_EQ(wmKeyTable[0], 1);
}

TEST(WmOnWindowEvent, OnlyTheCloseRequestSetsQuit) {
  ResetInput();
  // Each single bit from 1 to 256 must leave wmQuit clear; only 512 sets it.
  for (int code : {1, 2, 4, 8, 16, 32, 64, 128, 256}) {
    wmMainWindow.stateCode = code;
    wmOnWindowEvent(nullptr, 0);
    EXPECT_EQ(wmQuit, 0) << code;
  }
  wmMainWindow.stateCode = 512;
  wmOnWindowEvent(nullptr, 0);
  EXPECT_EQ(wmQuit, 1);
  // Puts the shared window state back to 0 for later tests.
  wmMainWindow.stateCode = 0;
}

// Code 1 sets the left button and 3 the right; 131 and 129 clear them again, and 255 only moves.
TEST(WmOnMouse, ButtonsAndDeltasFollowTheCodes) {
  ResetInput();
  wmMousePrevX = 10;
  wmMousePrevY = 20;
  wmOnMouse(1, 15, 18, 0, 0);
  EXPECT_EQ(wmMouseLButton, 1);
  EXPECT_EQ(wmMouseX, 15);
  // The deltas are taken from the previous position set above: 15 - 10 = 5 and 18 - 20 = -2.
  EXPECT_EQ(wmMouseDX, 5);
  EXPECT_EQ(wmMouseDY, -2);
  wmOnMouse(3, 15, 18, 0, 0);
  EXPECT_EQ(wmMouseRButton, 1);
  wmOnMouse(131, 16, 18, 0, 0);
  EXPECT_EQ(wmMouseRButton, 0);
  wmOnMouse(129, 17, 18, 0, 0);
  EXPECT_EQ(wmMouseLButton, 0);
  wmOnMouse(255, 30, 40, 0, 0);  // motion: position and delta only
  EXPECT_EQ(wmMouseX, 30);
  EXPECT_EQ(wmMouseY, 40);
  // These are still measured from 10 and 20 (30 - 10, 40 - 20), so wmOnMouse is expected not to
  // advance wmMousePrevX/Y.
  EXPECT_EQ(wmMouseDX, 20);
  EXPECT_EQ(wmMouseDY, 20);
  EXPECT_EQ(wmMouseLButton + wmMouseRButton, 0);
}

// With wmInitialized at 0, wmDone returns 0, and a second call gives the same result.
TEST(WmDone, DoesNothingWithoutAWindow) {
  wmInitialized = 0;
  EXPECT_EQ(wmDone(), 0);
  EXPECT_EQ(wmDone(), 0);
}
