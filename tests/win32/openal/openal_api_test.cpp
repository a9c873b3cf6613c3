// The Windows OpenAL library through the program's binding: every entry point, the handles and
// attributes it keeps, and the errors OpenAL 1.1 gives for each wrong call.

#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "openal_fixture.h"

namespace {

// A source and buffer name that the cases below use where no such object exists.
constexpr ALuint kNoSuchName = 0x7fff0000;

}  // namespace

TEST(OpenALLibrary, ExportsEveryNameTheProgramBindsAndHandsThemOutByName) {
  BindOpenAL();
  int bound = 0;
// Each entry of al_procs.inc expands to three checks: the bound pointer is set, alcGetProcAddress
// with a null device returns that same address for the name, and bound counts the entries that are
// set.
#define NW_AL_PROC(ret, name, params, args)                                                   \
  EXPECT_NE(reinterpret_cast<void*>(name), nullptr) << #name;                                 \
  EXPECT_EQ(alcGetProcAddress(nullptr, #name), reinterpret_cast<void*>(name)) << #name;       \
  bound += name != nullptr;
#include "al_procs.inc"
#undef NW_AL_PROC
  // This holds only when the include expands to 68 names and every one is bound, so a name added
  // to or dropped from the list moves this count.
  EXPECT_EQ(bound, 68);
  // A name outside the bound list is not handed out either.
  EXPECT_EQ(alcGetProcAddress(nullptr, "alBufferDataStatic"), nullptr);
}

TEST(OpenALLibrary, OpensTheDirectSound3DDeviceAndRefusesOtherNames) {
  BindOpenAL();
  struct Case {
    const char* name;
    bool opens;
  } cases[] = {{"DirectSound3D", true}, {nullptr, true}, {"DirectSound", false}, {"", false}};
  for (const Case& c : cases) {
    // Clears any error left on the null device, so the check after the open sees only this call's
    // error.
    alcGetError(nullptr);
    ALCdevice* device = alcOpenDevice(c.name);
    EXPECT_EQ(device != nullptr, c.opens) << (c.name ? c.name : "nil");
    // A refused name leaves ALC_INVALID_VALUE on the null device, because no device exists to hold
    // it.
    EXPECT_EQ(alcGetError(nullptr), c.opens ? ALC_NO_ERROR : ALC_INVALID_VALUE);
    if (device) {
      EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
    }
  }
}

TEST_F(OpenAL, AnswersTheDeviceQueries) {
  EXPECT_STREQ(alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER), "DirectSound3D");
  EXPECT_STREQ(alcGetString(device, ALC_DEVICE_SPECIFIER), "DirectSound3D");
  const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::memcmp(list, "DirectSound3D\0\0", 15), 0);  // the one device, then the list's end
  EXPECT_STREQ(alcGetString(device, ALC_EXTENSIONS), "ALC_ENUMERATION_EXT");
  EXPECT_EQ(alcIsExtensionPresent(device, "alc_enumeration_ext"), ALC_TRUE);
  EXPECT_EQ(alcIsExtensionPresent(device, "ALC_EXT_CAPTURE"), ALC_FALSE);
  // An ALC error enum also serves as a string key, and reading its text sets no error.
  EXPECT_STREQ(alcGetString(device, ALC_INVALID_VALUE), "Invalid Value");
  EXPECT_EQ(alcGetError(device), ALC_NO_ERROR);
  EXPECT_EQ(alcGetString(device, 0x7777), nullptr);
  EXPECT_EQ(alcGetError(device), ALC_INVALID_ENUM);

  // Each query writes one integer into a value preset to -1, so a refused query shows the -1
  // untouched.
  struct Case {
    ALCdevice* device;
    ALCenum param;
    ALCint want;
    ALCenum error;
  } cases[] = {
      {nullptr, ALC_MAJOR_VERSION, 1, ALC_NO_ERROR}, {device, ALC_MINOR_VERSION, 1, ALC_NO_ERROR},
      {device, ALC_FREQUENCY, 44100, ALC_NO_ERROR},  {device, ALC_SYNC, ALC_FALSE, ALC_NO_ERROR},
      {device, ALC_ATTRIBUTES_SIZE, 11, ALC_NO_ERROR}, {device, ALC_MONO_SOURCES, 256, ALC_NO_ERROR},
      {nullptr, ALC_FREQUENCY, -1, ALC_INVALID_DEVICE}, {device, 0x7777, -1, ALC_INVALID_ENUM},
  };
  for (const Case& c : cases) {
    ALCint value = -1;
    alcGetIntegerv(c.device, c.param, 1, &value);
    EXPECT_EQ(value, c.want) << std::hex << c.param;
    EXPECT_EQ(alcGetError(c.device), c.error) << std::hex << c.param;
  }
  // The 11 from ALC_ATTRIBUTES_SIZE is five enum and value pairs plus the zero that ends the list
  // at index 10.
  ALCint all[11] = {};
  alcGetIntegerv(device, ALC_ALL_ATTRIBUTES, 11, all);
  EXPECT_EQ(all[0], ALC_FREQUENCY);
  EXPECT_EQ(all[1], 44100);
  EXPECT_EQ(all[10], 0);
  // A size of 4 is smaller than the 11 the list needs, so the call is refused.
  alcGetIntegerv(device, ALC_ALL_ATTRIBUTES, 4, all);
  EXPECT_EQ(alcGetError(device), ALC_INVALID_VALUE);
  EXPECT_EQ(alcGetEnumValue(device, "ALC_FREQUENCY"), ALC_FREQUENCY);
  EXPECT_EQ(alcGetEnumValue(device, "ALC_NO_SUCH_THING"), 0);
}

TEST_F(OpenAL, KeepsEachDevicesErrorApartAndTheFirstOneUntilRead) {
  ALCdevice* other = alcOpenDevice(nullptr);
  ASSERT_NE(other, nullptr);
  alcGetString(device, 0x7777);                  // ALC_INVALID_ENUM on this device
  alcGetIntegerv(device, ALC_FREQUENCY, 0, nullptr);  // ALC_INVALID_VALUE: the first one stays
  // An error belongs to the device it happened on: neither the other device nor the null one sees
  // it.
  EXPECT_EQ(alcGetError(other), ALC_NO_ERROR);
  EXPECT_EQ(alcGetError(nullptr), ALC_NO_ERROR);
  // The first error is returned, and reading it clears it, so the next read is clean.
  EXPECT_EQ(alcGetError(device), ALC_INVALID_ENUM);
  EXPECT_EQ(alcGetError(device), ALC_NO_ERROR);
  EXPECT_EQ(alcCloseDevice(other), ALC_TRUE);
  EXPECT_EQ(alcCloseDevice(other), ALC_FALSE);  // closed already
  // The handle of a closed device is unknown, and its error lands on the null device.
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_DEVICE);
}

TEST_F(OpenAL, ContextsAreMadeCurrentAskedForAndDestroyed) {
  EXPECT_EQ(alcGetCurrentContext(), context);
  EXPECT_EQ(alcGetContextsDevice(context), device);
  ALCcontext* second = alcCreateContext(device, nullptr);
  ASSERT_NE(second, nullptr);
  // The buffer and the source are made while the fixture's context is current.
  ALuint buffer = SineBuffer(440, 0.1, 1000), source = 0;
  alGenSources(1, &source);
  ASSERT_EQ(alcMakeContextCurrent(second), ALC_TRUE);
  EXPECT_EQ(alIsSource(source), AL_FALSE);  // sources are the context's own...
  EXPECT_EQ(alIsBuffer(buffer), AL_TRUE);   // ...buffers the device's
  // Processing and suspending a live context both succeed without an error.
  alcProcessContext(second);
  alcSuspendContext(second);
  EXPECT_EQ(alcGetError(nullptr), ALC_NO_ERROR);
  alcDestroyContext(second);  // the current one: no context is current afterwards
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  // Once destroyed, the handle is no longer accepted as a context.
  EXPECT_EQ(alcMakeContextCurrent(second), ALC_FALSE);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_CONTEXT);
  EXPECT_EQ(alcGetContextsDevice(second), nullptr);
  alcProcessContext(second);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_CONTEXT);
  EXPECT_EQ(alcMakeContextCurrent(nullptr), ALC_TRUE);
  EXPECT_EQ(alcCreateContext(nullptr, nullptr), nullptr);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_DEVICE);
  // With the fixture's context current again, the source made in it is still there.
  ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
  EXPECT_EQ(alIsSource(source), AL_TRUE);
}

// The music player's listener set-up, and each attribute read back through every getter.
TEST_F(OpenAL, StoresTheListener) {
  // The orientation is six floats: the "at" vector, then the "up" vector.
  const ALfloat pos[3] = {1, 2, 3}, vel[3] = {-1, 0, 4}, ori[6] = {0, 0, -1, 0, 1, 0};
  ALfloat got[6] = {}, x = 0, y = 0, z = 0;
  // The listener gain starts at 1.
  alGetListenerf(AL_GAIN, &got[0]);
  EXPECT_EQ(got[0], 1.0f);
  alListenerf(AL_GAIN, 0.25f);
  alListenerfv(AL_POSITION, pos);
  alListenerfv(AL_VELOCITY, vel);
  alListenerfv(AL_ORIENTATION, ori);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  alGetListenerfv(AL_GAIN, got);
  EXPECT_EQ(got[0], 0.25f);
  alGetListenerfv(AL_POSITION, got);
  EXPECT_EQ(std::memcmp(got, pos, sizeof pos), 0);
  alGetListener3f(AL_VELOCITY, &x, &y, &z);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(z, 4.0f);
  alGetListenerfv(AL_ORIENTATION, got);
  EXPECT_EQ(std::memcmp(got, ori, sizeof ori), 0);
  // The 3f setter overwrites the vector that the fv setter stored.
  alListener3f(AL_POSITION, 7, 8, 9);
  alGetListener3f(AL_POSITION, &x, &y, &z);
  EXPECT_EQ(y, 8.0f);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAL, StoresTheSourceAttributes) {
  ALuint source = NewSource(0, false);
  struct Case {
    ALenum param;
    ALfloat value, initial;
  } floats[] = {
      {AL_PITCH, 1.5f, 1},          {AL_GAIN, 0.5f, 1},          {AL_MIN_GAIN, 0.1f, 0},
      {AL_MAX_GAIN, 0.9f, 1},       {AL_REFERENCE_DISTANCE, 2, 1}, {AL_ROLLOFF_FACTOR, 3, 1},
      {AL_CONE_INNER_ANGLE, 90, 360}, {AL_CONE_OUTER_ANGLE, 180, 360}, {AL_CONE_OUTER_GAIN, 0.5f, 0},
  };
  // Each float attribute is read at its initial value, then set, then read back exactly. Plain
  // equality works because each value is exactly representable.
  for (const Case& c : floats) {
    ALfloat got = -1;
    alGetSourcef(source, c.param, &got);
    EXPECT_EQ(got, c.initial) << std::hex << c.param;
    alSourcef(source, c.param, c.value);
    alGetSourcef(source, c.param, &got);
    EXPECT_EQ(got, c.value) << std::hex << c.param;
  }
  for (ALenum param : {AL_POSITION, AL_VELOCITY, AL_DIRECTION}) {
    // The third component is the enum itself, so the three vectors differ and a getter answering
    // for the wrong attribute fails.
    const ALfloat v[3] = {1.5f, -2, static_cast<ALfloat>(param)};
    ALfloat got[3] = {};
    alSourcefv(source, param, v);
    alGetSourcefv(source, param, got);
    EXPECT_EQ(std::memcmp(got, v, sizeof v), 0) << std::hex << param;
  }
  alSource3f(source, AL_POSITION, 4, 5, 6);
  ALfloat pos[3] = {};
  alGetSourcefv(source, AL_POSITION, pos);
  EXPECT_EQ(pos[2], 6.0f);
  // The integer getter reads the float cone angle set above, 90, as an integer.
  ALint value = -1;
  alGetSourcei(source, AL_CONE_INNER_ANGLE, &value);
  EXPECT_EQ(value, 90);
  alSourcei(source, AL_LOOPING, AL_TRUE);
  alGetSourcei(source, AL_LOOPING, &value);
  EXPECT_EQ(value, AL_TRUE);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Asked for as integers, float attributes are truncated and held to the int range, as OpenAL does:
// AL_MAX_DISTANCE starts at FLT_MAX, and any attribute without an upper end can be set far past it.
TEST_F(OpenAL, IntegerGettersHoldFloatAttributesToTheIntRange) {
  constexpr ALint kMax = std::numeric_limits<ALint>::max();
  const ALfloat kBelow = 2147483520.0f;  // the largest float under 2^31
  ALuint source = NewSource(SineBuffer(440, 0.1, 1000), false);
  struct Case {
    ALenum param;
    bool set;  // false: the attribute's initial value
    ALfloat value;
    ALint want;
  } cases[] = {
      {AL_MAX_DISTANCE, false, 0, kMax},         {AL_MAX_DISTANCE, true, 3e9f, kMax},
      {AL_MAX_DISTANCE, true, kBelow, 2147483520}, {AL_REFERENCE_DISTANCE, true, 1e30f, kMax},
      {AL_GAIN, true, FLT_MAX, kMax},            {AL_ROLLOFF_FACTOR, true, 2147483648.0f, kMax},
      {AL_PITCH, true, FLT_MAX, kMax},           {AL_PITCH, true, 0.75f, 0},
      {AL_CONE_OUTER_ANGLE, true, 359.5f, 359},  {AL_CONE_OUTER_GAIN, true, 0.99f, 0},
  };
  // Each case sets the float, or keeps the initial one, and reads it as an integer. 3e9 and
  // FLT_MAX clamp to INT_MAX, 359.5 truncates to 359, and 0.75 and 0.99 truncate to 0. kBelow fits
  // in an int, so it comes back exactly.
  for (const Case& c : cases) {
    if (c.set) alSourcef(source, c.param, c.value);
    // Every value here is legal for its attribute. A refused set would leave the integer read
    // looking at the old value, so the loop stops.
    ASSERT_EQ(alGetError(), AL_NO_ERROR) << std::hex << c.param;
    ALint got = -1;
    alGetSourcei(source, c.param, &got);
    EXPECT_EQ(got, c.want) << std::hex << c.param << std::dec << " at " << c.value;
    ALfloat kept = 0;
    alGetSourcef(source, c.param, &kept);
    // The clamp applies only to the integer read: the float read back is the value set, or FLT_MAX
    // for the untouched AL_MAX_DISTANCE.
    EXPECT_EQ(kept, c.set ? c.value : FLT_MAX) << "the float itself is kept";
  }
  struct Global {
    void (*set)(ALfloat);
    ALenum param;
    ALfloat value;
    ALint want;
  } globals[] = {
      {alDopplerVelocity, AL_DOPPLER_VELOCITY, FLT_MAX, kMax},
      {alDopplerFactor, AL_DOPPLER_FACTOR, 1e20f, kMax},
      {alDopplerFactor, AL_DOPPLER_FACTOR, 2.5f, 2},
  };
  // The global integer getters follow the same rule: 2.5 truncates to 2 and huge values clamp to
  // INT_MAX, while alGetFloat still returns the value set.
  for (const Global& g : globals) {
    g.set(g.value);
    EXPECT_EQ(alGetInteger(g.param), g.want) << std::hex << g.param;
    ALint got = -1;
    alGetIntegerv(g.param, &got);
    EXPECT_EQ(got, g.want) << std::hex << g.param;
    EXPECT_EQ(alGetFloat(g.param), g.value);
  }
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// AL_BUFFER makes a source static, a queue makes it streaming, and no buffer makes it neither.
TEST_F(OpenAL, SourceTypeFollowsItsBuffers) {
  ALuint a = SineBuffer(440, 0.1, 1000), b = SineBuffer(660, 0.1, 1000);
  ALuint source = NewSource(0, false);
  ALint value = 0;
  auto type = [&] {
    alGetSourcei(source, AL_SOURCE_TYPE, &value);
    return value;
  };
  // A new source with no buffer is neither static nor streaming.
  EXPECT_EQ(type(), AL_UNDETERMINED);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(a));
  EXPECT_EQ(type(), AL_STATIC);
  alGetSourcei(source, AL_BUFFER, &value);
  EXPECT_EQ(value, static_cast<ALint>(a));
  // Attaching buffer 0 detaches the buffer and makes the source undetermined again, which is what
  // lets the queue below be accepted.
  alSourcei(source, AL_BUFFER, 0);
  EXPECT_EQ(type(), AL_UNDETERMINED);
  const ALuint queue[] = {a, b};
  alSourceQueueBuffers(source, 2, queue);
  EXPECT_EQ(type(), AL_STREAMING);
  alGetSourcei(source, AL_BUFFERS_QUEUED, &value);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAL, DescribesItsBuffers) {
  struct Case {
    ALenum format;
    int rate, channels, bits;
  } cases[] = {
      {AL_FORMAT_MONO8, 8000, 1, 8},
      {AL_FORMAT_MONO16, 11025, 1, 16},
      {AL_FORMAT_STEREO8, 22050, 2, 8},
      {AL_FORMAT_STEREO16, 192000, 2, 16},
  };
  for (const Case& c : cases) {
    ALuint buffer = SineBuffer(440, 0.5, 1000, c.format, c.rate);
    ALint value[4] = {};
    alGetBufferi(buffer, AL_FREQUENCY, &value[0]);
    alGetBufferi(buffer, AL_CHANNELS, &value[1]);
    alGetBufferi(buffer, AL_BITS, &value[2]);
    alGetBufferi(buffer, AL_SIZE, &value[3]);
    EXPECT_EQ(value[0], c.rate);
    EXPECT_EQ(value[1], c.channels);
    EXPECT_EQ(value[2], c.bits);
    // The size is lround(rate * 0.5) frames times the bytes of a frame: for 16-bit stereo at
    // 192000 Hz that is 96000 * 2 * 2 = 384000 bytes.
    EXPECT_EQ(value[3], std::lround(c.rate * 0.5) * c.channels * c.bits / 8);
  }
  ALuint buffers[3] = {};
  alGenBuffers(3, buffers);
  EXPECT_EQ(alIsBuffer(buffers[2]), AL_TRUE);
  // After deletion the generated names are unknown.
  alDeleteBuffers(3, buffers);
  EXPECT_EQ(alIsBuffer(buffers[2]), AL_FALSE);
  EXPECT_EQ(alIsBuffer(0), AL_TRUE);  // the null buffer always exists
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAL, PlayStatesChangeAsOpenALDefinesThem) {
  // a is long enough to keep playing through every check, and b is short enough to end by itself
  // below.
  ALuint a = NewSource(SineBuffer(440, 5, 1000), false), b = NewSource(SineBuffer(440, 0.05, 1000), false);
  ALint state = 0;
  auto stateOf = [&](ALuint source) {
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  };
  EXPECT_EQ(stateOf(a), AL_INITIAL);
  alSourceStop(a);
  EXPECT_EQ(stateOf(a), AL_INITIAL);  // a source that never played does not stop
  const ALuint both[] = {a, b};
  // Playing a list starts both sources.
  alSourcePlayv(2, both);
  EXPECT_EQ(stateOf(a), AL_PLAYING);
  alSourcePause(a);
  EXPECT_EQ(stateOf(a), AL_PAUSED);
  ALfloat paused = 0, later = 0;
  // A paused source's offset must not move across a 100 ms sleep.
  alGetSourcef(a, AL_SEC_OFFSET, &paused);
  SleepMs(100);
  alGetSourcef(a, AL_SEC_OFFSET, &later);
  EXPECT_EQ(paused, later);
  alSourcePlay(a);
  EXPECT_EQ(stateOf(a), AL_PLAYING);
  // With a count of 1, rewind and stop reach only a, the first entry of the list, and b plays on.
  alSourceRewindv(1, both);
  EXPECT_EQ(stateOf(a), AL_INITIAL);
  alSourcePlay(a);
  alSourceStopv(1, both);
  EXPECT_EQ(stateOf(a), AL_STOPPED);
  // The short one ends by itself, within its length and the device's latency.
  for (int waited = 0; stateOf(b) == AL_PLAYING && waited < 2000; waited += 10) SleepMs(10);
  EXPECT_EQ(stateOf(b), AL_STOPPED);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAL, OffsetsSeekAndReportThePlace) {
  ALuint source = NewSource(SineBuffer(440, 2, 1000, AL_FORMAT_MONO16, 22050), false);
  alSourcef(source, AL_SEC_OFFSET, 1.0f);  // before the play: taken by it
  alSourcePlay(source);
  alSourcePause(source);
  // The source is paused straight away, so the offset read is still close to the one second that
  // was set.
  ALint samples = 0, bytes = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &samples);
  alGetSourcei(source, AL_BYTE_OFFSET, &bytes);
  // One second at 22050 Hz is 22050 samples, and the margin of 2205 allows a tenth of a second of
  // play before the pause.
  EXPECT_GE(samples, 22050);
  EXPECT_LT(samples, 22050 + 2205);
  // A 16-bit mono frame is two bytes.
  EXPECT_EQ(bytes, samples * 2);
  alSourcei(source, AL_SAMPLE_OFFSET, 100);
  alGetSourcei(source, AL_SAMPLE_OFFSET, &samples);
  EXPECT_EQ(samples, 100);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAL, AQueuePlaysToItsEndAndGivesItsBuffersBackInOrder) {
  ALuint buffers[3] = {SineBuffer(440, 0.05, 1000), SineBuffer(550, 0.05, 1000), SineBuffer(660, 0.05, 1000)};
  ALuint source = NewSource(0, false);
  alSourceQueueBuffers(source, 3, buffers);
  alSourcePlay(source);
  ALint state = AL_PLAYING, processed = 0;
  // Polls until the source leaves AL_PLAYING or 2 s pass.
  for (int waited = 0; state == AL_PLAYING && waited < 2000; waited += 10) {
    SleepMs(10);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
  }
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  EXPECT_EQ(state, AL_STOPPED);
  EXPECT_EQ(processed, 3);
  ALuint back[3] = {};
  alSourceUnqueueBuffers(source, 3, back);
  // The buffers come back in the order they were queued.
  EXPECT_EQ(std::memcmp(back, buffers, sizeof back), 0);
  alDeleteBuffers(3, back);  // no longer in use
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAL, AnswersTheGlobalQueries) {
  EXPECT_STREQ(alGetString(AL_VERSION), "1.1");
  EXPECT_STREQ(alGetString(AL_EXTENSIONS), "");
  EXPECT_STREQ(alGetString(AL_INVALID_NAME), "Invalid Name");
  EXPECT_EQ(alIsExtensionPresent("AL_EXT_FLOAT32"), AL_FALSE);
  EXPECT_EQ(alGetEnumValue("AL_PITCH"), AL_PITCH);
  EXPECT_EQ(alGetEnumValue("AL_NO_SUCH_THING"), 0);
  EXPECT_EQ(alGetProcAddress("alSourcePlay"), reinterpret_cast<void*>(alSourcePlay));
  // The distance model starts as inverse distance, clamped.
  EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
  EXPECT_FLOAT_EQ(alGetFloat(AL_SPEED_OF_SOUND), 343.3f);
  alDopplerFactor(2);
  alDopplerVelocity(0.5f);
  alDistanceModel(AL_NONE);
  // Each typed global getter reads the same state: the doppler factor of 2 comes back as a double,
  // and as a boolean it is true because it is nonzero.
  EXPECT_EQ(alGetDouble(AL_DOPPLER_FACTOR), 2.0);
  EXPECT_EQ(alGetFloat(AL_DOPPLER_VELOCITY), 0.5f);
  EXPECT_EQ(alGetBoolean(AL_DOPPLER_FACTOR), AL_TRUE);
  ALint model = -1;
  alGetIntegerv(AL_DISTANCE_MODEL, &model);
  EXPECT_EQ(model, AL_NONE);
  EXPECT_EQ(alIsEnabled(0x7777), AL_FALSE);
  EXPECT_EQ(alGetError(), AL_INVALID_ENUM);  // OpenAL 1.1 has no capability to enable
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Each wrong call sets its error, and the first error stays until alGetError reads it.
TEST_F(OpenAL, GivesEachWrongCallItsError) {
  ALuint played = NewSource(SineBuffer(440, 5, 1000), true), held = SineBuffer(440, 0.1, 1000);
  ALuint source = NewSource(held, false), streaming = NewSource(0, false);
  ALuint mono8 = SineBuffer(440, 0.1, 1000, AL_FORMAT_MONO8, 8000);
  ALuint stereo = SineBuffer(440, 0.1, 1000);
  // played is playing, so changing its buffer is refused below. held is attached to source, so
  // refilling or deleting it is refused.
  alSourcePlay(played);
  ALint i = 0;
  ALfloat f = 0;
  // Four zero 16-bit samples make 8 bytes: one stereo frame or four mono ones, so 6 bytes is part
  // of a stereo frame.
  const int16_t data[4] = {};
  const ALfloat nan = std::numeric_limits<ALfloat>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void()> call;
    ALenum error;
  } cases[] = {
      {"unknown source", [&] { alSourcef(kNoSuchName, AL_GAIN, 1); }, AL_INVALID_NAME},
      {"unknown source played", [&] { alSourcePlay(kNoSuchName); }, AL_INVALID_NAME},
      {"unknown source deleted", [&] { alDeleteSources(1, &kNoSuchName); }, AL_INVALID_NAME},
      {"unknown buffer filled", [&] { alBufferData(kNoSuchName, AL_FORMAT_MONO16, data, 8, 44100); },
       AL_INVALID_NAME},
      {"unknown buffer queued", [&] { alSourceQueueBuffers(streaming, 1, &kNoSuchName); }, AL_INVALID_NAME},
      {"unknown buffer described", [&] { alGetBufferi(kNoSuchName, AL_SIZE, &i); }, AL_INVALID_NAME},
      {"unknown buffer attached", [&] { alSourcei(source, AL_BUFFER, kNoSuchName); }, AL_INVALID_VALUE},
      {"source attribute", [&] { alSourcef(source, 0x7777, 1); }, AL_INVALID_ENUM},
      {"source getter", [&] { alGetSourcei(source, 0x7777, &i); }, AL_INVALID_ENUM},
      {"vector as a scalar", [&] { alSourcef(source, AL_POSITION, 1); }, AL_INVALID_ENUM},
      {"scalar as a vector", [&] { alSource3f(source, AL_GAIN, 1, 1, 1); }, AL_INVALID_ENUM},
      {"buffer format", [&] { alBufferData(stereo, 0x7777, data, 8, 44100); }, AL_INVALID_ENUM},
      {"buffer attribute", [&] { alGetBufferi(stereo, 0x7777, &i); }, AL_INVALID_ENUM},
      {"float buffer attribute", [&] { alGetBufferf(stereo, AL_FREQUENCY, &f); }, AL_INVALID_ENUM},
      {"listener attribute", [&] { alListenerf(AL_POSITION, 1); }, AL_INVALID_ENUM},
      {"listener orientation as 3f", [&] { alListener3f(AL_ORIENTATION, 0, 0, 1); }, AL_INVALID_ENUM},
      {"integer listener", [&] { alListeneri(AL_GAIN, 1); }, AL_INVALID_ENUM},
      {"capability", [&] { alEnable(0x7777); }, AL_INVALID_ENUM},
      {"string", [&] { alGetString(0x7777); }, AL_INVALID_ENUM},
      {"state", [&] { alGetInteger(0x7777); }, AL_INVALID_ENUM},
      {"negative gain", [&] { alSourcef(source, AL_GAIN, -1); }, AL_INVALID_VALUE},
      {"gain above one", [&] { alSourcef(source, AL_MAX_GAIN, 2); }, AL_INVALID_VALUE},
      {"pitch NaN", [&] { alSourcef(source, AL_PITCH, nan); }, AL_INVALID_VALUE},
      {"looping 2", [&] { alSourcei(source, AL_LOOPING, 2); }, AL_INVALID_VALUE},
      {"offset past the end", [&] { alSourcef(source, AL_SEC_OFFSET, 1); }, AL_INVALID_VALUE},
      {"negative listener gain", [&] { alListenerf(AL_GAIN, -0.5f); }, AL_INVALID_VALUE},
      {"listener position NaN", [&] { alListener3f(AL_POSITION, nan, 0, 0); }, AL_INVALID_VALUE},
      {"part of a frame", [&] { alBufferData(stereo, AL_FORMAT_STEREO16, data, 6, 44100); }, AL_INVALID_VALUE},
      {"rate below 8000", [&] { alBufferData(stereo, AL_FORMAT_MONO16, data, 8, 7999); }, AL_INVALID_VALUE},
      {"rate above 192000", [&] { alBufferData(stereo, AL_FORMAT_MONO16, data, 8, 192001); }, AL_INVALID_VALUE},
      {"no samples", [&] { alBufferData(stereo, AL_FORMAT_MONO16, nullptr, 8, 44100); }, AL_INVALID_VALUE},
      {"negative count", [&] { alGenSources(-1, nullptr); }, AL_INVALID_VALUE},
      {"more sources than a context has", [&] {
         // 300 is more than the 256 mono sources the device reports for one context.
         std::vector<ALuint> many(300);
         alGenSources(300, many.data());
       }, AL_INVALID_VALUE},
      {"no place to answer", [&] { alGetSourcef(source, AL_GAIN, nullptr); }, AL_INVALID_VALUE},
      {"doppler factor", [&] { alDopplerFactor(-1); }, AL_INVALID_VALUE},
      {"doppler velocity", [&] { alDopplerVelocity(0); }, AL_INVALID_VALUE},
      {"distance model", [&] { alDistanceModel(0x7777); }, AL_INVALID_VALUE},
      {"unqueue what has not played", [&] {
         ALuint back = 0;
         // The buffer is queued but has not played, so it is not processed and unqueueing it is
         // refused.
         alSourceQueueBuffers(streaming, 1, &stereo);
         alSourceUnqueueBuffers(streaming, 1, &back);
       }, AL_INVALID_VALUE},
      {"query-only attribute", [&] { alSourcei(source, AL_SOURCE_STATE, AL_PLAYING); }, AL_INVALID_OPERATION},
      {"buffer of a playing source", [&] { alSourcei(played, AL_BUFFER, 0); }, AL_INVALID_OPERATION},
      {"refill a buffer in use", [&] { alBufferData(held, AL_FORMAT_MONO16, data, 8, 44100); },
       AL_INVALID_OPERATION},
      {"delete a buffer in use", [&] { alDeleteBuffers(1, &held); }, AL_INVALID_OPERATION},
      {"queue onto a static source", [&] { alSourceQueueBuffers(source, 1, &stereo); }, AL_INVALID_OPERATION},
      {"two formats in one queue", [&] {
         const ALuint mixed[] = {stereo, mono8};
         // A queue mixing 16-bit stereo with 8-bit mono is refused on a fresh source.
         alSourceQueueBuffers(NewSource(0, false), 2, mixed);
       }, AL_INVALID_OPERATION},
  };
  // Each case starts from a cleared error, so the error read afterwards is that case's own.
  for (const Case& c : cases) {
    ASSERT_EQ(alGetError(), AL_NO_ERROR) << "before: " << c.what;
    c.call();
    EXPECT_EQ(alGetError(), c.error) << c.what;
  }
  // A refused call changes nothing: the list with an unknown name played none of its sources.
  const ALuint list[] = {source, kNoSuchName};
  alSourcePlayv(2, list);
  alGetSourcei(source, AL_SOURCE_STATE, &i);
  EXPECT_EQ(i, AL_INITIAL);
  alSourcef(kNoSuchName, AL_GAIN, 1);  // AL_INVALID_NAME first...
  alSourcef(source, 0x7777, 1);        // ...then AL_INVALID_ENUM, which does not replace it
  EXPECT_EQ(alGetError(), AL_INVALID_NAME);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAL, WithoutAContextCallsDoNothingAndTheErrorIsInvalidOperation) {
  ALuint source = NewSource(0, false);
  ASSERT_EQ(alcMakeContextCurrent(nullptr), ALC_TRUE);
  // With no context current, alGetError itself reports AL_INVALID_OPERATION, which also clears it
  // for the next check.
  EXPECT_EQ(alGetError(), AL_INVALID_OPERATION);
  ALuint made = 12345;
  alGenSources(1, &made);
  // The output array is left as it was.
  EXPECT_EQ(made, 12345u);
  EXPECT_EQ(alIsSource(source), AL_FALSE);
  EXPECT_EQ(alGetString(AL_VERSION), nullptr);
  // A gain of -5 would be refused if the call reached a context, so neither the value nor its
  // error may appear once the context is current again.
  alSourcef(source, AL_GAIN, -5);
  ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);  // nothing reached the context meanwhile
  ALfloat gain = 0;
  alGetSourcef(source, AL_GAIN, &gain);
  // The gain is still its initial 1.
  EXPECT_EQ(gain, 1.0f);
}

// Closing stops the device's thread and frees what it held, also while a source plays.
TEST(OpenALLibrary, ClosingAPlayingDeviceLeavesNoThreadBehind) {
  BindOpenAL();
  // The first device of the process also starts Wine's own audio threads, which stay.
  ALCdevice* first = alcOpenDevice("DirectSound3D");
  ASSERT_NE(first, nullptr);
  alcCloseDevice(first);
  // Counted after the first device has closed, so Wine's lasting threads are part of the baseline.
  const int before = ThreadsOfThisProcess();
  for (int round = 0; round < 5; ++round) {
    ALCdevice* device = alcOpenDevice("DirectSound3D");
    ASSERT_NE(device, nullptr);
    ALCcontext* context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    PlayLooping(std::vector<int16_t>(44100 * 2, 1000));
    // An open device that is playing runs at least one thread of its own.
    EXPECT_GT(ThreadsOfThisProcess(), before);
    SleepMs(50);
    // As SysALDone does: the context goes, then the device, with its buffer and playing source.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
  }
  // Wine's own threads may come and go meanwhile; none of the devices' is left.
  for (int waited = 0; ThreadsOfThisProcess() > before && waited < 2000; waited += 10) SleepMs(10);
  // Threads can take a moment to exit after the close, and the loop above waits up to 2 s for
  // them.
  EXPECT_LE(ThreadsOfThisProcess(), before);
}
