/*
 * Tests the 255-character cut of Text, the 254-character limit of CStr, concatenation that cuts
 * its result, and case-sensitive comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "text.h"

TEST(Text, CutsAt255AndCStrAt254) {
  std::string long_name(300, 'x');
  Text t(long_name);
  EXPECT_EQ(t.len, 255);
  EXPECT_EQ(std::string(CStr(t)).size(), 254u);
  EXPECT_EQ(std::string(CStr(std::string(254, 'a'))).size(), 254u);
}

TEST(Text, JoinCutsAndCompares) {
  Text a("[mem] ");
  EXPECT_EQ((a + "abc").view(), "[mem] abc");
  // 250 + 10 characters are cut back to 255.
  EXPECT_EQ((Text(std::string(250, 'a')) + "0123456789").len, 255);
  EXPECT_TRUE(Text("Abc") != Text("abc"));
  EXPECT_TRUE(Text("abc") == Text(std::string_view("abc")));
}
