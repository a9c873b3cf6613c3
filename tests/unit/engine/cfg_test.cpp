// The scene settings file: how a line is cut, how values convert, and what a file does to a scene.

#include <cmath>
#include <functional>

#include "engine_test_dir.h"
#include "scene_fixture.h"

namespace {

// One row of the cutting table: a settings line and the four pieces the cutters are expected to
// return for it, with an empty string where a piece is absent.
struct CutCase {
  const char* line;
  const char* word;
  const char* name;
  const char* key;
  const char* value;
};

// Each line goes through four cutters. For "material(Glass).blend=1" they give word "material",
// "Glass" from inside the parentheses, "blend" after the dot and "1" after the equals sign. A line
// without an equals sign gives the whole line as its value ("cameranear"), and one without an
// opening parenthesis gives an empty name. The later rows fix the exact output for stray
// parentheses, dots and equals signs.
TEST(CfgCutTest, LinesCutIntoWordNameKeyValue) {
  const CutCase cases[] = {
      {"material(Glass).blend=1", "material", "Glass", "blend", "1"},
      {"camerafov=0.9", "camerafov", "", "", "0.9"},
      {"cameranear", "cameranear", "", "", "cameranear"},
      {"camerafar(.x=7", "camerafar", "", "x", "7"},
      {"object.visible=1", "object", "", "visible", "1"},
      {"light(a)b).x=1", "light", "a", "x", "1"},
      {"x)y(z", "x)y", "", "", "x)y(z"},
      {"a()", "a", "", "", "a()"},
      {"material(A=B).k=v", "material", "A=B", "", "B).k=v"},
      {"material(a.b).key=v", "material", "a.b", "b).key", "v"},
      {"noequals(x).y", "noequals", "x", "", "noequals(x).y"},
      {"=5", "", "", "", "5"},
      {"abc.", "abc", "", "", "abc."},
      {"k= 1 ", "k", "", "k", " 1 "},
      {"material(abc.x=1", "material", "", "x", "1"},
      {")=", ")", "", ")", ""},
      {"ab)cd=1", "ab)cd", "ab", "ab)cd", "1"},
      {"", "", "", "", ""},
      {"key=", "key", "", "key", ""},
      {"a.b.c=d=e", "a", "", "b.c", "d=e"},
  };
  for (const CutCase& c : cases) {
    // All rows share one test, so the trace names the line that failed.
    SCOPED_TRACE(c.line);
    const Text line(c.line);
    // str() turns each returned Text into a std::string, so the comparison is by content.
    EXPECT_EQ(Param1(line).str(), c.word);
    EXPECT_EQ(OName(line).str(), c.name);
    EXPECT_EQ(Param2(line).str(), c.key);
    EXPECT_EQ(Value(line).str(), c.value);
  }
}

// Each row keeps the value in its word column and the three expected parts in name, key and value;
// the line column stays empty. The third part keeps everything after the second comma ("1,2,3,4"
// gives "3,4"), and blanks stay in the parts (" 2"). A value with no comma gives three empty
// parts, so "abc" does not come back as the first part.
TEST(CfgCutTest, TriplesCutAtTheirCommas) {
  const CutCase cases[] = {  // value, first, second, third (the word column is unused)
      {"", "1,2,3", "1", "2", "3"},
      {"", "1, 2, 3", "1", " 2", " 3"},
      {"", "1,2,3,4", "1", "2", "3,4"},
      {"", "10,200,3000", "10", "200", "3000"},
      {"", "abc", "", "", ""},
      {"", "1,2", "1", "2", ""},
      {"", ",,", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const CutCase& c : cases) {
    // c.word holds the value being cut, so the trace shows the value.
    SCOPED_TRACE(c.word);
    const Text v(c.word);
    EXPECT_EQ(Val1(v).str(), c.name);
    EXPECT_EQ(Val2(v).str(), c.key);
    EXPECT_EQ(Val3(v).str(), c.value);
  }
}

// A text converts only if all of it is a number. Leading blanks are allowed (" \t1.5") but a
// trailing blank is not ("1.5 " gives 0). A rejected text gives 0, and so does one outside the
// float range, whether too large ("1e39") or too small ("1e-50"). Hex is not read ("0x10" gives
// 0).
TEST(CfgConvertTest, RealNumbers) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"5", 5},        {"5.", 5},        {".5", 0.5f},     {"-0.25", -0.25f}, {" \t1.5", 1.5f},
      {"1e3", 1000},   {"1E+2", 100},    {"2.5e-1", 0.25f}, {"+3", 3},        {"0.1", 0.1f},
      {".", 0},        {"-", 0},         {"", 0},          {"1.5 ", 0},       {"1,5", 0},
      {"1e", 0},       {"e5", 0},        {"0x10", 0},      {"1e39", 0},       {"1e400", 0},
      {"3.4e38", 3.4e38f}, {"- 1", 0},   {"1.2.3", 0},     {"1e-50", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The comparison is exact, and the expected values are float literals such as 0.1f, so the
    // conversion has to land on that same float.
    EXPECT_EQ(CfgReal(c.text), c.value);
  }
}

// '$' starts hex and '%' starts binary, and a sign may come before either ("-$10" is -16). Hex and
// binary take any 32-bit pattern ("$FFFFFFFF" is -1, "$80000000" is INT32_MIN) but fail at 33
// bits. Decimal has to fit in int32, so "2147483648" fails while "-2147483648" passes. A failed
// conversion returns 0 and clears the flag.
TEST(CfgConvertTest, IntegersAndUnsigned) {
  const struct {
    const char* text;
    int32_t value;
    bool ok;
  } ints[] = {
      {"16", 16, true},           {"$10", 16, true},          {"$0010", 16, true},
      {"%101", 5, true},          {"-$10", -16, true},        {"$FFFFFFFF", -1, true},
      {"$80000000", INT32_MIN, true}, {"$100000000", 0, false}, {"2147483647", INT32_MAX, true},
      {"2147483648", 0, false},   {"-2147483648", INT32_MIN, true}, {"1.5", 0, false},
      {" 7", 7, true},            {"7 ", 0, false},           {"+7", 7, true},
      {"$", 0, false},            {"%2", 0, false},           {"$ff", 255, true},
      {"abc", 0, false},          {"", 0, false},             {"%", 0, false},
      {"-0", 0, true},            {"\t-3", -3, true},         {"$0", 0, true},
      {"%11111111111111111111111111111111", -1, true},        {"0000000000012", 12, true},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.text);
    // The flag starts opposite to the expected result, so the check only passes if CfgInt writes
    // the flag on success as well as on failure.
    bool ok = !c.ok;
    EXPECT_EQ(CfgInt(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  // The unsigned conversion has no flag. A negative text ("-1") or one past 32 bits ("4294967296")
  // gives 0, and "4294967295" is the largest value it accepts.
  const struct {
    const char* text;
    uint32_t value;
  } unsigneds[] = {{"257", 257}, {"-1", 0}, {"$FF", 255}, {"4294967295", 4294967295u},
                   {"4294967296", 0}, {"+5", 5}, {"-0", 0}, {"%1", 1}, {"x", 0}};
  for (const auto& c : unsigneds) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CfgUnsigned(c.text), c.value);
  }
}

using CfgFileTest = EngineDirTest;

// One settings file run against the standard scene. setup, when present, is applied both to the
// scene that loads the file and to its unloaded twin. When check is null, the loaded scene has to
// match the twin byte for byte.
struct FileCase {
  const char* what;
  std::string text;
  std::function<void(SceneFixture&)> setup;
  std::function<void(const SceneFixture&)> check;
};

// Gathers the bytes of the scene records that a settings file can reach, so that two scenes can be
// compared with one vector equality. Materials are taken whole. Objects and lights are taken as
// runs given by a start field and a byte count, and each count covers the fields that follow that
// start in the packed record. For example, 7 * 4 is seven 4-byte fields starting at vertex_count,
// and 36 is the bytes from ambient onward. The final 12 bytes start at camerafov.
std::vector<uint8_t> RecordBytes(const SceneFixture& f) {
  std::vector<uint8_t> b;
  auto add = [&](const void* p, size_t n) {
    b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  add(f.materials.data(), f.materials.size() * sizeof(_qry_material));
  for (const _qry_object& o : f.objects) {
    add(&o, offsetof(_qry_object, name));  // the one-byte fields before the name
    add(&o.name, sizeof o.name);
    add(&o.vertex_count, 7 * 4);
    add(&o.backfacecull, 1);
    add(&o.passno, 4);
    add(&o.particle, sizeof o.particle);
  }
  for (const _qry_light& l : f.scene.lights) {
    add(&l.name, sizeof l.name);
    add(&l.pos, 12);
    add(&l.position_key_count, 4);
    add(&l.ambient, 36);
    add(&l.enabled, 1);
  }
  add(&f.scene.camerafov, 12);
  return b;
}

// Packed fields are compared as values: gtest would bind references to unaligned floats.
void ExpectVec(const _qry_vector& v, float x, float y, float z) {
  EXPECT_EQ(+v.x, x);
  EXPECT_EQ(+v.y, y);
  EXPECT_EQ(+v.z, z);
}

#ifdef _WIN32
// Chooses the camerafar that the end-of-file case expects: the scene's own 900 where reading stops
// at character 26, and 4 where the line after the mark is read.
constexpr bool kEndMarkEndsTheFile = true;
#else
constexpr bool kEndMarkEndsTheFile = false;
#endif

// The line is 300 characters long. "material(mat0).texturename=" is 27 characters, so 228 'a's
// bring it to exactly 255. Then come "camerafov=9.5" (13 characters) and 32 'b's. The case expects
// a texture name of 228 'a's and camerafov untouched, so nothing past character 255 takes effect.
const std::string kLong = "material(mat0).texturename=" + std::string(255 - 27, 'a') + "camerafov=9.5" +
                          std::string(300 - 255 - 13, 'b');

// Each case starts from BuildStandardScene. The comments case sets max_pass to 77 and expects 3
// back, so loading works out max_pass afresh instead of keeping the stored value.
const FileCase kFileCases[] = {
    {"comments and empty lines change nothing", "# camerafov=3\n\n#material(mat0).shine=1\n   \n",
     [](SceneFixture& f) { f.scene.max_pass = 77; },
     [](const SceneFixture& f) { EXPECT_EQ(f.scene.max_pass, 3); }},
    {"camera lines", "camerafov=1.25\ncameranear= 2\ncamerafar=3 \n", nullptr,
     [](const SceneFixture& f) {
       EXPECT_EQ(f.scene.camerafov, 1.25f);
       EXPECT_EQ(f.scene.cameranear, 2.0f);
       // "camerafar=3 " ends in a blank, so the conversion rejects it and stores 0. The leading
       // blank of " 2" is skipped.
       EXPECT_EQ(f.scene.camerafar, 0.0f);
     }},
    {"blank before the equals sign", "camerafov =1\n", nullptr,
     [](const SceneFixture& f) { EXPECT_EQ(f.scene.camerafov, 0.9f); }},
    {"camera key alone", "cameranear\n", nullptr, [](const SceneFixture& f) { EXPECT_EQ(f.scene.cameranear, 0.0f); }},
    {"text between camera key and equals", "camerafar(.x=7\n", nullptr,
     [](const SceneFixture& f) { EXPECT_EQ(f.scene.camerafar, 7.0f); }},
    {"bytes", "material(mat1).blend=257\nmaterial(mat1).depthtest=-1\nmaterial(mat1).texturewrap=$FF\n", nullptr,
     [](const SceneFixture& f) {
       // The low 8 bits: 257 gives 1, -1 gives 0, $FF gives 255 (a value without a name).
       EXPECT_EQ(+f.materials[1].blend, +blend_add);
       EXPECT_EQ(+f.materials[1].depthtest, +depth_test_write);
       EXPECT_EQ(+f.materials[1].texturewrap, 255);
     }},
    {"integers", "material(mat2).shine=$10\nmaterial(mat1).shine=1.5\nmaterial(mat0).magtype=2147483648\n", nullptr,
     [](const SceneFixture& f) {
       EXPECT_EQ(+f.materials[2].shine, 16);
       // "1.5" is not a whole number and gives shine 0 here. The same value given to passno ends
       // the program in FatalCases.
       EXPECT_EQ(+f.materials[1].shine, 0);
       EXPECT_EQ(+f.materials[0].magtype, 0);
     }},
    {"unknown name edits entry 0", "material(nomatch).shine=5\nobject(nomatch).passno=6\nlight(nomatch).pos=1,2,3\n",
     nullptr,
     [](const SceneFixture& f) {
       EXPECT_EQ(+f.materials[0].shine, 5);
       EXPECT_EQ(f.objects[0].passno, 6);
       // Setting passno to 6 on object 0 lifts max_pass from the standard 3 to 6.
       EXPECT_EQ(f.scene.max_pass, 6);
       ExpectVec(f.scene.lights[0].pos, 1, 2, 3);
     }},
    {"shared name edits the last", "material(twin).shine=42\nlight(twin).enabled=1\n",
     [](SceneFixture& f) {
       // Two materials and two lights share the name "twin". The check expects the later entry of
       // each pair to change and the earlier one to keep its value.
       f.materials[0].name = f.materials[1].name = Text("twin");
       f.scene.lights[2].name = f.scene.lights[5].name = Text("twin");
     },
     [](const SceneFixture& f) {
       EXPECT_EQ(+f.materials[1].shine, 42);
       EXPECT_EQ(+f.materials[0].shine, 10);
       EXPECT_EQ(f.scene.lights[5].enabled, 1);
       EXPECT_EQ(f.scene.lights[2].enabled, 0);
     }},
    {"line without parentheses", "material.shine=9\n", nullptr,
     [](const SceneFixture& f) { EXPECT_EQ(+f.materials[0].shine, 9); }},
    {"name cut at a parenthesis", "material(a)b).shine=4\n", [](SceneFixture& f) { f.materials[2].name = Text("a)b"); },
     [](const SceneFixture& f) {
       // The name is cut at the first ')', giving "a". No material has that name, so entry 0 takes
       // the edit, and the material really named "a)b" keeps its 12.
       EXPECT_EQ(+f.materials[2].shine, 12);
       EXPECT_EQ(+f.materials[0].shine, 4);  // the name came out as "a"
     }},
    {"flags", "material(mat0).textured=1\nmaterial(mat1).textured=0\nmaterial(mat2).receivelight=true\n"
              "material(mat1).envmap=\nobject(full).visible=1 \n",
     [](SceneFixture& f) { f.materials[1].textured = 1; },
     [](const SceneFixture& f) {
       EXPECT_EQ(+f.materials[0].textured, 1);
       EXPECT_EQ(+f.materials[1].textured, 0);
       // Flags convert as integers: "true", an empty value, and "1 " with its trailing blank all
       // give 0.
       EXPECT_EQ(+f.materials[2].receivelight, 0);
       EXPECT_EQ(+f.materials[1].envmap, 0);
       EXPECT_EQ(f.objects[0].visible, 0);
     }},
    {"triples", "material(mat0).ambient=1, 2, 3\nmaterial(mat1).diffuse=1 ,2,3\nmaterial(mat2).specular=1,2,3,4\n"
                "light(light4).diffuse=0.5,10,-2.25\n",
     nullptr,
     [](const SceneFixture& f) {
       ExpectVec(f.materials[0].ambient, 1, 2, 3);
       // The first part of "1 ,2,3" is "1 ", which the trailing blank makes 0. In the next row the
       // third part is "3,4", which also gives 0.
       ExpectVec(f.materials[1].diffuse, 0, 2, 3);
       ExpectVec(f.materials[2].specular, 1, 2, 0);
       ExpectVec(f.scene.lights[4].diffuse, 0.5f, 10, -2.25f);
     }},
    {"texts keep their blanks", "material(mat1).texturename= x.png\nmaterial(mat1).envmaptexture=e e.jpg\n"
                                "object(full).particletexture=p.png\n",
     nullptr,
     [](const SceneFixture& f) {
       // Text values are stored exactly as written, leading blank and inner blank included.
       EXPECT_EQ(f.materials[1].texturename.str(), " x.png");
       EXPECT_EQ(f.materials[1].envmaptexture.str(), "e e.jpg");
       EXPECT_EQ(f.objects[0].particle.particletexture.str(), "p.png");
     }},
    {"every material key", "material(mat0).envmap=1\nmaterial(mat0).transparency=0.5\nmaterial(mat0).utile=4\n"
                           "material(mat0).vtile=5\nmaterial(mat0).alphatest=0.25\nmaterial(mat0).flaresize=6\n"
                           "material(mat0).constantalpha=0.125\nmaterial(mat0).magtype=$3\n",
     nullptr,
     [](const SceneFixture& f) {
       const _qry_material& m = f.materials[0];
       EXPECT_EQ(+m.envmap, 1);
       EXPECT_EQ(+m.transparency, 0.5f);
       EXPECT_EQ(+m.utile, 4.0f);
       EXPECT_EQ(+m.vtile, 5.0f);
       EXPECT_EQ(+m.alphatest, 0.25f);
       EXPECT_EQ(+m.flaresize, 6.0f);
       EXPECT_EQ(+m.constantalpha, 0.125f);
       EXPECT_EQ(+m.magtype, 3);
     }},
    {"every object key", "object(texonly).material=0\nobject(texonly).rendermode=257\nobject(texonly).backfacecull=1\n"
                         "object(texonly).particleenabled=1\nobject(texonly).colorattrib=-1\n"
                         "object(texonly).newparticle=$10\nobject(texonly).power=2.5\nobject(texonly).size=0.5\n"
                         "object(texonly).deltapower=0.25\nobject(texonly).deltavector=1,2,3\n"
                         "object(texonly).deltavectorspread=4,5,6\nobject(texonly).color=0.5,0.25,1\n"
                         "object(texonly).colorspread=0.1,0.2,0.3\n",
     nullptr,
     [](const SceneFixture& f) {
       // Entry 1 is the object named texonly. rendermode 257 keeps its low byte, 1, which is
       // render_strip. colorattrib -1 becomes 255 as a byte.
       const _qry_object& o = f.objects[1];
       EXPECT_EQ(o.material, 0);
       EXPECT_EQ(+o.rendermode, +render_strip);
       EXPECT_EQ(o.backfacecull, 1);
       EXPECT_EQ(+o.particle.particleenabled, 1);
       EXPECT_EQ(+o.particle.colorattrib, 255);
       EXPECT_EQ(+o.particle.newparticle, 16);
       EXPECT_EQ(+o.particle.power, 2.5f);
       EXPECT_EQ(+o.particle.size, 0.5f);
       EXPECT_EQ(+o.particle.deltapower, 0.25f);
       ExpectVec(o.particle.deltavector, 1, 2, 3);
       ExpectVec(o.particle.deltavectorspread, 4, 5, 6);
       ExpectVec(o.particle.color, 0.5f, 0.25f, 1);
       ExpectVec(o.particle.colorspread, 0.1f, 0.2f, 0.3f);
     }},
    {"every light key", "light(light3).enabled=1\nlight(light3).pos=1,2,3\nlight(light3).ambient=4,5,6\n"
                        "light(light3).specular=7,8,9\n",
     nullptr,
     [](const SceneFixture& f) {
       const _qry_light& l = f.scene.lights[3];
       EXPECT_EQ(l.enabled, 1);
       ExpectVec(l.pos, 1, 2, 3);
       ExpectVec(l.ambient, 4, 5, 6);
       ExpectVec(l.specular, 7, 8, 9);
     }},
    {"last match wins", "material(mat2).shine=1\nmaterial(mat2).shine=2\ncamerafov=1\ncamerafov=2\n", nullptr,
     [](const SceneFixture& f) {
       EXPECT_EQ(+f.materials[2].shine, 2);
       // Both kinds of setting keep the value from the last line that names them.
       EXPECT_EQ(f.scene.camerafov, 2.0f);
     }},
    {"passes raise and keep max_pass", "object(full).passno=9\nobject(negative).passno=-7\n", nullptr,
     [](const SceneFixture& f) { EXPECT_EQ(f.scene.max_pass, 9); }},
    {"negative passes leave max_pass at 0",
     "object(full).passno=-1\nobject(texonly).passno=-2\nobject(negative).passno=%11111111111111111111111111111111\n",
     nullptr, [](const SceneFixture& f) { EXPECT_EQ(f.scene.max_pass, 0); }},
    {"255 characters of a long line", kLong + "\ncameranear=4\n", nullptr,
     [](const SceneFixture& f) {
       // This is the 228 'a's of kLong: the part of the line after character 255 is read neither
       // as a name nor as a line of its own.
       EXPECT_EQ(f.materials[0].texturename.str(), std::string(228, 'a'));
       EXPECT_EQ(f.scene.camerafov, 0.9f);  // the rest of the line is not a line of its own
       EXPECT_EQ(f.scene.cameranear, 4.0f);
     }},
    {"carriage returns alone", "camerafov=1\rcameranear=2\rcamerafar=3", nullptr,
     [](const SceneFixture& f) {
       // A lone carriage return ends a line just as a line feed does, and the last line needs no
       // ending.
       EXPECT_EQ(f.scene.camerafov, 1.0f);
       EXPECT_EQ(f.scene.cameranear, 2.0f);
       EXPECT_EQ(f.scene.camerafar, 3.0f);
     }},
    {"carriage return and line feed", "camerafov=1\r\ncameranear=2\r\n\r\ncamerafar=3\r\n", nullptr,
     [](const SceneFixture& f) {
       // A carriage return with a line feed counts as one line end, and the empty line between
       // them does nothing.
       EXPECT_EQ(f.scene.camerafov, 1.0f);
       EXPECT_EQ(f.scene.cameranear, 2.0f);
       EXPECT_EQ(f.scene.camerafar, 3.0f);
     }},
    {"unknown keys and kinds change nothing",
     "material(mat0).bogus=5\nmaterials(mat0).shine=5\nobject(full).name=x\nlight(light0).position_key_count=4\n"
     "material(mat0).datatype=1\nmaterial(mat0).texture_id=3\n",
     nullptr, nullptr},
    // The Windows text reader stops at character 26; on Linux it is an ordinary character.
    {"end-of-file mark", "cameranear=3\n\x1a" "camerafov=2\ncamerafar=4\n", nullptr,
     [](const SceneFixture& f) {
       EXPECT_EQ(f.scene.cameranear, 3.0f);
       // On a platform that reads past the mark, this line begins with character 26, so its word
       // matches no key. Either way camerafov keeps its 0.9.
       EXPECT_EQ(f.scene.camerafov, 0.9f);
       EXPECT_EQ(f.scene.camerafar, kEndMarkEndsTheFile ? 900.0f : 4.0f);
     }},
    {"empty file", "", nullptr, [](const SceneFixture& f) { EXPECT_EQ(f.scene.max_pass, 3); }},
};

TEST_F(CfgFileTest, FilesEditTheScene) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.what);
    // Both scenes are built the same way and get the same setup, so before differs from f only by
    // what the file does.
    SceneFixture f;
    BuildStandardScene(f);
    if (c.setup) c.setup(f);
    SceneFixture before;
    BuildStandardScene(before);
    if (c.setup) c.setup(before);
    // Each case overwrites the same file inside the test's own directory, so no case reads
    // another's lines.
    WriteText("scene.cfg", c.text);
    _qry_loadcfg(f.scene, "scene.cfg");
    if (c.check) {
      c.check(f);
    } else {
      // No check means the case must leave every recorded byte as it was.
      EXPECT_EQ(RecordBytes(f), RecordBytes(before));
    }
  }
}

// A zero-initialised scene has no materials or objects. Their lines have to be skipped, while the
// light line still reaches entry 0 because z matches no light name. max_pass goes from 5 to 0
// because there is no object to raise it.
TEST_F(CfgFileTest, ScenesWithoutMaterialsOrObjectsIgnoreTheirLines) {
  _qry_scene s{};
  s.max_pass = 5;
  WriteText("bare.cfg", "material(x).shine=1\nmaterial.ambient=1,2,3\nobject(x).passno=4\nobject(y).material=0\n"
                        "light(z).enabled=1\n");
  _qry_loadcfg(s, "bare.cfg");
  EXPECT_EQ(s.max_pass, 0);
  EXPECT_EQ(s.lights[0].enabled, 1);
}

// Each case must end the process with exit code 1 and a message. The messages are regular
// expressions, which is why parentheses and dots are escaped. A material index is fatal whether it
// runs past the scene's materials or is negative.
TEST_F(CfgFileTest, FatalCases) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"object(full).passno=1.5\n", "box: Config file \\(bad.cfg\\) holds a value that is not a whole number: 1\\.5"},
      {"object(full).colorattrib=x\n", "box: Config file \\(bad.cfg\\) holds a value that is not a whole number: x"},
      {"object(full).material=3\n", "box: Config file \\(bad.cfg\\) gives object full a material the scene does not have: 3"},
      {"object(full).material=-1\n", "box: Config file \\(bad.cfg\\) gives object full a material the scene does not have: -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The file is written before EXPECT_EXIT, so the child process finds it when it runs the
    // statement.
    WriteText("bad.cfg", c.text);
    EXPECT_EXIT(
        {
          SceneFixture f;
          BuildStandardScene(f);
          _qry_loadcfg(f.scene, "bad.cfg");
        },
        ::testing::ExitedWithCode(1), c.message);
  }
  // A missing file is fatal in the same way, and the message names the path.
  EXPECT_EXIT(
      {
        _qry_scene s{};
        _qry_loadcfg(s, "3DData/missing.cfg");
      },
      ::testing::ExitedWithCode(1), "box: Config file \\(3DData/missing.cfg\\) not found\\.");
}

}  // namespace
