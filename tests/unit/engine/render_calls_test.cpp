// The renderer, the flare probe and sprites and one particle step, call by call on the GL recorder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "fake_platform.h"
#include "gl_recorder.h"
#include "render_scene.h"
#include "spline_qry.h"

namespace {

using Calls = std::vector<std::string>;

// Every test starts with a fresh fake window, fresh engine units and an empty GL call list.
// Installing the recorder again, as many tests do right before the call under test, drops the
// calls made while the scene was built and linked; the frame-buffer loop depends on this to get an
// exact list each round.
class RenderCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    quarry_unit_init();
    spline_qry_unit_init();
    GLRecorderInstall();
  }
};

// True when `part` appears in `all` as one unbroken run.
bool HasRun(const Calls& all, const Calls& part) {
  // std::search finds the first place where part appears back to back, with no other call in
  // between.
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

// Each call ends in a newline, so a failed EXPECT_EQ on the joined strings prints one call per
// line.
std::string Joined(const Calls& calls) {
  std::string s;
  for (const std::string& c : calls) s += c + "\n";
  return s;
}

// The red channel of every glColor4f: each object of these scenes has its own ambient red.
std::vector<double> DrawOrder() {
  // Rounding to two decimals lets float reds such as 0.1f * 3 (about 0.3000000119) equal the
  // doubles 0.3 written in the cases.
  std::vector<double> reds;
  for (const GLCall& c : GLCallsNamed("glColor4f")) reds.push_back(std::round(c.f(0) * 100) / 100);
  return reds;
}

// The camera set-up for a default RenderScene: 51.5662 degrees is the 0.9 radian field of view,
// with an aspect of 4/3, near 1 and far 100. The eye is at (0, 0, 10), looking at the origin with
// z up.
const Calls kCamera = {
    "glEnable(GL_DEPTH_TEST)", "glMatrixMode(GL_TEXTURE)", "glLoadIdentity()", "glMatrixMode(GL_PROJECTION)",
    "glLoadIdentity()", "gluPerspective(51.5662, 1.33333, 1, 100)", "glScalef(1, 1, 1)",
    "glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "gluLookAt(0, 0, 10, 0, 0, 0, 0, 0, 1)",
};

// One unlit, untextured, unculled triangle with only a vertex array. The ambient colour (0.5,
// 0.25, 1) comes from AddMaterial. The texture matrix is scaled by (1, -1, 1), and the colour goes
// out with alpha 1 before three indices are drawn as triangles.
const Calls kPlainObject = {
    "glMatrixMode(GL_MODELVIEW)",
    "glPushMatrix()",
    "glDisable(GL_CULL_FACE)",
    "glDisable(GL_LIGHTING)",
    "glDisable(GL_TEXTURE_2D)",
    "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, {0.5, 0.25, 1, 1})",
    "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, {0.5, 0.5, 0.5, 1})",
    "glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, {0.25, 0.25, 0.25, 1})",
    "glShadeModel(GL_SMOOTH)",
    "glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 8)",
    "glMatrixMode(GL_TEXTURE)",
    "glLoadIdentity()",
    "glScalef(1, -1, 1)",
    "glEnableClientState(GL_VERTEX_ARRAY)",
    "glVertexPointer(3, GL_FLOAT, 12, ptr)",
    "glColor4f(0.5, 0.25, 1, 1)",
    "glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)",
    "glDisableClientState(GL_VERTEX_ARRAY)",
    "glMatrixMode(GL_MODELVIEW)",
    "glPopMatrix()",
};

// The object MakeFull produces, drawn at frame 5. The keys (1,2,3) at frame 0 and (11,12,13) at
// frame 10 give the halfway translation (6,7,8). The tiles give glScalef(2, -3, 1) and the
// constant alpha gives the colour alpha 0.75. After the main draw, a second pass draws again with
// vertices and normals only: environment texture 9, sphere mapping, depth test GL_EQUAL and
// additive blending, then it restores GL_LEQUAL and switches the texture generation and blending
// back off.
const Calls kFullObject = {
    "glMatrixMode(GL_MODELVIEW)",
    "glPushMatrix()",
    "glTranslatef(6, 7, 8)",
    "glEnable(GL_CULL_FACE)",
    "glCullFace(GL_BACK)",
    "glEnable(GL_LIGHTING)",
    "glEnable(GL_TEXTURE_2D)",
    "glBindTexture(GL_TEXTURE_2D, 5)",
    "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP)",
    "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP)",
    "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, {0.5, 0.25, 1, 1})",
    "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, {0.5, 0.5, 0.5, 1})",
    "glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, {0.25, 0.25, 0.25, 1})",
    "glShadeModel(GL_SMOOTH)",
    "glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 8)",
    "glMatrixMode(GL_TEXTURE)",
    "glLoadIdentity()",
    "glScalef(2, -3, 1)",
    "glEnableClientState(GL_VERTEX_ARRAY)",
    "glVertexPointer(3, GL_FLOAT, 12, ptr)",
    "glEnableClientState(GL_NORMAL_ARRAY)",
    "glNormalPointer(GL_FLOAT, 12, ptr)",
    "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
    "glTexCoordPointer(2, GL_FLOAT, 8, ptr)",
    "glEnableClientState(GL_COLOR_ARRAY)",
    "glColorPointer(3, GL_FLOAT, 12, ptr)",
    "glColor4f(0.5, 0.25, 1, 0.75)",
    "glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)",
    "glDisableClientState(GL_VERTEX_ARRAY)",
    "glDisableClientState(GL_NORMAL_ARRAY)",
    "glDisableClientState(GL_TEXTURE_COORD_ARRAY)",
    "glDisableClientState(GL_COLOR_ARRAY)",
    "glEnable(GL_TEXTURE_2D)",
    "glBindTexture(GL_TEXTURE_2D, 9)",
    "glEnable(GL_TEXTURE_GEN_S)",
    "glEnable(GL_TEXTURE_GEN_T)",
    "glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP)",
    "glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP)",
    "glDepthFunc(GL_EQUAL)",
    "glEnable(GL_BLEND)",
    "glBlendFunc(GL_ONE, GL_ONE)",
    "glEnableClientState(GL_VERTEX_ARRAY)",
    "glVertexPointer(3, GL_FLOAT, 12, ptr)",
    "glEnableClientState(GL_NORMAL_ARRAY)",
    "glNormalPointer(GL_FLOAT, 12, ptr)",
    "glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)",
    "glDisableClientState(GL_VERTEX_ARRAY)",
    "glDisableClientState(GL_NORMAL_ARRAY)",
    "glDepthFunc(GL_LEQUAL)",
    "glDisable(GL_TEXTURE_GEN_S)",
    "glDisable(GL_TEXTURE_GEN_T)",
    "glDisable(GL_BLEND)",
    "glMatrixMode(GL_MODELVIEW)",
    "glPopMatrix()",
};

// An empty exact list counts only when runs and absent are empty too. In that case the whole call
// list must be empty, which is how the out-of-range cases assert that nothing was drawn.
struct ObjectCase {
  const char* name;
  std::function<void(RenderScene&)> edit;  // on a scene of one plain triangle
  int32_t index;
  Calls exact;             // the whole call list, when given
  std::vector<Calls> runs;  // unbroken runs the call list holds
  Calls absent;            // entry points never called
};

// Turns on every feature that kFullObject lists: texture 5 with clamping, lighting, tiling 2 by 3,
// alpha 0.75, environment texture 9, all four arrays, back-face culling and a two-key track for
// mesh 0.
void MakeFull(RenderScene& r) {
  _qry_material& m = r.materials[0];
  m.textured = 1;
  m.texture_id = 5;
  m.texturewrap = wrap_clamp;
  m.receivelight = 1;
  m.utile = 2;
  m.vtile = 3;
  m.constantalpha = 0.75f;
  m.envmap = 1;
  m.envmap_texture_id = 9;
  _qry_object& o = r.objects[0];
  o.has_normals = o.has_texcoords = o.has_colors = 1;
  o.backfacecull = 1;
  r.meshes[0].keys = {{0, 1, 2, 3}, {10, 11, 12, 13}};
}

const ObjectCase kObjectCases[] = {
    {"plain triangles", [](RenderScene&) {}, 0, kPlainObject, {}, {}},
    {"every array, textured, lit, culled, clamped, moving, environment pass", MakeFull, 0, kFullObject, {}, {}},
    {"texture coordinates without texture: never enabled, still disabled",
     [](RenderScene& r) { r.objects[0].has_texcoords = 1; }, 0, {},
     {{"glVertexPointer(3, GL_FLOAT, 12, ptr)", "glColor4f(0.5, 0.25, 1, 1)"},
      {"glDisableClientState(GL_VERTEX_ARRAY)", "glDisableClientState(GL_TEXTURE_COORD_ARRAY)",
       "glMatrixMode(GL_MODELVIEW)"}},
     {"glTexCoordPointer"}},
    {"strip of 65540 indices draws four",
     [](RenderScene& r) {
       // Only the low 16 bits of the strip count are sent: 65540 - 65536 = 4 indices, drawn as
       // unsigned shorts.
       r.objects[0].rendermode = render_strip;
       r.objects[0].strip_index_count = 65540;
     },
     0, {}, {{"glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, ptr)"}}, {}},
    {"strip of 65536 indices draws none",
     [](RenderScene& r) {
       r.objects[0].rendermode = render_strip;
       r.objects[0].strip_index_count = 65536;
     },
     0, {}, {{"glDrawElements(GL_TRIANGLE_STRIP, 0, GL_UNSIGNED_SHORT, ptr)"}}, {}},
    {"render mode 2, without a name, draws triangles", [](RenderScene& r) { r.objects[0].rendermode = 2; }, 0, {},
     {{"glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)"}}, {}},
    {"wrap mode 2, without a name, repeats",
     [](RenderScene& r) {
       // Only wrap_clamp, which is 1, clamps; 2 has no name and gets GL_REPEAT. In the same way,
       // render mode 2 draws triangles.
       r.materials[0].textured = 1;
       r.materials[0].texturewrap = 2;
     },
     0, {},
     {{"glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
       "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)"}},
     {}},
    {"index past the objects draws nothing", [](RenderScene&) {}, 1, Calls{}, {}, {}},
    {"negative index draws nothing", [](RenderScene&) {}, -1, Calls{}, {}, {}},
    {"material index past the materials is never read", [](RenderScene& r) { r.objects[0].material = 1; }, 0,
     Calls{}, {}, {}},
    {"negative material index is never read", [](RenderScene& r) { r.objects[0].material = -1; }, 0, Calls{}, {},
     {}},
};

TEST_F(RenderCalls, ObjectDrawingCases) {
  for (const ObjectCase& c : kObjectCases) {
    SCOPED_TRACE(c.name);
    RenderScene r;
    // The square is cut down to one triangle just below (3 vertices, 3 indices, face_count 1), so
    // every draw expects a count of 3.
    r.AddSquare(r.AddMaterial({0.5f, 0.25f, 1}), 1, 0);
    r.meshes[0].vertices.resize(3);
    r.meshes[0].faces.resize(3);
    r.objects[0].face_count = 1;
    c.edit(r);
    _qry_scene& scene = r.Link();
    GLRecorderInstall();
    // Frame 5 is halfway between the keys that MakeFull sets.
    _qry_renderobject(scene, c.index, 5.0f);
    const Calls calls = GLCallTexts();
    // An exact list is compared when one is given, or when the case gives nothing else to check.
    const bool exact = !c.exact.empty() || (c.runs.empty() && c.absent.empty());
    if (exact) {
      EXPECT_EQ(Joined(calls), Joined(GLTexts(c.exact)));
    }
    // On failure this prints both the missing run and the full call list.
    for (const Calls& run : c.runs) EXPECT_TRUE(HasRun(calls, GLTexts(run))) << Joined(run) << "in\n" << Joined(calls);
    for (const std::string& name : c.absent) EXPECT_EQ(GLCallCount(name), 0) << name;
  }
}

// Each pointer that reaches GL must be the address of the mesh's own vector, not of a copy. This
// square is not cut down, so all six of its indices are drawn.
TEST_F(RenderCalls, ObjectArraysGoToOpenGLInPlace) {
  RenderScene r;
  r.AddSquare(r.AddMaterial({0.5f, 0.25f, 1}), 1, 0);
  MakeFull(r);
  _qry_scene& scene = r.Link();
  GLRecorderInstall();
  _qry_renderobject(scene, 0, 5.0f);
  EXPECT_EQ(GLCallsNamed("glVertexPointer")[0].p(3), r.meshes[0].vertices.data());
  EXPECT_EQ(GLCallsNamed("glNormalPointer")[0].p(2), r.meshes[0].normals.data());
  EXPECT_EQ(GLCallsNamed("glTexCoordPointer")[0].p(3), r.meshes[0].texcoords.data());
  EXPECT_EQ(GLCallsNamed("glColorPointer")[0].p(3), r.meshes[0].colors.data());
  EXPECT_EQ(GLCallsNamed("glDrawElements")[0].p(3), r.meshes[0].faces.data());
  EXPECT_EQ(GLCallsNamed("glDrawElements")[0].i(1), 6);
}

// One frame of a scene with one plain object and two lights, from the first call to the last.
TEST_F(RenderCalls, SceneFrameCameraLightsAndPassLoop) {
  RenderScene r;
  r.AddSquare(r.AddMaterial({0.5f, 0.25f, 1}), 1, 0);
  r.meshes[0].vertices.resize(3);
  r.meshes[0].faces.resize(3);
  r.objects[0].face_count = 1;
  r.light_keys[1] = {{0, 1, 2, 3}, {10, 11, 12, 13}};
  _qry_scene& scene = r.Link();
  for (int i : {0, 1}) {
    _qry_light& l = scene.lights[i];
    l.enabled = 1;
    l.pos = {1, 2, 3};
    l.ambient = {0.1f, 0.2f, 0.3f};
    l.diffuse = {0.4f, 0.5f, 0.6f};
    l.specular = {0.7f, 0.8f, 0.9f};
  }
  scene.lights[3].pos = {9, 9, 9};  // switched off: position never given
  GLRecorderInstall();
  _qry_rendersceneanim(scene, 5.0f);

  Calls expected = kCamera;
  for (const char* light : {"GL_LIGHT0", "GL_LIGHT1"}) {
    const std::string l = light;
    expected.insert(expected.end(), {
        "glEnable(" + l + ")",
        "glLightfv(" + l + ", GL_AMBIENT, {0.1, 0.2, 0.3, 1})",
        "glLightfv(" + l + ", GL_DIFFUSE, {0.4, 0.5, 0.6, 1})",
        "glLightfv(" + l + ", GL_SPECULAR, {0.7, 0.8, 0.9, 1})",
        "glLightf(" + l + ", GL_SPOT_CUTOFF, 180)",
        "glLightfv(" + l + ", GL_POSITION, " + (l == "GL_LIGHT0" ? "{1, 2, 3, 1})" : "{6, 7, 8, 1})"),
    });
  }
  for (int i = 2; i < 8; ++i) expected.push_back("glDisable(GL_LIGHT" + std::to_string(i) + ")");
  // The pass loop's own set-up, followed by the per-object modes of a material with no alpha test,
  // blending off and depth test with writing.
  expected.insert(expected.end(), {"glDisable(GL_BLEND)", "glDepthMask(GL_TRUE)", "glDisable(GL_ALPHA_TEST)",
                                   "glDisable(GL_BLEND)", "glDepthMask(GL_TRUE)", "glEnable(GL_DEPTH_TEST)"});
  expected.insert(expected.end(), kPlainObject.begin(), kPlainObject.end());
  // The frame ends by leaving alpha testing off and depth writing on.
  expected.insert(expected.end(), {"glDisable(GL_ALPHA_TEST)", "glDepthMask(GL_TRUE)"});
  EXPECT_EQ(Joined(GLCallTexts()), Joined(GLTexts(expected)));

  const GLCall perspective = GLCallsNamed("gluPerspective")[0];
  // The field of view goes out in degrees: 0.9f * 180 / pi is about 51.5662.
  EXPECT_DOUBLE_EQ(perspective.f(0), static_cast<double>(0.9f) * 180.0 / 3.14159265358979323846);
  EXPECT_EQ(perspective.f(1), 1.3333333333333333);
  EXPECT_EQ(+CamPosition.z, 10.0f);
  EXPECT_EQ(+CamTarget.z, 0.0f);
}

// The camera keys are z 10 at frame 0 and z 20 at frame 100, so frame 50 gives 15. The global
// scale of 2 shows up as the seventh call, glScalef(2, 2, 2), and the eye reaches gluLookAt as the
// tenth.
TEST_F(RenderCalls, CameraFollowsTheTracksAndTheGlobalScale) {
  RenderScene r;
  r.camera_position = {{0, 0, 0, 10}, {100, 0, 0, 20}};
  _qry_scene& scene = r.Link();
  _qry_gscale = 2.0f;
  GLRecorderInstall();
  _qry_rendersceneanim(scene, 50.0f);
  EXPECT_NEAR(+CamPosition.z, 15.0f, 1e-5);
  EXPECT_EQ(GLCallTexts()[6], "glScalef(2, 2, 2)");
  EXPECT_EQ(GLCallTexts()[9], "gluLookAt(0, 0, 15, 0, 0, 0, 0, 0, 1)");
}

struct PassCase {
  const char* name;
  std::vector<std::pair<int32_t, bool>> objects;  // passno, visible
  int32_t max_pass;
  std::vector<double> order;  // ambient red of the objects, in drawing order
};

// In the first case the reds are 0.1 to 0.4 by list position. Pass 0 draws the second and fourth
// objects (0.2, 0.4), pass 1 draws 0.3 and pass 2 draws 0.1. In the second case, with max_pass 2,
// passes -1 and 3 are never reached, so only 0.3 is drawn.
const PassCase kPassCases[] = {
    {"pass order, then list order", {{2, true}, {0, true}, {1, true}, {0, true}}, 2, {0.2, 0.4, 0.3, 0.1}},
    {"passes below 0 and above max_pass are never drawn", {{-1, true}, {3, true}, {1, true}}, 2, {0.3}},
    {"invisible objects are skipped in every pass", {{0, false}, {1, true}, {1, false}}, 1, {0.2}},
};

TEST_F(RenderCalls, PassLoopOrder) {
  for (const PassCase& c : kPassCases) {
    SCOPED_TRACE(c.name);
    RenderScene r;
    for (auto [passno, visible] : c.objects) {
      // The red is 0.1 times the object's position plus one, so DrawOrder can tell which object
      // each glColor4f belongs to.
      const int o = r.AddSquare(r.AddMaterial({0.1f * static_cast<float>(r.objects.size() + 1), 0, 0}), 1, 0);
      r.objects[o].passno = passno;
      r.objects[o].visible = visible;
    }
    _qry_scene& scene = r.Link();
    scene.max_pass = c.max_pass;
    GLRecorderInstall();
    _qry_rendersceneanim(scene, 0);
    EXPECT_EQ(DrawOrder(), c.order);
  }
}

struct ModeCase {
  float alphatest;
  _qry_blendmode blend;
  _qry_depthmode depth;
  Calls before;  // what the pass loop calls between its set-up and the object
};

// The alpha test is turned on for any nonzero threshold, negative ones included, and compares with
// GL_GREATER.
const ModeCase kModeCases[] = {
    {0, blend_off, depth_test_write,
     {"glDisable(GL_ALPHA_TEST)", "glDisable(GL_BLEND)", "glDepthMask(GL_TRUE)", "glEnable(GL_DEPTH_TEST)"}},
    {0.5f, blend_add, depth_test_nowrite,
     {"glEnable(GL_ALPHA_TEST)", "glAlphaFunc(GL_GREATER, 0.5)", "glEnable(GL_BLEND)", "glBlendFunc(GL_ONE, GL_ONE)",
      "glDepthMask(GL_FALSE)", "glEnable(GL_DEPTH_TEST)"}},
    {0, blend_alpha, depth_notest_write,
     {"glDisable(GL_ALPHA_TEST)", "glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)",
      "glDepthMask(GL_TRUE)", "glDisable(GL_DEPTH_TEST)"}},
    {0, blend_inverse_alpha, depth_notest_nowrite,
     {"glDisable(GL_ALPHA_TEST)", "glEnable(GL_BLEND)", "glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA)",
      "glDepthMask(GL_FALSE)", "glDisable(GL_DEPTH_TEST)"}},
    // Values without a name make no call.
    {0, blend_color, 4,
     {"glDisable(GL_ALPHA_TEST)", "glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR)"}},
    {-0.25f, 5, 255, {"glEnable(GL_ALPHA_TEST)", "glAlphaFunc(GL_GREATER, -0.25)"}},
    {0, 7, 9, {"glDisable(GL_ALPHA_TEST)"}},
};

TEST_F(RenderCalls, MaterialModesBeforeEachObject) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(testing::Message() << "blend " << int(c.blend) << " depth " << int(c.depth));
    RenderScene r;
    const int m = r.AddMaterial({0.5f, 0.25f, 1});
    r.materials[m].alphatest = c.alphatest;
    r.materials[m].blend = c.blend;
    r.materials[m].depthtest = c.depth;
    r.AddSquare(m, 1, 0);
    _qry_scene& scene = r.Link();
    GLRecorderInstall();
    _qry_rendersceneanim(scene, 0);
    // The run must begin at the last light's disable and the loop's two set-up calls, and end at
    // the object's push, so nothing may come between the mode calls listed in the case.
    Calls expected = {"glDisable(GL_LIGHT7)", "glDisable(GL_BLEND)", "glDepthMask(GL_TRUE)"};
    expected.insert(expected.end(), c.before.begin(), c.before.end());
    expected.insert(expected.end(), {"glMatrixMode(GL_MODELVIEW)", "glPushMatrix()"});
    EXPECT_TRUE(HasRun(GLCallTexts(), GLTexts(expected))) << Joined(GLCallTexts());
  }
}

// The second material's blend 7 and depth 9 make no calls. Between the two objects only the alpha
// test is switched off, so the first object's additive blending and depth state stay in force, and
// glBlendFunc is called once.
TEST_F(RenderCalls, UnknownModesKeepThePreviousObjectsState) {
  RenderScene r;
  const int first = r.AddMaterial({0.1f, 0, 0});
  r.materials[first].blend = blend_add;
  r.materials[first].depthtest = depth_test_nowrite;
  const int second = r.AddMaterial({0.2f, 0, 0});
  r.materials[second].blend = 7;
  r.materials[second].depthtest = 9;
  r.AddSquare(first, 1, 0);
  r.AddSquare(second, 1, 0);
  _qry_scene& scene = r.Link();
  GLRecorderInstall();
  _qry_rendersceneanim(scene, 0);
  EXPECT_TRUE(HasRun(GLCallTexts(), GLTexts({"glPopMatrix()", "glDisable(GL_ALPHA_TEST)", "glMatrixMode(GL_MODELVIEW)",
                                             "glPushMatrix()"})));
  EXPECT_EQ(GLCallCount("glBlendFunc"), 1);
}

TEST_F(RenderCalls, ClearAndFrameBufferTexture) {
  // Clearing also sets the rendered-face counter back to 0.
  _qry_rendered_face = 12;
  _qry_clear();
  EXPECT_EQ(GLCallTexts(), GLTexts({"glClearColor(0, 0, 0, 0)", "glClear(GL_COLOR_BUFFER_BIT|GL_DEPTH_BUFFER_BIT)"}));
  EXPECT_EQ(_qry_rendered_face, 0);

  // The texture size follows the window height: heights up to 512 give 256, while 513 and 600 give
  // 512.
  for (auto [height, size] : {std::pair{512, 256}, {513, 512}, {600, 512}, {200, 256}}) {
    SCOPED_TRACE(height);
    fakeWm.height = height;
    GLRecorderInstall();
    bool black = false;
    // The hook reads the pixel pointer and checks that all width × height × 4 bytes are zero
    // before the texture is made.
    glRecorder.hooks["glTexImage2D"] = [&](GLCall& call) {
      const uint8_t* bytes = static_cast<const uint8_t*>(call.p(8));
      const size_t n = static_cast<size_t>(call.i(3) * call.i(4) * 4);
      black = bytes && std::all_of(bytes, bytes + n, [](uint8_t b) { return b == 0; });
      return GLArg::Of(0);
    };
    _qry_initframebuffer();
    const std::string s = std::to_string(size);
    EXPECT_EQ(GLCallTexts(), GLTexts({"glEnable(GL_TEXTURE_2D)", "glGenTextures(1, ptr)",
                                      "glBindTexture(GL_TEXTURE_2D, 1)",
                                      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)",
                                      "glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR)",
                                      "glTexImage2D(GL_TEXTURE_2D, 0, 4, " + s + ", " + s +
                                          ", 0, GL_RGBA, GL_UNSIGNED_BYTE, ptr)"}));
    EXPECT_EQ(_qry_fbsize, size);
    EXPECT_EQ(_qry_frame_buffer_texture, 1);
    EXPECT_TRUE(black) << "the first contents are black";
  }

  // The last round of the loop left the size at 256, and the copy uses that size.
  GLRecorderInstall();
  _qry_getframebuffer();
  EXPECT_EQ(GLCallTexts(), GLTexts({"glEnable(GL_TEXTURE_2D)", "glBindTexture(GL_TEXTURE_2D, 1)",
                                    "glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 256, 256, 0)"}));
}

// These set-ups load the modelview identity before the projection and then put the scale and
// gluLookAt into the projection matrix. The animated version uses the scene's tracks and leaves
// CamPosition unchanged; the other takes the eye and target it is given.
TEST_F(RenderCalls, CameraOnlySetUpsPutTheCameraIntoTheProjection) {
  RenderScene r;
  _qry_scene& scene = r.Link();
  CamPosition = {7, 7, 7};
  const Calls head = {"glEnable(GL_DEPTH_TEST)", "glMatrixMode(GL_TEXTURE)", "glLoadIdentity()",
                      "glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "glMatrixMode(GL_PROJECTION)",
                      "glLoadIdentity()", "gluPerspective(51.5662, 1.33333, 1, 100)",
                      "glScalef(1e-05, 1e-05, 1e-05)"};
  _qry_scenesetcamanim(scene, 0);
  Calls expected = head;
  expected.push_back("gluLookAt(0, 0, 10, 0, 0, 0, 0, 0, 1)");
  EXPECT_EQ(GLCallTexts(), GLTexts(expected));
  EXPECT_EQ(+CamPosition.x, 7.0f) << "the camera vectors stay";

  GLRecorderInstall();
  _qry_scenesetcam(scene, {1, 2, 3}, {4, 5, 6});
  expected = head;
  expected.push_back("gluLookAt(1, 2, 3, 4, 5, 6, 0, 0, 1)");
  EXPECT_EQ(GLCallTexts(), GLTexts(expected));
}

// The expected reds show the order of the frame. Object 1, the mirror, is skipped at first:
// objects 0 and 2 are drawn under the z-flipped projection. Then the mirror is drawn additively at
// its frame-0 position (1,2,3), and then objects 0 and 2 are drawn again. Object 2 is drawn both
// times even though its visible flag is 0.
TEST_F(RenderCalls, MirrorDrawsReflectionMirrorAtFrameZeroThenTheScene) {
  RenderScene r;
  for (int i = 0; i < 3; ++i) r.AddSquare(r.AddMaterial({0.1f * (i + 1), 0, 0}), 1, 0);
  r.meshes[1].keys = {{0, 1, 2, 3}, {10, 11, 12, 13}};
  r.objects[2].visible = 0;  // the mirror rendering draws every object but the mirror
  _qry_scene& scene = r.Link();
  GLRecorderInstall();
  _qry_rendersceneanim_mirror(scene, 5.0f, 1, 1, -1, 0.5f, 1);
  const Calls calls = GLCallTexts();
  const Calls head = {"glEnable(GL_DEPTH_TEST)", "glMatrixMode(GL_TEXTURE)", "glLoadIdentity()",
                      "glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "glMatrixMode(GL_PROJECTION)",
                      "glLoadIdentity()", "gluPerspective(51.5662, 1.33333, 1, 100)",
                      "glScalef(1e-05, 1e-05, 1e-05)", "gluLookAt(0, 0, 10, 0, 0, 0, 0, 0, 1)",
                      "glEnable(GL_DEPTH_TEST)", "glDisable(GL_BLEND)", "glMatrixMode(GL_PROJECTION)",
                      "glScalef(1, 1, -1)", "glMatrixMode(GL_MODELVIEW)", "glMatrixMode(GL_MODELVIEW)",
                      "glPushMatrix()"};
  ASSERT_GE(calls.size(), head.size());
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + head.size()), GLTexts(head));
  EXPECT_EQ(DrawOrder(), (std::vector<double>{0.1, 0.3, 0.2, 0.1, 0.3}));
  EXPECT_TRUE(HasRun(calls, GLTexts({"glPopMatrix()", "glMatrixMode(GL_PROJECTION)", "glScalef(1, 1, -1)",
                                     "glMatrixMode(GL_MODELVIEW)", "glEnable(GL_BLEND)",
                                     "glBlendFunc(GL_ONE, GL_ONE)", "glMatrixMode(GL_MODELVIEW)", "glPushMatrix()",
                                     "glTranslatef(1, 2, 3)"})))
      << "the mirror object is drawn additively at frame 0";
  EXPECT_TRUE(HasRun(calls, GLTexts({"glPopMatrix()", "glDisable(GL_BLEND)", "glMatrixMode(GL_MODELVIEW)",
                                     "glPushMatrix()"})));
  EXPECT_EQ(GLCallCount("glAlphaFunc") + GLCallCount("glDepthMask"), 0) << "no pass-loop modes";
  EXPECT_EQ(_qry_ambient_r, 1.0f);
}

// ---- flares

struct FlareScene {
  RenderScene r;
  // Object 0 carries the flare (flare size 2, texture 4, centre (1,2,3)). Objects 1 and 3 use a
  // material with flare size 0, object 2 uses a third material, and object 3 is hidden.
  FlareScene() {
    const int flare = r.AddMaterial({1, 0.5f, 0});
    r.materials[flare].flaresize = 2;
    r.materials[flare].texture_id = 4;
    const int occluder = r.AddMaterial({0.3f, 0.3f, 0.3f});
    r.materials[occluder].flaresize = 0;
    const int plain = r.AddMaterial({0.3f, 0.3f, 0.3f});
    r.AddObject(flare, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    r.objects[0].center = {1, 2, 3};
    r.AddObject(occluder, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    r.AddObject(plain, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    r.AddObject(occluder, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    r.objects[3].visible = 0;
  }
};

// An occluder is drawn solid black with only a vertex array. It can cover the flare point in the
// depth buffer and the read-back without adding any colour.
const Calls kOccluder = {
    "glMatrixMode(GL_MODELVIEW)", "glPushMatrix()", "glDisable(GL_CULL_FACE)", "glDisable(GL_LIGHTING)",
    "glDisable(GL_TEXTURE_2D)", "glDisableClientState(GL_NORMAL_ARRAY)",
    "glDisableClientState(GL_TEXTURE_COORD_ARRAY)", "glDisableClientState(GL_COLOR_ARRAY)",
    "glEnableClientState(GL_VERTEX_ARRAY)", "glVertexPointer(3, GL_FLOAT, 12, ptr)", "glColor4f(0, 0, 0, 1)",
    "glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ptr)", "glDisableClientState(GL_VERTEX_ARRAY)",
    "glMatrixMode(GL_MODELVIEW)", "glPopMatrix()",
};

// Sets the raster position and its valid flag that glGetFloatv will report. It also fills the 3×3
// RGB float block (27 floats) read by glReadPixels: every value is 0.05 except red 0.9 at the
// centre pixel, green 0.4 at pixel 0 and blue 0.1 at pixel 8.
void AnswerRasterPosition(float x, float y, bool valid) {
  glRecorder.values[GL_CURRENT_RASTER_POSITION] = {x, y, 0.5, 1};
  glRecorder.values[GL_CURRENT_RASTER_POSITION_VALID] = {valid ? 1.0 : 0.0};
  glRecorder.hooks["glReadPixels"] = [](GLCall& call) {
    float* block = static_cast<float*>(call.p(6));
    for (int k = 0; k < 27; ++k) block[k] = 0.05f;
    block[4 * 3 + 0] = 0.9f;  // the centre pixel is the reddest
    block[0 * 3 + 1] = 0.4f;  // a corner the greenest
    block[8 * 3 + 2] = 0.1f;
    return GLArg::Of(0);
  };
}

// The probe draws the flare as a 5-pixel point in its colour (1, 0.5, 0), draws the one occluder,
// and reads a 3×3 block around the raster position. The position 10.7, 20.2 is cut to 10, 20, and
// the block starts one pixel lower on each axis, at (9, 19). Afterwards the flare object is hidden
// and its colour is 0.9, 0.4, 0.1.
TEST_F(RenderCalls, FlareProbe) {
  FlareScene f;
  _qry_scene& scene = f.r.Link();
  AnswerRasterPosition(10.7f, 20.2f, true);
  _qry_flaremap(scene, 0);
  Calls expected = kCamera;
  expected.insert(expected.end(), {"glDisable(GL_BLEND)", "glDepthMask(GL_TRUE)", "glDisable(GL_TEXTURE_2D)",
                                   "glEnable(GL_POINT_SMOOTH)", "glPointSize(5)", "glColor3f(1, 0.5, 0)",
                                   "glBegin(GL_POINTS)", "glVertex3f(1, 2, 3)", "glEnd()"});
  expected.insert(expected.end(), kOccluder.begin(), kOccluder.end());
  expected.insert(expected.end(), {"glRasterPos3f(1, 2, 3)", "glGetFloatv(GL_CURRENT_RASTER_POSITION, ptr)",
                                   "glGetFloatv(GL_CURRENT_RASTER_POSITION_VALID, ptr)",
                                   "glReadPixels(9, 19, 3, 3, GL_RGB, GL_FLOAT, ptr)", "glDisable(GL_ALPHA_TEST)",
                                   "glDepthMask(GL_TRUE)"});
  EXPECT_EQ(Joined(GLCallTexts()), Joined(GLTexts(expected)));
  EXPECT_EQ(scene.objects[0].visible, 0) << "a probed flare is hidden from the scene";
  EXPECT_EQ(scene.objects[0].flare_color[0], 0.9f);
  EXPECT_EQ(scene.objects[0].flare_color[1], 0.4f);
  EXPECT_EQ(scene.objects[0].flare_color[2], 0.1f);
}

// At frame 5 the keys give (6,6,6), and adding the centre (1,2,3) gives (7,8,9). An invalid raster
// position skips the read and sets the earlier colour of 1 to 0.
TEST_F(RenderCalls, FlareProbeOfAMovingFlareAndOfOneOutsideTheView) {
  FlareScene f;
  f.r.meshes[0].keys = {{0, 1, 1, 1}, {10, 11, 11, 11}};
  _qry_scene& scene = f.r.Link();
  scene.objects[0].flare_color[0] = 1;
  AnswerRasterPosition(10, 20, false);
  _qry_flaremap(scene, 5);
  EXPECT_EQ(GLCallsNamed("glVertex3f")[0].text(), "glVertex3f(7, 8, 9)") << "centre plus the track";
  EXPECT_EQ(GLCallsNamed("glRasterPos3f")[0].text(), "glRasterPos3f(7, 8, 9)");
  EXPECT_EQ(GLCallCount("glReadPixels"), 0);
  EXPECT_EQ(scene.objects[0].flare_color[0], 0.0f) << "no window position: nothing seen";
}

// Index 4 is one past the four objects, and -1 is below them. Neither makes any call.
TEST_F(RenderCalls, OccluderIndexPastTheObjectsDrawsNothing) {
  FlareScene f;
  _qry_scene& scene = f.r.Link();
  _qry_renderobjectflaremap(scene, 4, 0);
  _qry_renderobjectflaremap(scene, -1, 0);
  EXPECT_TRUE(GLCallTexts().empty());
}

// With the camera looking down -z, the four corners lie 2 away from the centre (1,2,3) along x and
// y, at (3,2,3), (1,0,3), (1,4,3) and (-1,2,3). They are drawn additively in the flare colour with
// texture 4 and no depth test.
TEST_F(RenderCalls, FlareSprites) {
  FlareScene f;
  _qry_scene& scene = f.r.Link();
  scene.objects[0].flare_color[0] = 0.75f;
  scene.objects[0].flare_color[1] = 0.5f;
  scene.objects[0].flare_color[2] = 0.25f;
  scene.objects[0].visible = 0;  // sprites are drawn whatever the flag says
  CamPosition = {0, 0, 10};
  CamTarget = {0, 0, 0};
  _qry_renderflares(scene, 0);
  EXPECT_EQ(Joined(GLCallTexts()),
            Joined(GLTexts({"glEnable(GL_TEXTURE_2D)", "glDepthMask(GL_FALSE)", "glBindTexture(GL_TEXTURE_2D, 4)",
                            "glDisable(GL_CULL_FACE)", "glDisable(GL_DEPTH_TEST)", "glDisable(GL_LIGHTING)",
                            "glEnable(GL_BLEND)", "glBlendFunc(GL_ONE, GL_ONE)", "glColor3f(0.75, 0.5, 0.25)",
                            "glBegin(GL_TRIANGLE_STRIP)", "glTexCoord2f(0, 0)", "glVertex3f(3, 2, 3)",
                            "glTexCoord2f(1, 0)", "glVertex3f(1, 0, 3)", "glTexCoord2f(0, 1)", "glVertex3f(1, 4, 3)",
                            "glTexCoord2f(1, 1)", "glVertex3f(-1, 2, 3)", "glEnd()", "glDepthMask(GL_TRUE)"})));
}

// The camera line runs from (3,-4,12) to (1,2,3), which is the direction (2,-6,9) up to sign.
// Every corner has to lie 2 from the centre and at right angles to that line.
TEST_F(RenderCalls, FlareSpriteCornersLieAtTheHalfSizeAcrossAnyView) {
  FlareScene f;
  _qry_scene& scene = f.r.Link();
  CamPosition = {3, -4, 12};
  CamTarget = {1, 2, 3};
  _qry_renderflares(scene, 0);
  const std::vector<GLCall> corners = GLCallsNamed("glVertex3f");
  ASSERT_EQ(corners.size(), 4u);
  const double view[3] = {2, -6, 9};
  for (const GLCall& c : corners) {
    const double d[3] = {c.f(0) - 1, c.f(1) - 2, c.f(2) - 3};
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 2.0, 1e-5) << c.text();
    EXPECT_NEAR(d[0] * view[0] + d[1] * view[1] + d[2] * view[2], 0.0, 1e-4) << "faces the camera: " << c.text();
  }
}

// With no flare material, only the texture enable and the two depth-mask calls remain. A view
// straight along the y axis still sets the colour once but draws no sprite.
TEST_F(RenderCalls, SpritesWithoutFlaresOrAlongTheYAxis) {
  RenderScene none;
  none.AddSquare(none.AddMaterial({1, 1, 1}), 1, 0);
  _qry_renderflares(none.Link(), 0);
  EXPECT_EQ(GLCallTexts(), GLTexts({"glEnable(GL_TEXTURE_2D)", "glDepthMask(GL_FALSE)", "glDepthMask(GL_TRUE)"}));

  FlareScene f;
  _qry_scene& scene = f.r.Link();
  CamPosition = {0, 5, 0};
  CamTarget = {0, -1, 0};
  GLRecorderInstall();
  _qry_renderflares(scene, 0);
  EXPECT_EQ(GLCallCount("glBegin") + GLCallCount("glVertex3f"), 0) << "no direction across the view: no sprite";
  EXPECT_EQ(GLCallCount("glColor3f"), 1);
}

// ---- particles

TEST_F(RenderCalls, OneParticleStep) {
  // The object has one new particle per step, starts at its centre (1,2,3) and moves along +z.
  RenderScene r;
  const int o = r.AddSquare(r.AddMaterial({1, 1, 1}), 1, 0);
  r.objects[o].center = {1, 2, 3};
  _qry_particleblock& e = r.objects[o].particle;
  e.particleenabled = 1;
  e.newparticle = 1;
  e.color = {0.5f, 0.25f, 1};
  e.deltavector = {0, 0, 1};
  e.power = 10;
  e.deltapower = 1;
  e.particle_texture_id = 77;
  e.size = 2;
  _qry_scene& scene = r.Link();
  // Making the particles comes before placing the camera and installing the recorder, so only
  // drawing calls are recorded.
  _qry_genparticles(scene, 1);
  CamPosition = {0, 0, 10};
  CamTarget = {0, 0, 0};
  GLRecorderInstall();
  _qry_renderparticles(scene, 0);
  EXPECT_EQ(Joined(GLCallTexts()),
            Joined(GLTexts({"glDisable(GL_CULL_FACE)", "glEnable(GL_DEPTH_TEST)", "glDepthMask(GL_FALSE)",
                            "glEnable(GL_BLEND)", "glBlendFunc(GL_ONE, GL_ONE)", "glEnable(GL_TEXTURE_2D)",
                            "glBindTexture(GL_TEXTURE_2D, 77)", "glColor3f(0.5, 0.25, 1)",
                            "glBegin(GL_TRIANGLE_STRIP)", "glTexCoord2f(0, 0)", "glVertex3f(3, 2, 3)",
                            "glTexCoord2f(1, 0)", "glVertex3f(1, 0, 3)", "glTexCoord2f(0, 1)", "glVertex3f(1, 4, 3)",
                            "glTexCoord2f(1, 1)", "glVertex3f(-1, 2, 3)", "glEnd()", "glDepthMask(GL_TRUE)"})));
  EXPECT_EQ(_qry_rendered_particle, 1);
  // The particle is drawn at z 3 and has moved to z 4 once drawing is done.
  EXPECT_EQ(+scene.particles[0].pos.z, 4.0f) << "moved after drawing";
  _qry_freeparticles(scene);
}

// ---- camera check

struct CameraCheckCase {
  const char* name;
  void (*call)(_qry_scene&);
  const char* message;
};

// Rendering and the flare probe report with the upper-case spelling, and the three camera set-ups
// report with the mixed-case one.
const char kUpper[] = "QUARRY: Scene not renderable without camera animation target and position track";
const char kMixed[] = "Quarry: Scene not renderable without camera animation target and position track";

const CameraCheckCase kCameraChecks[] = {
    {"render", [](_qry_scene& s) { _qry_rendersceneanim(s, 0); }, kUpper},
    {"probe", [](_qry_scene& s) { _qry_flaremap(s, 0); }, kUpper},
    {"animated camera", [](_qry_scene& s) { _qry_scenesetcamanim(s, 0); }, kMixed},
    {"given camera", [](_qry_scene& s) { _qry_scenesetcam(s, {0, 0, 1}, {0, 0, 0}); }, kMixed},
    {"mirror", [](_qry_scene& s) { _qry_rendersceneanim_mirror(s, 0, 1, 1, -1, 1, 0); }, kMixed},
};

// The threadsafe style runs the test again in the child up to the death statement. The statement
// therefore sets up the fake window, the engine and the recorder itself, since this test has no
// fixture. Each entry point is run once with the position keys removed and once with the target
// keys removed.
TEST(RenderCameraCheck, SceneWithoutACameraTrackIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const CameraCheckCase& c : kCameraChecks) {
    for (bool position_missing : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (position_missing ? ", no position keys" : ", no target keys"));
      RenderScene r;
      r.AddSquare(r.AddMaterial({1, 1, 1}), 1, 0);
      (position_missing ? r.camera_position : r.camera_target).clear();
      _qry_scene& scene = r.Link();
      EXPECT_EXIT(
          {
            FakeWmReset();
            quarry_unit_init();
            GLRecorderInstall();
            c.call(scene);
          },
          testing::ExitedWithCode(1), c.message);
    }
  }
}

}  // namespace
