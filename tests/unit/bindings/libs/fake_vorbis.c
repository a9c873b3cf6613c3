/* Broken Vorbis modules for the start-up checks: FAKE_V_OPEN and FAKE_V_CLOSE choose which of the
   two entry points the module exports. */
#include <stddef.h>

int fake_vorbis_marker = 0;

#ifdef FAKE_V_OPEN
void* v_open(const char* name) { (void)name; return NULL; }
#endif
#ifdef FAKE_V_CLOSE
void v_close(void* ogg) { (void)ogg; }
#endif

#ifdef FAKE_V_ODD_SIZE
/* Decodes every file to a record whose byte count is no whole number of stereo frames, which
   OpenAL refuses: the player's upload check must catch it. Laid out like TOggFile. */
#include <stdint.h>
struct OddTrack {
  int32_t channels, bits;
  int16_t* pcm;
  int32_t size, frames, rate;
};
static int16_t samples[4];
static struct OddTrack track = {2, 16, samples, 3, 0, 44100};
void* v_open(const char* name) { (void)name; return &track; }
void v_close(void* ogg) { (void)ogg; }
#endif
