// The program body on the GL call recorder with the fake platform: the show's own scenes and images
// loaded through the real loading sequence (texture-loader module included), then frames drawn at
// chosen times and read back from the recorded calls.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "demo.h"
#include "fake_platform.h"
#include "gl_recorder.h"
#include "kstutils.h"
#include "txman.h"
#include "wm.h"

namespace {

// Used for the EndLogo alpha that the schedule expects while the final fade runs.
constexpr double kPi = 3.14159265358979323846;

// Handles the overlays are bound with in these tests, far from the ones the scenes' textures get,
// so a bind names its image beyond doubt.
const std::map<std::string, int32_t*> kImages = {
    {"KDLogo", &KDLogo},     {"D2", &D2},             {"IL", &IL},
    {"IL2", &IL2},           {"NW", &NW},             {"EndLogo", &EndLogo},
    {"Credits1", &Credits1}, {"Credits2", &Credits2}, {"Credits3", &Credits3},
    {"Credits4", &Credits4}, {"Greets", &Greets}};

// Overwrites the loaded handles with 5001 onwards in the map's key order. Credits1 to Credits4 get
// 5001 to 5004, D2 gets 5005 and NW gets 5011. It must run after loading and before drawing.
void UseMarkedImageHandles() {
  int32_t h = 5001;
  for (const auto& image : kImages) *image.second = h++;
}

// Handles outside the table, such as scene textures, give an empty name and are not counted as
// overlays.
std::string ImageOf(int64_t handle) {
  for (const auto& image : kImages) {
    if (*image.second == handle) return image.first;
  }
  return "";
}

// The working directory and BaseDir make the show's relative paths resolve. The recorder is
// installed before txman_init, the frame-buffer texture and LoadShow, so their GL calls are
// recorded.
void LoadModuleAndShow() {
  ASSERT_EQ(chdir(NW_RUN_DIR), 0);
  BaseDir = Text(std::string(NW_RUN_DIR) + "/");
  SysTLInit();
  GLRecorderInstall();
  txman_init();
  _qry_initframebuffer();
  LoadShow();
}

_qry_scene* const kAllScenes[] = {&Scene, &Scene1, &Scene2, &Scene3, &Scene4, &Scene5};

// Each scene's particle pool is freed before the scene itself.
void FreeShow() {
  for (_qry_scene* s : kAllScenes) {
    _qry_freeparticles(*s);
    _qry_free(*s);
  }
}

class ShowOnRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    // The globals shared by the loop and loading are reset, since a previous test may have left
    // them advanced or left Quit set.
    PP = 0;
    Frame = 0;
    Quit = false;
    LoadModuleAndShow();
    // An ASSERT inside LoadModuleAndShow only returns from that helper, so its failure is checked
    // here to stop the test.
    ASSERT_FALSE(HasFatalFailure());
  }
  void TearDown() override { FreeShow(); }
};

// What a frame drew over its part: overlay images in order, each with the colour it was drawn in
// (alpha of glColor4f, grey of glColor3f), and the fade as the pseudo image "fade".
struct Overlay {
  std::string image;
  double colour;
};

// Walks the calls once, remembering the last colour set. Each bind of a marked image becomes an
// overlay with that colour, except KDLogo and D2, which ExpectPartDrawn checks as parts of their
// own parts. A black glColor4f followed at once by glDisable of GL_TEXTURE_2D counts as the fade,
// recorded with its alpha. The colour stays -1 until the first colour call.
std::vector<Overlay> OverlaysOf(const std::vector<GLCall>& calls) {
  std::vector<Overlay> out;
  double colour = -1;
  for (size_t k = 0; k < calls.size(); ++k) {
    const GLCall& c = calls[k];
    if (c.name == "glColor4f") colour = c.f(3);
    if (c.name == "glColor3f") colour = c.f(0);
    const bool fade = c.name == "glColor4f" && c.f(0) == 0 && c.f(1) == 0 && c.f(2) == 0 &&
                      k + 1 < calls.size() && calls[k + 1].name == "glDisable" &&
                      calls[k + 1].i(0) == GL_TEXTURE_2D;
    if (fade) out.push_back({"fade", c.f(3)});
    if (c.name == "glBindTexture") {
      const std::string image = ImageOf(c.i(1));
      if (!image.empty() && image != "KDLogo" && image != "D2") out.push_back({image, colour});
    }
  }
  return out;
}

// Renders the scene at t and returns the camera that this render leaves in CamPosition.
_qry_vector CameraAt(_qry_scene& scene, float t) {
  _qry_rendersceneanim(scene, t);
  return CamPosition;
}

struct PartCase {
  int32_t frame;
  const char* part;
  float x;
  std::vector<Overlay> overlays;  // greetings: colour not checked (-1)
};

// x is the frame minus the origin of its part, so 46000 lies 7000 into RenderPart2, which starts
// at 39000. NW's alpha rises by 1/3000 per frame from x 7000 to 10000, then falls over
// RenderPart3's first 3000 frames. The fade alpha rises from frame 220000 at the same rate, giving
// 0.5 at 221500 and 4/3 at 224000.
const std::vector<PartCase> kSchedule = {
    {38999, "RenderPart1", 38999, {{"IL", 1}}},
    {39000, "RenderPart2", 0, {{"IL", 1}}},
    {46000, "RenderPart2", 7000, {{"NW", 0}, {"IL", 1}}},
    {48999, "RenderPart2", 9999, {{"NW", 2999.0 / 3000}, {"IL", 1}}},
    {49000, "RenderPart3", 0, {{"NW", 1}, {"IL", 1}}},
    {51999, "RenderPart3", 2999, {{"NW", 1 / 3000.0}, {"IL", 1}}},
    {52000, "RenderPart3", 3000, {{"IL", 1}}},
    {65000, "RenderPart4", 200, {{"IL", 1}, {"IL2", 1}}},
    {70000, "RenderPart4", 5200, {{"IL", 1}, {"IL2", 1}, {"Greets", -1}}},
    {85000, "RenderPart4", 20200, {{"IL", 1}, {"IL2", 1}}},
    {91000, "RenderPart5", 0, {{"IL", 1}}},
    {108500, "RenderPart5B", 17500, {{"IL", 1}}},
    {130000, "RenderPart6", 0, {{"IL", 1}}},
    {168500, "RenderPart7", 0, {{"IL", 1}}},
    {170000, "RenderPart7", 1500, {{"IL", 1}, {"Credits1", 0}}},
    {175000, "RenderPart7", 6500, {{"IL", 1}, {"Credits1", 1}}},
    {180000, "RenderPart7", 11500, {{"IL", 1}, {"Credits2", 0}}},
    {195000, "RenderPart7", 26500, {{"IL", 1}, {"Credits3", 1}}},
    {205000, "RenderPart7", 36500, {{"IL", 1}, {"Credits4", 1}}},
    {210000, "RenderPart7", 41500, {{"IL", 1}}},
    {214000, "RenderPart7", 45500, {{"IL", 1}, {"EndLogo", 0}}},
    {219000, "RenderPart7", 50500, {{"IL", 1}, {"EndLogo", 1}}},
    {220000, "RenderPart7", 51500, {{"IL", 1}, {"fade", 0}, {"EndLogo", std::sin(0.6 * kPi)}}},
    {221500, "RenderPart7", 53000, {{"IL", 1}, {"fade", 0.5}, {"EndLogo", std::sin(0.75 * kPi)}}},
    {224000, "RenderPart7", 55500, {{"IL", 1}, {"fade", 4.0 / 3}, {"EndLogo", 0}}},
};

// Counts calls with this name and exactly this many arguments whose values all lie within 1e-6 of
// args, so float arguments such as 1.02 still match.
int CountCalls(const std::vector<GLCall>& calls, const char* name, std::initializer_list<double> args) {
  int n = 0;
  for (const GLCall& c : calls) {
    if (c.name != name || c.args.size() != args.size()) continue;
    size_t k = 0;
    bool same = true;
    for (double a : args) same = same && std::abs(c.f(k++) - a) < 1e-6;
    n += same;
  }
  return n;
}

// The part's own marks in the recorded calls, and the camera its last scene render left.
void ExpectPartDrawn(const PartCase& c, const std::vector<GLCall>& calls, _qry_vector camera) {
  const std::string part = c.part;
  const float x = c.x;
  const bool feedback = part == "RenderPart3" || part == "RenderPart5" || part == "RenderPart5B";
  // Feedback parts render into a 256 by 256 viewport and restore 640 by 480, once each. Only
  // RenderPart5B binds D2, and only RenderPart3 scales by 1.02, eight times.
  EXPECT_EQ(CountCalls(calls, "glViewport", {0, 0, 256, 256}), feedback ? 1 : 0);
  EXPECT_EQ(CountCalls(calls, "glViewport", {0, 0, 640, 480}), feedback ? 1 : 0);
  EXPECT_EQ(CountCalls(calls, "glBindTexture", {GL_TEXTURE_2D, double(D2)}), part == "RenderPart5B" ? 1 : 0);
  EXPECT_EQ(CountCalls(calls, "glScalef", {1.02, 1.02, 1.02}), part == "RenderPart3" ? 8 : 0);

  if (part == "RenderPart1") {
    ASSERT_EQ(calls[0].name, "glBindTexture");
    EXPECT_EQ(calls[0].i(1), KDLogo);
    // At frame 38999, x is 38999, so the grey is 1 - sin(2.8666) + 0.05, about 0.78, and part 1
    // sets it 19 times.
    const double tim2 = 1 - std::sin((x + 4000) / 15000.0) + 0.05;
    EXPECT_EQ(CountCalls(calls, "glColor3f", {tim2, tim2, tim2}), 19);
    return;
  }
  if (part == "RenderPart5" || part == "RenderPart5B") {
    // The alpha maps sin into the range 0 to 1, so x = 0 gives 0.5.
    const double a = (std::sin(x / 1600.0) + 1) / 2;
    EXPECT_EQ(CountCalls(calls, "glColor4f", {1, 1, 1, a}), 1);
  }
  struct LastRender {
    const char* part;
    _qry_scene* scene;
    float t;
  };
  // The time at which each part last renders its scene, derived from x. For example, RenderPart7
  // at x 45500 renders Scene5 at about 2527.8.
  const LastRender renders[] = {
      {"RenderPart2", &Scene, x / 8},           {"RenderPart3", &Scene1, x / 32},
      {"RenderPart4", &Scene2, x / 16.7f},      {"RenderPart5", &Scene3, 1000 - x / 85},
      {"RenderPart5B", &Scene3, 1000 - x / 85}, {"RenderPart6", &Scene4, (x + 9000) / 51},
      {"RenderPart7", &Scene5, x / 18},
  };
  for (const LastRender& r : renders) {
    if (part != r.part) continue;
    // Rendering again at the same time must leave the same camera that the frame left.
    const _qry_vector expected = CameraAt(*r.scene, r.t);
    EXPECT_FLOAT_EQ(camera.x, expected.x);
    EXPECT_FLOAT_EQ(camera.y, expected.y);
    EXPECT_FLOAT_EQ(camera.z, expected.z);
  }
}

TEST_F(ShowOnRecorder, ScheduleRunsOnePartAndItsOverlaysPerFrame) {
  UseMarkedImageHandles();
  for (const PartCase& c : kSchedule) {
    SCOPED_TRACE("Frame " + std::to_string(c.frame));
    const TimelinePart& part = TimelinePartAt(c.frame);
    EXPECT_STREQ(part.name, c.part);
    EXPECT_EQ(static_cast<float>(c.frame - part.origin), c.x);

    // Cleared so that only this frame's calls are read back.
    glRecorder.calls.clear();
    Frame = c.frame;
    DrawFrame();
    // Copied because ExpectPartDrawn renders scenes again to find the expected camera.
    const std::vector<GLCall> calls = glRecorder.calls;
    ExpectPartDrawn(c, calls, CamPosition);

    const std::vector<Overlay> got = OverlaysOf(calls);
    ASSERT_EQ(got.size(), c.overlays.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].image, c.overlays[k].image);
      // A negative expected colour marks an overlay whose colour is not checked, as for the
      // greetings.
      if (c.overlays[k].colour < 0) continue;
      EXPECT_NEAR(got[k].colour, c.overlays[k].colour, 1e-5) << got[k].image;
    }
  }
}

// The strip shows a quarter of the image and has scrolled half way through it 7500 ms later.
TEST_F(ShowOnRecorder, GreetingsStripScrollsAndFadesAtItsEdges) {
  UseMarkedImageHandles();
  for (int32_t frame : {70000, 77500}) {
    glRecorder.calls.clear();
    Frame = frame;
    DrawFrame();
    const std::vector<GLCall>& calls = glRecorder.calls;
    size_t k = 0;
    while (k < calls.size() && !(calls[k].name == "glBindTexture" && calls[k].i(1) == Greets)) ++k;
    ASSERT_LT(k, calls.size());
    std::vector<double> t, grey;
    for (; k < calls.size(); ++k) {
      if (calls[k].name == "glTexCoord2f") t.push_back(calls[k].f(1));
      if (calls[k].name == "glColor3f") grey.push_back(calls[k].f(0));
      if (calls[k].name == "glBindTexture" && calls[k].i(1) == EndLogo) break;
    }
    // u is the scroll position: 0 at 70000 and 0.5 at 77500, which is 7500 ms into a 15000 ms
    // scroll. The strip is two quads, each an eighth of the image wide, with grey 0 at the outer
    // edges and 1 in the middle.
    const double u = (frame - 70000) / 15000.0;
    const std::vector<double> want_t = {u, u + 0.125, u + 0.125, u, u + 0.125, u + 0.25, u + 0.25, u + 0.125};
    ASSERT_EQ(t.size(), want_t.size());
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], want_t[i], 1e-6) << i;
    EXPECT_EQ(grey, (std::vector<double>{0, 1, 1, 0, 1, 0, 0, 1}));
    // Drawing the strip leaves Fram at the frame minus 70000.
    EXPECT_EQ(Fram, frame - 70000);
  }
}

TEST_F(ShowOnRecorder, LoadingDrewThirtyFiveBarStepsAndWhitenedTheParticleFlares) {
  // Each of the 35 bar steps shows the frame once, so the window updates equal the steps.
  EXPECT_EQ(PP, 35);
  EXPECT_EQ(fakeWm.update_calls, 35);
  ASSERT_GT(Scene1.object_count, 0);
  for (int i = 0; i < Scene1.object_count; ++i) {
    for (float c : Scene1.objects[i].flare_color) EXPECT_EQ(c, 1.0f) << "object " << i;
  }
  // The eleven images are live textures with the linear filter, one each.
  const char* const files[] = {"Textures/kdlogo.tga", "Textures/difuse-light-blue.jpg",
                               "Textures/interlaci.jpg", "Textures/keret.jpg", "Textures/nightwane.jpg",
                               "Textures/endlogo.jpg", "Textures/code.jpg", "Textures/3d.jpg",
                               "Textures/gfx.jpg", "Textures/music.jpg", "Textures/gracs.jpg"};
  // The real handles from loading are compared here, since this test does not mark them.
  const int32_t handles[] = {KDLogo, D2, IL, IL2, NW, EndLogo, Credits1, Credits2, Credits3, Credits4, Greets};
  for (size_t i = 0; i < std::size(files); ++i) {
    int found = 0;
    for (const txman_texture& slot : Textures) {
      if (slot.free || slot.name.view() != files[i]) continue;
      ++found;
      EXPECT_EQ(slot.gl_name, handles[i]) << files[i];
      EXPECT_EQ(slot.type, filter_linear) << files[i];
    }
    EXPECT_EQ(found, 1) << files[i];
  }
}

TEST_F(ShowOnRecorder, ShutdownHandsBackEveryTextureAndFreesTheScenes) {
  // Counted first so that only the deletes made by shutdown raise the count.
  const int deletes_before = GLCallCount("glDeleteTextures");
  DemoShutdown();
  for (const txman_texture& slot : Textures) EXPECT_TRUE(slot.free) << slot.name.str();
  EXPECT_GT(GLCallCount("glDeleteTextures"), deletes_before);
  for (_qry_scene* s : kAllScenes) {
    EXPECT_EQ(s->file_buffer, nullptr);
    EXPECT_EQ(s->objects, nullptr);
  }
  EXPECT_EQ(fakeWm.done_calls, 1);
}

// One pass with Escape held: its frame is drawn and shown, then the loop ends.
TEST_F(ShowOnRecorder, HeldEscapeEndsTheLoopAfterOneFullPass) {
  UseMarkedImageHandles();
  fakeWm.update_calls = 0;
  glRecorder.calls.clear();
  // Escape, key 27, is held during the loop and released afterwards so that no later test sees it
  // held.
  wmKeyTable[27] = 1;
  // The clock starts now, so the single pass draws a frame less than 1000 ms in.
  Timer = timeGetTime();
  DemoLoop();
  wmKeyTable[27] = 0;
  EXPECT_TRUE(Quit);
  EXPECT_EQ(fakeWm.update_calls, 1);
  EXPECT_LT(Frame, 1000);
  // Exactly one IL bind means exactly one frame was drawn.
  EXPECT_EQ(CountCalls(glRecorder.calls, "glBindTexture", {GL_TEXTURE_2D, double(IL)}), 1);
}

// The end test sees the Frame of the pass before, so the last frame lies at or just past the end.
TEST_F(ShowOnRecorder, LastPassDrawsAFrameAtOrJustPastTheEnd) {
  UseMarkedImageHandles();
  fakeWm.update_calls = 0;
  // The clock is set 223990 ms back, so the loop starts close to the end and stops by reaching it
  // rather than by Escape, leaving Quit false.
  Timer = timeGetTime() - 223990;
  Frame = 0;
  DemoLoop();
  EXPECT_FALSE(Quit);
  EXPECT_GE(Frame, kShowLength);
  EXPECT_LT(Frame, kShowLength + 1000);
  EXPECT_GE(fakeWm.update_calls, 1);
}

TEST_F(ShowOnRecorder, FeedbackLayerIsTintedByTheFirstMaterial) {
  ASSERT_GT(Scene3.material_count, 0);
  glRecorder.calls.clear();
  RenderPreFrame();
  _qry_vector d;
  // The diffuse colour is copied out of the packed material record with memcpy rather than read
  // through a reference that may be misaligned.
  std::memcpy(&d, reinterpret_cast<const char*>(Scene3.materials) + offsetof(_qry_material, diffuse), sizeof d);
  ASSERT_FALSE(glRecorder.calls.empty());
  // The tint must be the first call that RenderPreFrame makes.
  const GLCall& c = glRecorder.calls[0];
  ASSERT_EQ(c.name, "glColor3f");
  EXPECT_EQ(c.f(0), d.x);
  EXPECT_EQ(c.f(1), d.y);
  EXPECT_EQ(c.f(2), d.z);
}

// A scene without materials adds no trail instead of reading a material that is not there.
TEST_F(ShowOnRecorder, FeedbackLayerOfASceneWithoutMaterialsIsBlack) {
  const int32_t count = Scene3.material_count;
  Scene3.material_count = 0;
  glRecorder.calls.clear();
  RenderPreFrame();
  // Restored before any assertion, because a failing ASSERT returns at once and TearDown would
  // then free the scene with a count of zero.
  Scene3.material_count = count;
  ASSERT_FALSE(glRecorder.calls.empty());
  EXPECT_EQ(glRecorder.calls[0].text(), "glColor3f(0, 0, 0)");
}

TEST(Percent, DrawsOneBarStepInTheListedOrder) {
  FakeWmReset();
  GLRecorderInstall();
  // With PP at 17, one step draws the dark full-width frame, then the white bar inside it with its
  // right edge at 0.02, and turns back on the state it turned off first.
  PP = 17;
  Percent();
  const std::vector<std::string> want = {
      "glDisable(2896)", "glColor3f(1, 1, 1)", "glDisable(3553)",
      "glMatrixMode(5889)", "glLoadIdentity()", "glMatrixMode(5888)", "glLoadIdentity()",
      "glMatrixMode(5890)", "glLoadIdentity()", "glDisable(2929)", "glDisable(3042)",
      "glColor3f(0.6, 0.6, 0.7)", "glBegin(7)",
      "glTexCoord2f(1, 0)", "glVertex3f(0.99, 0.1, 0)", "glTexCoord2f(1, 1)", "glVertex3f(0.99, -0.1, 0)",
      "glTexCoord2f(0, 1)", "glVertex3f(-0.99, -0.1, 0)", "glTexCoord2f(0, 0)", "glVertex3f(-0.99, 0.1, 0)",
      "glEnd()", "glColor3f(1, 1, 1)", "glBegin(7)",
      "glTexCoord2f(1, 0)", "glVertex3f(0.02, 0.09, 0)", "glTexCoord2f(1, 1)", "glVertex3f(0.02, -0.09, 0)",
      "glTexCoord2f(0, 1)", "glVertex3f(-0.98, -0.09, 0)", "glTexCoord2f(0, 0)", "glVertex3f(-0.98, 0.09, 0)",
      "glEnd()", "glEnable(3553)", "glEnable(2929)", "glEnable(2896)"};
  EXPECT_EQ(GLCallTexts(), want);
  EXPECT_EQ(PP, 18);
  EXPECT_EQ(fakeWm.update_calls, 1);
}

// Start-up on the recorder: the OpenGL defaults come first, then the frame-buffer texture, which
// exists before any scene asks for textures; the clock starts after loading.
TEST(Startup, SetsTheGLDefaultsThenTheFrameBufferTextureThenLoads) {
  FakeWmReset();
  ASSERT_EQ(chdir(NW_RUN_DIR), 0);
  BaseDir = Text(std::string(NW_RUN_DIR) + "/");
  SysTLInit();
  GLRecorderInstall();
  DemoStartup();
  // Read right after start-up so that Timer can be checked to lie within 1000 ms of now, showing
  // the clock started after loading.
  const uint32_t now = timeGetTime();
  const std::vector<std::string> texts = GLCallTexts();
  const std::vector<std::string> defaults = {
      "glClear(16640)", "glClearColor(0.1, 0.1, 0.1, 0)", "glClearDepth(1)", "glDepthFunc(513)",
      "glEnable(2929)", "glHint(3155, 4354)", "glHint(3152, 4354)", "glEnable(2977)", "glEnable(2896)"};
  ASSERT_GE(texts.size(), defaults.size());
  // The first recorded calls must be the defaults, in this order.
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + defaults.size()), defaults);
  EXPECT_EQ(fakeWm.init_calls, 1);
  // The recorder hands out texture names from 1: the first one made is the frame buffer's.
  EXPECT_EQ(_qry_frame_buffer_texture, 1);
  EXPECT_EQ(PP, 35);
  // This is an unsigned subtraction, so a Timer later than now would wrap to a huge value and
  // fail.
  EXPECT_LE(now - Timer, 1000u);
  // Start-up loads the scenes, so they are freed here, as TearDown does in the fixture.
  FreeShow();
}

// Both are optional entry points of the module: a module without them leaves their variables nil,
// and start-up goes on without the call instead of jumping to nil.
TEST(Startup, GoesOnWhenTheModuleLacksQualityAndByteOrder) {
  FakeWmReset();
  ASSERT_EQ(chdir(NW_RUN_DIR), 0);
  BaseDir = Text(std::string(NW_RUN_DIR) + "/");
  SysTLInit();
  // Both entry points are cleared after the module is loaded, leaving them nil as a module without
  // them would.
  txSetQuality = nullptr;
  txSetByteOrder = nullptr;
  GLRecorderInstall();
  DemoStartup();
  // Loading still ran all 35 steps.
  EXPECT_EQ(PP, 35);
  FreeShow();
}

}  // namespace
