// Particle pools: spawning, the spread rule, life and its drawing attributes, recycling, edge cases.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "fake_platform.h"
#include "gl_recorder.h"
#include "kstmem.h"
#include "render_scene.h"
#include "spline_qry.h"

namespace {

class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeWmReset();
    quarry_unit_init();
    spline_qry_unit_init();
    GLRecorderInstall();
    // The camera looks down the z axis at the origin, so sprites are drawn; a view along the y
    // axis draws none (see the test near the end).
    CamPosition = {0, 0, 10};
    CamTarget = {0, 0, 0};
  }
  void TearDown() override {
    // Tests that release the pool themselves leave particles null, and this guard keeps TearDown
    // from releasing it a second time.
    if (r.scene.particles) _qry_freeparticles(r.scene);
  }

  // One emitter at `center`, spreads 0, not moving, colour (0.8, 0.4, 0.2), life 10 losing 1.
  _qry_particleblock& AddEmitter(_qry_vector center = {1, 2, 3}) {
    // Each emitter lives on its own square object, and the returned index is the one Emitter(i)
    // uses and particles report as object_index.
    const int o = r.AddSquare(r.AddMaterial({1, 1, 1}), 1, 0);
    r.objects[o].center = center;
    _qry_particleblock& e = r.objects[o].particle;
    e.particleenabled = 1;
    e.newparticle = 1;
    e.color = {0.8f, 0.4f, 0.2f};
    e.power = 10;
    e.deltapower = 1;
    e.particle_texture_id = 77;
    e.size = 1;
    return e;
  }
  // Tests change an emitter between steps through this lookup by object index.
  _qry_particleblock& Emitter(int i) { return r.objects[i].particle; }

  // Link gives the scene; without the _qry_genparticles call the scene has no pool and nothing can
  // spawn.
  _qry_scene& Pool(int32_t count) {
    _qry_scene& scene = r.Link();
    _qry_genparticles(scene, count);
    return scene;
  }

  // One step; gives what was drawn.
  int Step(float frame = 0) {
    // Reinstalled before each step so the GL calls read afterwards, such as the last glColor3f,
    // come from this step.
    GLRecorderInstall();
    _qry_renderparticles(r.scene, frame);
    // Counts the sprites drawn in this step; a live particle is drawn even on the step its life
    // runs out.
    return _qry_rendered_particle;
  }

  RenderScene r;
};

// The colour of the last sprite and its half size (distance of its first corner from `centre`).
struct Drawn {
  double red, green, blue, half_size;
};
// Each sprite is drawn as four glVertex3f corners after its colour, so corners[size - 4] is the
// first corner of the last sprite; callers must make sure one was drawn.
Drawn LastSprite(const _qry_vector& centre) {
  const GLCall colour = GLCallsNamed("glColor3f").back();
  const std::vector<GLCall> corners = GLCallsNamed("glVertex3f");
  const GLCall& corner = corners[corners.size() - 4];
  const double dx = corner.f(0) - centre.x, dy = corner.f(1) - centre.y, dz = corner.f(2) - centre.z;
  return {colour.f(0), colour.f(1), colour.f(2), std::sqrt(dx * dx + dy * dy + dz * dz)};
}

TEST_F(Particles, NewPoolIsAllDeadAndNamedAfterTheScene) {
  AddEmitter();
  r.scene.name = Text("caves");
  mem_debug = true;
  _qry_scene& scene = Pool(4);
  mem_info("pool-report.txt");
  std::ifstream report("pool-report.txt");
  std::stringstream text;
  text << report.rdbuf();
  std::remove("pool-report.txt");
  _qry_freeparticles(scene);
  mem_debug = false;
  EXPECT_NE(text.str().find("caves Particle info"), std::string::npos) << text.str();
  EXPECT_EQ(scene.particles, nullptr);
  EXPECT_EQ(scene.particle_count, 4) << "the count stays after the release";

  // Regenerating a released pool gives fresh records, each starting dead.
  _qry_genparticles(scene, 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(scene.particles[i].dead);
}

// Five spawns into three records fill all of them, and the spawns beyond the third reuse the last
// record.
TEST_F(Particles, FullPoolRecyclesItsLastRecord) {
  AddEmitter().newparticle = 5;
  _qry_scene& scene = Pool(3);
  EXPECT_EQ(Step(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(scene.particles[i].dead) << i;

  // Two emitters, 2 + 3 spawns into three records: all of the second emitter's land in record 2.
  Particles::TearDown();
  r = RenderScene();
  AddEmitter().newparticle = 2;
  AddEmitter().newparticle = 3;
  _qry_scene& two = Pool(3);
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(two.particles[0].object_index, 0);
  EXPECT_EQ(two.particles[1].object_index, 0);
  EXPECT_EQ(two.particles[2].object_index, 1);
}

// Fade out scales the colour by the particle's life over the emitter's life: 10/10, 6/10, then
// 2/10 give red 0.8, 0.48 and 0.16, and after the third step the life is -2, so the fourth draws
// nothing.
TEST_F(Particles, LifeOfTenLosingFourIsDrawnOnThreeSteps) {
  _qry_particleblock& e = AddEmitter();
  e.deltapower = 4;
  e.colorattrib = attrib_fade_out;  // the colour shows the life left
  _qry_scene& scene = Pool(4);
  std::vector<int> drawn;
  std::vector<double> reds;
  for (int step = 0; step < 4; ++step) {
    drawn.push_back(Step());
    if (drawn.back()) reds.push_back(GLCallsNamed("glColor3f").back().f(0));
    // Only the first step spawns; later steps just age the one particle.
    Emitter(0).newparticle = 0;
  }
  EXPECT_EQ(drawn, (std::vector<int>{1, 1, 1, 0}));
  ASSERT_EQ(reds.size(), 3u);
  EXPECT_NEAR(reds[0], 0.8, 1e-6);
  EXPECT_NEAR(reds[1], 0.8 * 0.6, 1e-6);
  EXPECT_NEAR(reds[2], 0.8 * 0.2, 1e-6);
  EXPECT_TRUE(scene.particles[0].dead);
  // Life is not clamped at zero when the particle dies.
  EXPECT_FLOAT_EQ(scene.particles[0].power, -2);
}

TEST_F(Particles, WithoutSpreadEveryParticleGetsTheEmittersValues) {
  _qry_particleblock& e = AddEmitter();
  e.newparticle = 50;
  e.deltavector = {0.5f, -0.25f, 2};
  _qry_scene& scene = Pool(50);
  Step();
  for (int i = 0; i < 50; ++i) {
    const _qry_particle& p = scene.particles[i];
    EXPECT_EQ(+p.color.x, 0.8f);
    EXPECT_EQ(+p.color.y, 0.4f);
    EXPECT_EQ(+p.color.z, 0.2f);
    EXPECT_EQ(+p.velocity.x, 0.5f);
    EXPECT_EQ(+p.velocity.y, -0.25f);
    EXPECT_EQ(+p.velocity.z, 2.0f);
    // Position x is the emitter's 1 plus the velocity's 0.5, so a particle moves on the same step
    // it is spawned.
    EXPECT_EQ(+p.pos.x, 1.5f) << "spawned at the emitter, then moved once";
  }
}

// For spread 0.2 the offset runs from -0.1 up to 0.0999 in steps of 0.0001, half the spread below
// and one step short of half above; 4000 samples are enough to reach both ends.
TEST_F(Particles, SpreadOfPointTwoCoversMinusPointOneToPlusPointZeroNineNineNine) {
  _qry_particleblock& e = AddEmitter();
  e.newparticle = 4000;
  e.colorspread = {0.2f, 0, 0};
  e.deltavectorspread = {0, 0, 0.2f};
  _qry_scene& scene = Pool(4000);
  Step();
  double low = 1, high = -1, vlow = 1, vhigh = -1;
  for (int i = 0; i < 4000; ++i) {
    const _qry_particle& p = scene.particles[i];
    const double offset = static_cast<double>(p.color.x) - 0.8;
    // The float error of a colour near 0.8 is about 1e-7, far below the 0.05 allowed here once
    // scaled by 10000.
    EXPECT_NEAR(offset * 10000, std::round(offset * 10000), 0.05) << "steps of 0.0001";
    EXPECT_EQ(+p.color.y, 0.4f);
    low = std::min(low, offset);
    high = std::max(high, offset);
    vlow = std::min(vlow, static_cast<double>(p.velocity.z));
    vhigh = std::max(vhigh, static_cast<double>(p.velocity.z));
  }
  EXPECT_GE(low, -0.1 - 1e-6);
  EXPECT_LE(high, 0.0999 + 1e-6);
  EXPECT_LT(low, -0.095) << "the range is used";
  EXPECT_GT(high, 0.095);
  EXPECT_GE(vlow, -0.1 - 1e-6);
  EXPECT_LE(vhigh, 0.0999 + 1e-6);
}

struct AttribCase {
  _qry_particleattrib colorattrib;
  double colour;  // factor on the colour
  double size;    // factor on the half size
};

// All four named bits together; the numbers 5, 10 and 15 in the cases below are these bits'
// combined values.
constexpr _qry_particleattrib kEveryAttrib = attrib_fade_out | attrib_shrink | attrib_fade_in | attrib_grow;

// With f = 0.25: the bits are applied in the order fade out, shrink, fade in, grow; the four
// bits above them have no name and no effect.
const AttribCase kAttribCases[] = {
    {0, 1, 1},
    {attrib_fade_out, 0.25, 1},
    {attrib_shrink, 1, 0.25},
    {attrib_fade_in, 0.75, 1},
    {attrib_grow, 1, 0.75},
    {attrib_fade_out | attrib_fade_in, 0.75, 1},  // 5
    {attrib_shrink | attrib_grow, 1, 0.75},       // 10
    {kEveryAttrib, 0.75, 0.75},                   // 15
    {16, 1, 1},
    {240, 1, 1},
};

// A later bit sets the factor instead of multiplying it, so fade out with fade in gives 0.75, not
// 0.25 × 0.75.
TEST_F(Particles, DrawingAttributesAtAQuarterOfLifeLeft) {
  for (const AttribCase& c : kAttribCases) {
    SCOPED_TRACE(testing::Message() << "colorattrib " << int(c.colorattrib));
    Particles::TearDown();
    r = RenderScene();
    _qry_particleblock& e = AddEmitter();
    e.colorattrib = c.colorattrib;
    e.power = 4;
    e.size = 2;
    Pool(1);
    // The particle is born with life 4 and loses 1 on this step, which leaves 3.
    Step();
    // Life 3 left against the emitter's current life of 12.
    Emitter(0).newparticle = 0;
    // Raising the emitter's life to 12 makes the fraction 3/12 = 0.25, so the fraction uses the
    // emitter's current life, not the particle's life at birth.
    Emitter(0).power = 12;
    // ASSERT, because LastSprite would index past the corners if nothing were drawn.
    ASSERT_EQ(Step(), 1);
    const Drawn d = LastSprite({1, 2, 3});
    EXPECT_NEAR(d.red, 0.8 * c.colour, 1e-6);
    EXPECT_NEAR(d.green, 0.4 * c.colour, 1e-6);
    // With no size bit the half size equals the emitter size of 2.
    EXPECT_NEAR(d.half_size, 2 * c.size, 1e-5);
  }
}

// With no life lost, particles never die: step 1 fills record 0 at x = 1, step 2 fills record 1 at
// x = 2, and steps 3 and 4 overwrite record 1 at x = 3 and then x = 4.
TEST_F(Particles, EndlessLifeKeepsReplacingTheLastRecord) {
  AddEmitter({1, 0, 0}).deltapower = 0;
  _qry_scene& scene = Pool(2);
  std::vector<int> drawn;
  for (int step = 1; step <= 4; ++step) {
    r.objects[0].center = {static_cast<float>(step), 0, 0};
    drawn.push_back(Step());
  }
  EXPECT_EQ(drawn, (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(+scene.particles[0].pos.x, 1.0f);
  EXPECT_EQ(+scene.particles[1].pos.x, 4.0f) << "the newest particle replaced record 1";
}

// Zero, negative and disabled spawning all stop new particles, yet the live one still drops from
// 10 to 9 to 8.
TEST_F(Particles, SilentEmittersStillAdvanceTheirLiveParticles) {
  const std::vector<std::function<void(_qry_particleblock&)>> silence = {
      [](_qry_particleblock& e) { e.newparticle = 0; },
      [](_qry_particleblock& e) { e.newparticle = -3; },
      [](_qry_particleblock& e) { e.particleenabled = 0; },
  };
  for (size_t k = 0; k < silence.size(); ++k) {
    SCOPED_TRACE(k);
    Particles::TearDown();
    r = RenderScene();
    AddEmitter();
    _qry_scene& scene = Pool(5);
    Step();
    silence[k](Emitter(0));
    EXPECT_EQ(Step(), 1);
    EXPECT_FLOAT_EQ(scene.particles[0].power, 8);
    EXPECT_TRUE(scene.particles[1].dead);
  }
}

TEST_F(Particles, EnabledEmitterWithoutPoolSpawnsNothing) {
  AddEmitter().newparticle = 3;
  r.Link();
  EXPECT_EQ(Step(), 0);
  // Even with no pool, the step still ends with glDepthMask(1), which turns depth writes back on.
  EXPECT_EQ(GLCallTexts().back(), "glDepthMask(1)");

  _qry_scene& scene = Pool(2);
  Step();
  _qry_freeparticles(scene);
  // Releasing keeps the count, so only the null particles pointer stops the next step from reading
  // the records.
  EXPECT_EQ(scene.particle_count, 2);
  EXPECT_EQ(Step(), 0) << "a released pool is never read";
}

TEST_F(Particles, EmitterWithoutLifeDrawsAtLifeFractionZero) {
  // An emitter life of 0 gives a fraction of 0, so fade out draws red 0 and fade in draws the full
  // 0.8.
  for (auto [attrib, red] : {std::pair<_qry_particleattrib, double>{attrib_fade_out, 0.0}, {attrib_fade_in, 0.8}}) {
    SCOPED_TRACE(int(attrib));
    Particles::TearDown();
    r = RenderScene();
    _qry_particleblock& e = AddEmitter();
    e.power = 0;
    e.colorattrib = attrib;
    _qry_scene& scene = Pool(1);
    EXPECT_EQ(Step(), 1);
    EXPECT_NEAR(GLCallsNamed("glColor3f").back().f(0), red, 1e-6);
    EXPECT_TRUE(scene.particles[0].dead) << "born without life, drawn once";
  }
}

TEST_F(Particles, SpritesFollowTheEmittersCurrentSizeTextureAndTrack) {
  _qry_particleblock& e = AddEmitter({1, 1, 1});
  e.newparticle = 0;
  // At frame 5, halfway between the keys at frames 0 and 10, the track adds (5, 10, 15), which
  // moves the emitter at (1, 1, 1) to (6, 11, 16).
  r.meshes[0].keys = {{0, 0, 0, 0}, {10, 10, 20, 30}};
  Pool(1);
  Emitter(0).newparticle = 1;
  Step(5);
  EXPECT_EQ(LastSprite({6, 11, 16}).half_size, 1.0) << "born at centre plus the track";
  Emitter(0).newparticle = 0;
  // The live particle is redrawn with the emitter's new size and texture, not the ones it was born
  // with.
  Emitter(0).size = 3;
  Emitter(0).particle_texture_id = 91;
  Step(5);
  EXPECT_NEAR(LastSprite({6, 11, 16}).half_size, 3, 1e-5);
  EXPECT_EQ(GLCallsNamed("glBindTexture").back().i(1), 91);
}

TEST_F(Particles, ViewAlongTheYAxisDrawsNoSpriteButTheStepGoesOn) {
  AddEmitter();
  _qry_scene& scene = Pool(1);
  // The view now runs parallel to the y axis; no corners are drawn, but the particle still ages
  // from 10 to 9.
  CamPosition = {0, 10, 0};
  CamTarget = {0, 0, 0};
  Step();
  EXPECT_EQ(GLCallCount("glVertex3f"), 0);
  EXPECT_FLOAT_EQ(scene.particles[0].power, 9);
}

// Prints the first spawned particles; the run test below compares two fresh runs of it.
TEST_F(Particles, FirstSpawnFromAFreshStart) {
  _qry_particleblock& e = AddEmitter();
  e.newparticle = 4;
  e.colorspread = {0.2f, 0.2f, 0.2f};
  e.deltavectorspread = {1, 1, 1};
  _qry_scene& scene = Pool(4);
  Step();
  for (int i = 0; i < 4; ++i) {
    const _qry_particle& p = scene.particles[i];
    std::printf("spawn %d: %.4f %.4f %.4f %.4f %.4f %.4f\n", i, p.color.x, p.color.y, p.color.z, p.velocity.x,
                p.velocity.y, p.velocity.z);
  }
  // Different colours show that the spread is really drawing random values.
  EXPECT_NE(+scene.particles[0].color.x, +scene.particles[1].color.x);
}

// On Windows the path is quoted so that a path with spaces stays one argument; elsewhere
// /proc/<pid>/exe names the running binary.
std::string ThisProgram() {
#ifdef _WIN32
  return std::string("\"") + _pgmptr + "\"";
#else
  return "/proc/" + std::to_string(getpid()) + "/exe";
#endif
}

std::string SpawnLinesOfAFreshRun() {
  // Runs the binary again on the printing test alone, with stderr merged, and keeps only the lines
  // that start with "spawn ".
  const std::string command = ThisProgram() + " --gtest_filter=Particles.FirstSpawnFromAFreshStart 2>&1";
#ifdef _WIN32
  FILE* pipe = _popen(command.c_str(), "r");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  std::string lines;
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe))
    if (std::string(line).rfind("spawn ", 0) == 0) lines += line;
#ifdef _WIN32
  if (pipe) _pclose(pipe);
#else
  if (pipe) pclose(pipe);
#endif
  return lines;
}

// Two fresh processes print the same four lines, so the spread's random sequence starts the same
// way in every new process; inside this process earlier tests would already have moved it on.
TEST(ParticleRuns, EveryRunStartsTheSameSequence) {
  const std::string first = SpawnLinesOfAFreshRun();
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 4) << first;
  EXPECT_EQ(SpawnLinesOfAFreshRun(), first);
}

}  // namespace

namespace {

TEST(ParticlePool, CountWithoutAPossibleSizeIsFatal) {
  // The threadsafe style runs the death statement in a freshly started child, which is why
  // FakeWmReset is repeated inside it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A negative count and the largest int32 must both exit with code 1 and name the count in the
  // message.
  for (int32_t count : {-1, 0x7fffffff}) {
    SCOPED_TRACE(count);
    _qry_scene scene{};
    EXPECT_EXIT(
        {
          FakeWmReset();
          _qry_genparticles(scene, count);
        },
        testing::ExitedWithCode(1), "Quarry: particle pool of " + std::to_string(count) + " particles cannot be allocated");
  }
}

}  // namespace
