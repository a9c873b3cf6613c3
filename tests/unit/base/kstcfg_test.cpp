/*
 * Tests CfgRead and CfgWrite against a table of named items. Each item points at one field of a
 * Vars instance and carries a kind tag, and the table ends with an "EOF" entry. Each test writes a
 * file into the fresh directory BaseTest provides, reads it through the table, and checks which
 * fields changed. The table holds the addresses of v's fields, so v is reset by assignment rather
 * than replaced, which keeps those pointers valid.
 */
#include <cmath>

#include "base_fixture.h"
#include "kstcfg.h"

namespace {

// Starting values that the test files do not set, so an expected -1 or "initial" shows that no
// line reached the field.
struct Vars {
  int32_t mode = -1;
  int32_t other = -1;
  float gain = -1;
  Text title = Text("initial");
  bool flag = false;
};

class CfgTest : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    v = Vars();
  }
  // Binary mode keeps CR and LF exactly as given, and the inner braces close the stream so the
  // file is complete before CfgRead opens it.
  bool Read(const std::string& content) {
    { std::ofstream("wm.cfg", std::ios::binary) << content; }
    return CfgRead(Text("wm.cfg"), table);
  }
  Vars v;
  // Five items plus the "EOF" terminator with a null address. The pointers refer to v, which is
  // why SetUp and the cases assign to v instead of building a new one.
  CfgItem table[6] = {{Text("mode"), &v.mode, CfgInteger}, {Text("other"), &v.other, CfgInteger},
                      {Text("gain"), &v.gain, CfgSingle},  {Text("title"), &v.title, CfgString},
                      {Text("flag"), &v.flag, CfgBoolean}, {Text("EOF"), nullptr, 0}};
};

TEST_F(CfgTest, ReadsTheRulesTable) {
  struct Case {
    const char* file;
    // Expected values after reading: -1 means the field was untouched, and 0 is what a malformed
    // value leaves behind.
    int32_t mode;
    int32_t other;
  } cases[] = {
      {"mode=2", 2, -1},
      {" \tmode \t= \t2 \t\r\n", 2, -1},
      {"mode=1\nmode=5\n", 5, -1},                // last line wins
      {"mode=3\rother=4\r", 3, 4},               // CR alone ends a line
      {"mode\r=\r3\r", -1, -1},                   // ... so these are three lines
      {"mode=\"3\"", 3, -1},                      // quotes removed before conversion
      {"mode=12abc\nother=4", 0, -1},             // malformed: 0 and the reading stops
      {"other=4\nmode=x\nother=9", 0, 4},         // earlier lines keep their effect
      {"Mode=7", -1, -1},                         // names are case-sensitive
      {"#mode=7", -1, -1},                        // no comments, just no match
      {"a=mode=7", -1, -1},                       // split at the last "="
      {"mode=$1F", 31, -1},      {"mode=$000000ff", 255, -1}, {"mode=-$10", -16, -1},
      {"mode=$FFFFFFFF", -1, -1}, {"mode=$100000000", 0, -1},  {"mode=%101", 5, -1},
      {"mode=%102", 0, -1},      {"mode=2147483647", 2147483647, -1},
      {"mode=-2147483648", INT32_MIN, -1}, {"mode=2147483648", 0, -1},
      {"mode=+7", 7, -1},        {"mode=", 0, -1},           {"mode= 7 x", 0, -1},
      {"mode=\x1a", 0, -1},      {"\x1amode=7", -1, -1},     // character 26 at line start ends it
      {"", -1, -1},              {"\n\n\r\n", -1, -1},
      {"mode=9", 9, -1},  // no line end at all
  };
  // Each case starts from fresh Vars so a value left by the previous file cannot pass as this
  // one's result. Read's return value is ignored because malformed files still change fields.
  for (const Case& c : cases) {
    v = Vars();
    Read(c.file);
    EXPECT_EQ(v.mode, c.mode) << '"' << c.file << '"';
    EXPECT_EQ(v.other, c.other) << '"' << c.file << '"';
  }
}

TEST_F(CfgTest, SinglesStringsAndBooleans) {
  Read("gain=1.5\ntitle=\"hello world\"\nflag=true");
  EXPECT_EQ(v.gain, 1.5f);
  EXPECT_EQ(v.title.view(), "hello world");
  EXPECT_TRUE(v.flag);
  struct Case {
    const char* line;
    bool flag;
  } flags[] = {{"flag=yes", true}, {"flag=0", false}, {"flag=1", true}, {"flag=false", false},
               {"flag=TRUE", false}};
  // In these expectations "yes" leaves the flag as it was, so the flag starts true and each case
  // captures the value just before its read. "TRUE" is expected to end false, since the match is
  // case-sensitive.
  v.flag = true;
  for (const Case& c : flags) {
    bool before = v.flag;
    Read(c.line);
    EXPECT_EQ(v.flag, std::string(c.line) == "flag=yes" ? before : c.flag) << c.line;
  }
  Read("title=\"open");
  EXPECT_EQ(v.title.view(), "ope");  // first and last character go
  struct Real {
    const char* value;
    float expect;
  } reals[] = {{"2", 2}, {".5", 0.5f}, {"5.", 5}, {"-1e3", -1000}, {"1E+2", 100},
               {"1e", 0},  {".", 0},   {"1.5x", 0}, {"1e39", 0},  {"1e99999", 0}, {"-", 0}};
  // Incomplete exponents, trailing characters, a lone sign or dot, and exponents beyond float
  // range (1e39) all give 0, like malformed integers do.
  for (const Real& r : reals) {
    Read(std::string("gain=") + r.value);
    EXPECT_EQ(v.gain, r.expect) << r.value;
  }
}

TEST_F(CfgTest, WriteThenReadRestoresTheTable) {
  v.mode = -123456;
  v.other = 2147483647;
  v.gain = 1.5f;
  v.title = Text("a title with \"quotes\" inside");
  v.flag = true;
  ASSERT_TRUE(CfgWrite(Text("out.cfg"), table));
  // The writer uses CRLF on every platform, " = " between name and value, and quotes strings
  // without escaping inner quotes. The float is written in scientific form with nine decimals and
  // a space where a positive value has no sign, as the -0.25 case below shows.
  EXPECT_EQ(ReadFile("out.cfg"),
            "mode = -123456\r\nother = 2147483647\r\ngain =  1.500000000E+00\r\n"
            "title = \"a title with \"quotes\" inside\"\r\nflag = true\r\n");
  // The inner quotes come back intact because the reader strips only the first and last character
  // of the value.
  Vars saved = v;
  v = Vars();
  CfgRead(Text("out.cfg"), table);
  EXPECT_EQ(v.mode, saved.mode);
  EXPECT_EQ(v.other, saved.other);
  EXPECT_EQ(v.gain, saved.gain);
  EXPECT_EQ(v.title, saved.title);
  EXPECT_EQ(v.flag, saved.flag);
  v.gain = -0.25f;
  CfgWrite(Text("out.cfg"), table);
  EXPECT_NE(ReadFile("out.cfg").find("gain = -2.500000000E-01\r\n"), std::string::npos);
}

// The opening quote plus 254 characters already makes 255, so the line is written with no closing
// quote.
TEST_F(CfgTest, LongTextLosesItsClosingQuoteAndDuplicateNamesBothTake) {
  v.title = Text(std::string(254, 't'));
  CfgWrite(Text("out.cfg"), table);
  std::string file = ReadFile("out.cfg");
  EXPECT_NE(file.find("title = \"" + std::string(254, 't') + "\r\n"), std::string::npos);

  // Two items share one name and a single line sets both, so the reader keeps scanning the table
  // after the first match.
  int32_t a = 0, b = 0;
  CfgItem twins[3] = {{Text("n"), &a, CfgInteger}, {Text("n"), &b, CfgInteger}, {Text("EOF"), nullptr, 0}};
  { std::ofstream("t.cfg") << "n=4\n"; }
  CfgRead(Text("t.cfg"), twins);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
}

TEST_F(CfgTest, MissingFilesAndOddInputChangeNothingAndNeverCrash) {
  // A failed open returns false and leaves every field as it was.
  EXPECT_FALSE(CfgRead(Text("absent.cfg"), table));
  EXPECT_EQ(v.mode, -1);
  EXPECT_FALSE(CfgWrite(Text("no/such/dir.cfg"), table));
  std::string junk;
  // Deterministic bytes covering all 256 values, including CR, LF, '=' and character 26. For this
  // file and the next one, only the absence of a crash is checked.
  for (int i = 0; i < 100000; ++i) junk += static_cast<char>((i * 7919) % 256);
  Read(junk);
  Read(std::string(100000, 'x'));
  Read("mode=" + std::string(300, '7'));  // cut at 255, out of range: 0
  EXPECT_EQ(v.mode, 0);
  Read(std::string(255, ' ') + "mode=3");  // the name lies beyond the 255 characters read
  EXPECT_EQ(v.mode, 0);
}

// Kind 9 matches none of the known kinds. x keeps 5 while the following entry is still read, and
// the writer leaves the odd entry out entirely.
TEST_F(CfgTest, UnknownKindsArePassedOver) {
  int32_t x = 5;
  CfgItem odd[3] = {{Text("x"), &x, 9}, {Text("mode"), &v.mode, CfgInteger}, {Text("EOF"), nullptr, 0}};
  Read("x=1\nmode=2");
  CfgRead(Text("wm.cfg"), odd);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(v.mode, 2);
  CfgWrite(Text("out.cfg"), odd);
  EXPECT_EQ(ReadFile("out.cfg"), "mode = 2\r\n");
}

}  // namespace
