// Particles: one pool per scene, advanced one step per call, drawn as additive camera-facing sprites.

#include <cmath>
#include <cstdint>
#include <limits>

#include "gl.h"
#include "kstmem.h"
#include "kstutils.h"
#include "quarry.h"

namespace {

// The spreads draw from one generator that is never seeded, so every run shows the same particles.
// A 64-bit linear congruential generator; its high 32 bits make the uniform number.
uint64_t random_state = 0x2545F4914F6CDD1DULL;

double NextUniform() {
  random_state = random_state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(random_state >> 32) * (1.0 / 4294967296.0);  // [0, 1)
}

// Rounds to the nearest integer, halves to the even neighbour; kept inside 32 bits.
int32_t RoundEven(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// base + a uniform offset of about +-spread/2 in steps of 0.0001.
float Spread(float base, float spread) {
  const int32_t n = RoundEven(static_cast<double>(spread) * 10000.0);
  const int64_t k = static_cast<int64_t>(std::trunc(NextUniform() * n));
  const int32_t h = RoundEven(static_cast<double>(spread) * 5000.0);
  return static_cast<float>(base + static_cast<double>(k - h) / 10000.0);
}

_qry_vector SpreadVector(const _qry_vector& base, const _qry_vector& spread) {
  const float x = Spread(base.x, spread.x);
  const float y = Spread(base.y, spread.y);
  const float z = Spread(base.z, spread.z);
  return {x, y, z};
}

// Within one spawn phase records only come alive, so the first dead record never lies before the
// one found last: the search resumes there instead of at record 0, with the same result.
int32_t TakeSlot(_qry_scene& scene, int32_t& cursor) {
  while (cursor < scene.particle_count && !scene.particles[cursor].dead) ++cursor;
  return cursor < scene.particle_count ? cursor : scene.particle_count - 1;
}

void Spawn(_qry_scene& scene, float frame) {
  // A scene without pool has nowhere to put particles: its emitters spawn nothing.
  if (!scene.particles || scene.particle_count <= 0) return;
  int32_t cursor = 0;
  for (int32_t e = 0; e < scene.object_count; ++e) {
    const _qry_object& o = scene.objects[e];
    const _qry_particleblock& emitter = o.particle;
    if (!emitter.particleenabled) continue;
    const _qry_vector at = QryAnchor(scene, e, frame);
    for (int32_t n = 0; n < emitter.newparticle; ++n) {
      _qry_particle& p = scene.particles[TakeSlot(scene, cursor)];
      p.dead = 0;
      p.colorattrib = emitter.colorattrib;
      p.power = emitter.power;
      p.deltapower = emitter.deltapower;
      p.object_index = e;
      p.pos = at;
      p.color = SpreadVector(emitter.color, emitter.colorspread);
      p.velocity = SpreadVector(emitter.deltavector, emitter.deltavectorspread);
    }
  }
}

void Color(const _qry_vector& c, float scale) { glColor3f(c.x * scale, c.y * scale, c.z * scale); }

void DrawAndAdvance(_qry_scene& scene, const QrySpriteBasis& basis) {
  if (!scene.particles) return;
  for (int32_t i = 0; i < scene.particle_count; ++i) {
    _qry_particle& p = scene.particles[i];
    if (p.dead) continue;
    const _qry_particleblock& emitter = scene.objects[p.object_index].particle;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(emitter.particle_texture_id));
    float half_size = emitter.size;
    glColor3f(p.color.x, p.color.y, p.color.z);
    // An emitter without life gives its particles no fraction left to show.
    const float life = emitter.power;
    const float f = life != 0.0f ? p.power / life : 0.0f;
    // Tested in this order, so fading in wins over fading out and growing over shrinking.
    if (p.colorattrib & attrib_fade_out) Color(p.color, f);
    if (p.colorattrib & attrib_shrink) half_size = emitter.size * f;
    if (p.colorattrib & attrib_fade_in) Color(p.color, 1.0f - f);
    if (p.colorattrib & attrib_grow) half_size = emitter.size * (1.0f - f);
    QryDrawSprite(basis, p.pos, half_size);
    ++_qry_rendered_particle;
    p.power -= p.deltapower;
    p.pos = {p.pos.x + p.velocity.x, p.pos.y + p.velocity.y, p.pos.z + p.velocity.z};
    if (p.power <= 0.0f) p.dead = 1;
  }
}

}  // namespace

void _qry_genparticles(_qry_scene& scene, int32_t count) {
  const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(_qry_particle));
  if (count < 0 || bytes > std::numeric_limits<int32_t>::max())
    MsgBox("Quarry: particle pool of " + IntToStr(count) + " particles cannot be allocated");
  mem_get(scene.particles, static_cast<int32_t>(bytes), (scene.name + " Particle info").view());
  // Without a block the scene has no pool, and its emitters spawn nothing.
  scene.particle_count = scene.particles ? count : 0;
  for (int32_t i = 0; i < scene.particle_count; ++i) scene.particles[i] = _qry_particle{1, {}, {}, {}, 0, 0, 0, 0};
}

void _qry_freeparticles(_qry_scene& scene) { mem_free(scene.particles); }

void _qry_renderparticles(_qry_scene& scene, float frame) {
  _qry_rendered_particle = 0;
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  const QrySpriteBasis basis = QrySpriteFacingCamera();
  Spawn(scene, frame);
  DrawAndAdvance(scene, basis);
  glDepthMask(GL_TRUE);
}
