/*
 * Carries out the AL entry points on the current context. Each entry point builds a Call, which
 * takes the library lock and reads the current context. With no current context the call does
 * nothing; otherwise a refused request records the first error for alGetError. Sources belong to
 * the context and buffers to its device, both in maps keyed by names from NewName. Source
 * attributes are driven by tables of member pointers shared by setters and getters. Queued or
 * attached buffers count their users, so a buffer that any source holds cannot be refilled or
 * deleted.
 */
#include <cmath>
#include <cstring>
#include <algorithm>
#include <new>
#include <type_traits>

#include "al_device.h"
#include "openal32.h"

namespace {

// The frequencies alBufferData accepts; the top one is the rate kMaxMixStep is reckoned from.
constexpr int kMinFrequency = 8000;
constexpr int kMaxFrequency = 192000;

// The state every AL call works on: the current context, under the library's lock. A call made
// without a current context does nothing; alGetError then reports AL_INVALID_OPERATION.
struct Call {
  // Members are built in declaration order, so the lock is held before the current context is
  // read, and it stays held until the Call goes out of scope at the end of the entry point.
  LibraryLock lock;
  ALCcontext* c = CurrentContext();
  // Only called once c has been checked to be non-null; the first error sticks until alGetError
  // reads it.
  void Fail(ALenum error) const { SetAlError(c, error); }
};

// Sources are per context: a name from another context is not found here.
AlSource* FindSource(ALCcontext* c, ALuint name) {
  auto it = c->sources.find(name);
  return it == c->sources.end() ? nullptr : it->second.get();
}

// Buffers live on the device, so every context on it sees the same names.
AlBuffer* FindBuffer(ALCcontext* c, ALuint name) {
  auto it = c->device->buffers.find(name);
  return it == c->device->buffers.end() ? nullptr : it->second.get();
}

// A float attribute asked for as an integer: truncated, and held to the int range at either end.
ALint ClampToInt(double v) {
  // Truncates toward zero: 3e9 gives INT32_MAX, -7.9 gives -7, and NaN (the only value unequal to
  // itself) gives 0.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return v == v ? static_cast<ALint>(v) : 0;
}

bool Finite(const float* v, int n) {
  for (int k = 0; k < n; ++k) {
    if (!std::isfinite(v[k])) return false;
  }
  return true;
}

// ---- source attributes

struct FloatAttribute {
  // A member pointer lets one table serve both setting and getting; lo and hi are an inclusive
  // range checked on set.
  ALenum param;
  float AlSource::*field;
  float lo, hi;
};
// The range checks are written as negated comparisons, so NaN fails every one of them.
const FloatAttribute kSourceFloats[] = {
    {AL_PITCH, &AlSource::pitch, 0, FLT_MAX},
    {AL_GAIN, &AlSource::gain, 0, FLT_MAX},
    {AL_MIN_GAIN, &AlSource::minGain, 0, 1},
    {AL_MAX_GAIN, &AlSource::maxGain, 0, 1},
    {AL_REFERENCE_DISTANCE, &AlSource::referenceDistance, 0, FLT_MAX},
    {AL_ROLLOFF_FACTOR, &AlSource::rolloff, 0, FLT_MAX},
    {AL_MAX_DISTANCE, &AlSource::maxDistance, 0, FLT_MAX},
    {AL_CONE_INNER_ANGLE, &AlSource::coneInner, 0, 360},
    {AL_CONE_OUTER_ANGLE, &AlSource::coneOuter, 0, 360},
    {AL_CONE_OUTER_GAIN, &AlSource::coneOuterGain, 0, 1},
};

struct VectorAttribute {
  ALenum param;
  float (AlSource::*field)[3];
};
const VectorAttribute kSourceVectors[] = {
    {AL_POSITION, &AlSource::position},
    {AL_VELOCITY, &AlSource::velocity},
    {AL_DIRECTION, &AlSource::direction},
};

// Linear search over the table; nil for any attribute not in it.
const FloatAttribute* SourceFloat(ALenum param) {
  for (const FloatAttribute& a : kSourceFloats) {
    if (a.param == param) return &a;
  }
  return nullptr;
}

const VectorAttribute* SourceVector(ALenum param) {
  for (const VectorAttribute& a : kSourceVectors) {
    if (a.param == param) return &a;
  }
  return nullptr;
}

bool IsOffset(ALenum param) {
  return param == AL_SEC_OFFSET || param == AL_SAMPLE_OFFSET || param == AL_BYTE_OFFSET;
}

// Setting one of these reports AL_INVALID_OPERATION rather than AL_INVALID_ENUM.
bool IsQueryOnly(ALenum param) {
  return param == AL_SOURCE_STATE || param == AL_SOURCE_TYPE || param == AL_BUFFERS_QUEUED ||
         param == AL_BUFFERS_PROCESSED;
}

// The size of one frame of the queue's format, in frames per second, frames per byte and so on.
double FramesPer(const AlSource& s, ALenum param) {
  // Needs a non-empty queue, which both callers check. The first buffer stands for the whole
  // queue, since alSourceQueueBuffers keeps one format per queue. At 44100 Hz, 1.5 s is 66150
  // frames; for 16-bit stereo a byte is 1/4 frame, so 1000 bytes is 250 frames. The bits are those
  // uploaded, so 8-bit data counts its uploaded bytes.
  const AlBuffer* b = s.queue.front();
  if (param == AL_SEC_OFFSET) return b->frequency;
  if (param == AL_BYTE_OFFSET) return 1.0 / (b->channels * b->bits / 8);
  return 1;
}

void SetOffset(const Call& call, AlSource& s, ALenum param, double value) {
  // Negated comparison, so NaN is refused as well.
  if (s.queue.empty() || !(value >= 0)) return call.Fail(AL_INVALID_VALUE);
  double frames = value * FramesPer(s, param);
  // Byte offsets land on whole frames: 1001 bytes of 16-bit stereo gives 250.25, then 250.
  if (param == AL_BYTE_OFFSET) frames = std::floor(frames);
  // Must lie inside the queue: with 1000 frames queued, a sample offset of 1000 is refused.
  if (frames >= static_cast<double>(QueueFrames(s))) return call.Fail(AL_INVALID_VALUE);
  // A playing or paused source moves now; any other keeps the offset for StartSource to take at
  // the next play.
  if (s.state == AL_PLAYING || s.state == AL_PAUSED) {
    SeekSource(s, frames);
  } else {
    s.pendingOffset = frames;
  }
}

double GetOffset(const AlSource& s, ALenum param) {
  if (s.queue.empty()) return 0;
  // When not playing or paused, this is the pending offset, or 0 when none is set.
  double frames = SourceOffsetFrames(s);
  // Floored before dividing, so a cursor at 250.6 frames of 16-bit stereo reads as 1000 bytes.
  if (param == AL_BYTE_OFFSET) frames = std::floor(frames);
  return frames / FramesPer(s, param);
}

// alSourcef, alSource3f and alSourcefv: `count` values, or as many as the attribute has (0).
void SetSourceFloats(const Call& call, AlSource& s, ALenum param, const float* v, int count) {
  if (const FloatAttribute* a = SourceFloat(param)) {
    // count 3 comes from alSource3f: a scalar attribute given three values is the wrong entry
    // point.
    if (count == 3) return call.Fail(AL_INVALID_ENUM);
    if (!(v[0] >= a->lo && v[0] <= a->hi)) return call.Fail(AL_INVALID_VALUE);
    s.*(a->field) = v[0];
  } else if (const VectorAttribute* a = SourceVector(param)) {
    if (count == 1) return call.Fail(AL_INVALID_ENUM);
    if (!Finite(v, 3)) return call.Fail(AL_INVALID_VALUE);
    std::memcpy(s.*(a->field), v, sizeof(float) * 3);
  } else if (IsOffset(param) && count != 3) {
    SetOffset(call, s, param, v[0]);
  } else if (IsQueryOnly(param)) {
    call.Fail(AL_INVALID_OPERATION);
  } else {
    call.Fail(AL_INVALID_ENUM);
  }
}

void SetSourceBuffer(const Call& call, AlSource& s, ALint value) {
  // The attached buffer cannot change while the source plays or is paused.
  if (s.state == AL_PLAYING || s.state == AL_PAUSED) return call.Fail(AL_INVALID_OPERATION);
  AlBuffer* b = nullptr;
  if (value != 0) {
    b = FindBuffer(call.c, static_cast<ALuint>(value));
    if (!b) return call.Fail(AL_INVALID_VALUE);
  }
  // Room for the buffer before letting go of the old ones: past this, nothing can fail.
  try {
    s.queue.reserve(1);
  } catch (const std::bad_alloc&) {
    return call.Fail(AL_OUT_OF_MEMORY);
  }
  // The old buffers' users drop before b's rises, so attaching the buffer already attached leaves
  // its count as it was.
  DetachBuffers(s);
  // Buffer 0 detaches everything and leaves the source free to become static or streaming again.
  s.type = b ? AL_STATIC : AL_UNDETERMINED;
  if (b) {
    s.queue.push_back(b);
    ++b->users;
  }
}

void SetSourceInt(const Call& call, AlSource& s, ALenum param, ALint value) {
  switch (param) {
    case AL_LOOPING:
    case AL_SOURCE_RELATIVE:
      // Only AL_FALSE and AL_TRUE; any other integer is refused rather than taken as true.
      if (value != AL_FALSE && value != AL_TRUE) return call.Fail(AL_INVALID_VALUE);
      (param == AL_LOOPING ? s.looping : s.relative) = value == AL_TRUE;
      return;
    case AL_BUFFER:
      return SetSourceBuffer(call, s, value);
    default:
      if (SourceVector(param)) return call.Fail(AL_INVALID_ENUM);
      // An integer offset goes straight to SetOffset as a double.
      if (IsOffset(param)) return SetOffset(call, s, param, value);
      // Any other attribute is set as its float: alSourcei(AL_GAIN, 2) sets a gain of 2.0 with the
      // same range check.
      float f = static_cast<float>(value);
      SetSourceFloats(call, s, param, &f, 1);
  }
}

// Query-only attributes have no float form here and report AL_INVALID_ENUM.
void GetSourceFloats(const Call& call, const AlSource& s, ALenum param, float* out, int count) {
  if (const FloatAttribute* a = SourceFloat(param)) {
    if (count == 3) return call.Fail(AL_INVALID_ENUM);
    out[0] = s.*(a->field);
  } else if (const VectorAttribute* a = SourceVector(param)) {
    if (count == 1) return call.Fail(AL_INVALID_ENUM);
    std::memcpy(out, s.*(a->field), sizeof(float) * 3);
  } else if (IsOffset(param) && count != 3) {
    out[0] = static_cast<float>(GetOffset(s, param));
  } else {
    call.Fail(AL_INVALID_ENUM);
  }
}

void GetSourceInt(const Call& call, const AlSource& s, ALenum param, ALint* out) {
  switch (param) {
    case AL_LOOPING: *out = s.looping; return;
    case AL_SOURCE_RELATIVE: *out = s.relative; return;
    case AL_SOURCE_STATE: *out = s.state; return;
    case AL_SOURCE_TYPE: *out = s.type; return;
    case AL_BUFFERS_QUEUED: *out = static_cast<ALint>(s.queue.size()); return;
    case AL_BUFFERS_PROCESSED: *out = ProcessedBuffers(s); return;
    // With current equal to the queue size once all have played, the minimum picks the last
    // buffer.
    case AL_BUFFER: {
      // A queue's buffer is the one playing, or the last once all have played.
      if (s.queue.empty()) {
        *out = 0;
      } else {
        *out = static_cast<ALint>(s.queue[std::min(s.current, s.queue.size() - 1)]->name);
      }
      return;
    }
    default:
      // Truncated: an offset of 1.9 s reads as 1.
      if (IsOffset(param)) {
        *out = ClampToInt(GetOffset(s, param));
        return;
      }
      float f = 0;
      // Checked first so that on an unknown attribute *out is left untouched instead of receiving
      // 0.
      if (!SourceFloat(param)) return call.Fail(AL_INVALID_ENUM);
      GetSourceFloats(call, s, param, &f, 1);
      *out = ClampToInt(f);
  }
}

// Looks the named source up for a setter or getter; nil (with the error set) when it cannot run.
AlSource* SourceForCall(const Call& call, ALuint source, const void* values) {
  // No context: nothing is done and no error recorded. The name is checked before the pointer, so
  // an unknown name with a nil pointer reports AL_INVALID_NAME.
  if (!call.c) return nullptr;
  AlSource* s = FindSource(call.c, source);
  if (!s) {
    call.Fail(AL_INVALID_NAME);
    return nullptr;
  }
  if (!values) {
    call.Fail(AL_INVALID_VALUE);
    return nullptr;
  }
  return s;
}

// The play-state calls on a list of sources: all of them or, when any name is unknown, none.
void ChangeSources(ALsizei n, const ALuint* sources, void (*change)(AlSource&)) {
  Call call;
  if (!call.c) return;
  // Every name is checked before any source changes, so one unknown name leaves all of them as
  // they were.
  if (n < 0 || (n > 0 && !sources)) return call.Fail(AL_INVALID_VALUE);
  for (ALsizei k = 0; k < n; ++k) {
    if (!FindSource(call.c, sources[k])) return call.Fail(AL_INVALID_NAME);
  }
  for (ALsizei k = 0; k < n; ++k) {
    // Each name was found in the first pass. A name listed twice gets the change twice.
    AlSource& s = *FindSource(call.c, sources[k]);
    change(s);
    // A device that waveOut has failed plays nothing: what starts there has played all at once.
    if (call.c->device->failed && s.state == AL_PLAYING) StopSource(s);
  }
}

// ---- listener

// The listener attribute and how many floats it has (gain 1, vectors 3, orientation 6).
float* ListenerField(ALCcontext* c, ALenum param, int* count) {
  switch (param) {
    // The count says how many floats the attribute takes: AL_POSITION given one value, through
    // alListenerf, is refused.
    case AL_GAIN: *count = 1; return &c->listenerGain;
    case AL_POSITION: *count = 3; return c->listenerPosition;
    case AL_VELOCITY: *count = 3; return c->listenerVelocity;
    case AL_ORIENTATION: *count = 6; return c->listenerOrientation;
    default: return nullptr;
  }
}

// alListenerf, alListener3f, alListenerfv: `count` values, or as many as the attribute has (0).
void SetListener(ALenum param, const float* values, int count) {
  Call call;
  if (!call.c) return;
  int n = 0;
  float* field = ListenerField(call.c, param, &n);
  // count 0 comes from the fv form, which takes whatever number the attribute has.
  if (!field || (count && count != n)) return call.Fail(AL_INVALID_ENUM);
  if (!values) return call.Fail(AL_INVALID_VALUE);
  // Every value must be finite, and the gain must not be negative; 0 is allowed.
  if (!Finite(values, n) || (param == AL_GAIN && values[0] < 0)) return call.Fail(AL_INVALID_VALUE);
  std::memcpy(field, values, sizeof(float) * n);
}

void GetListener(ALenum param, float* values, int count) {
  Call call;
  if (!call.c) return;
  int n = 0;
  const float* field = ListenerField(call.c, param, &n);
  if (!field || (count && count != n)) return call.Fail(AL_INVALID_ENUM);
  if (!values) return call.Fail(AL_INVALID_VALUE);
  std::memcpy(values, field, sizeof(float) * n);
}

// ---- the context's global state

bool GlobalValue(const Call& call, ALenum param, double* out) {
  // Each global is returned as a double, the distance model as its enum value; on an unknown one
  // the caller writes nothing.
  switch (param) {
    case AL_DOPPLER_FACTOR: *out = call.c->dopplerFactor; return true;
    case AL_DOPPLER_VELOCITY: *out = call.c->dopplerVelocity; return true;
    case AL_SPEED_OF_SOUND: *out = call.c->speedOfSound; return true;
    case AL_DISTANCE_MODEL: *out = call.c->distanceModel; return true;
    default: call.Fail(AL_INVALID_ENUM); return false;
  }
}

template <typename T>
T Converted(double v) {
  if constexpr (std::is_same_v<T, ALint>) {
    // Integers go through ClampToInt, so a speed of sound of 343.3 reads as 343.
    return ClampToInt(v);
  } else {
    return static_cast<T>(v);
  }
}

template <typename T>
void GetGlobal(ALenum param, T* values) {
  Call call;
  if (!call.c) return;
  double v = 0;
  // The pointer is checked before the attribute, so nil with an unknown attribute reports
  // AL_INVALID_VALUE.
  if (!values) return call.Fail(AL_INVALID_VALUE);
  if (GlobalValue(call, param, &v)) *values = Converted<T>(v);
}

template <typename T>
T GetGlobal(ALenum param) {
  // 0 is what comes back when there is no context or the attribute is refused.
  T value = 0;
  GetGlobal(param, &value);
  return value;
}

// Lets alGetString turn an error code into its text.
const ALchar* AlErrorText(ALenum error) {
  switch (error) {
    case AL_NO_ERROR: return "No Error";
    case AL_INVALID_NAME: return "Invalid Name";
    case AL_INVALID_ENUM: return "Invalid Enum";
    case AL_INVALID_VALUE: return "Invalid Value";
    case AL_INVALID_OPERATION: return "Invalid Operation";
    case AL_OUT_OF_MEMORY: return "Out of Memory";
    default: return nullptr;
  }
}

// Names for a list of new objects: all of them, or none when the count is refused or memory runs
// out (the caller's list is then left as it was).
template <typename Object, typename Make>
void GenerateNames(std::map<ALuint, std::unique_ptr<Object>>& into, ALsizei n, ALuint* names,
                   size_t limit, const Call& call, Make make) {
  // The limit counts what is already there: with 250 sources and a limit of 256, asking for 10 is
  // refused whole.
  if (n < 0 || (n > 0 && !names) || into.size() + static_cast<size_t>(n) > limit) {
    return call.Fail(AL_INVALID_VALUE);
  }
  std::vector<ALuint> made;
  try {
    made.reserve(static_cast<size_t>(n));
    for (ALsizei k = 0; k < n; ++k) {
      // NewName only counts up, so names taken before a failure are never handed out again, and
      // emplace never meets an existing name.
      const ALuint name = NewName();
      into.emplace(name, make(name));
      made.push_back(name);
    }
  } catch (const std::bad_alloc&) {
    for (ALuint name : made) into.erase(name);
    return call.Fail(AL_OUT_OF_MEMORY);
  }
  // Copied out only once every object exists, so on failure the caller's array is unchanged.
  std::copy(made.begin(), made.end(), names);
}

}  // namespace

// ---- state

void alEnable(ALenum) {
  Call call;
  if (call.c) call.Fail(AL_INVALID_ENUM);  // OpenAL 1.1 defines no capability
}

void alDisable(ALenum) {
  Call call;
  if (call.c) call.Fail(AL_INVALID_ENUM);
}

ALboolean alIsEnabled(ALenum) {
  Call call;
  if (call.c) call.Fail(AL_INVALID_ENUM);
  return AL_FALSE;
}

// Any non-zero value is AL_TRUE, a doppler factor of 0.5 included.
void alGetBooleanv(ALenum param, ALboolean* values) {
  double v = 0;
  Call call;
  if (!call.c) return;
  if (!values) return call.Fail(AL_INVALID_VALUE);
  if (GlobalValue(call, param, &v)) *values = v != 0 ? AL_TRUE : AL_FALSE;
}

void alGetIntegerv(ALenum param, ALint* values) { GetGlobal(param, values); }
void alGetFloatv(ALenum param, ALfloat* values) { GetGlobal(param, values); }
void alGetDoublev(ALenum param, ALdouble* values) { GetGlobal(param, values); }

ALboolean alGetBoolean(ALenum param) {
  ALboolean value = AL_FALSE;
  alGetBooleanv(param, &value);
  return value;
}

ALint alGetInteger(ALenum param) { return GetGlobal<ALint>(param); }
ALfloat alGetFloat(ALenum param) { return GetGlobal<ALfloat>(param); }
ALdouble alGetDouble(ALenum param) { return GetGlobal<ALdouble>(param); }

// Without a context this returns nil and records nothing.
const ALchar* alGetString(ALenum param) {
  Call call;
  if (!call.c) return nullptr;
  // Error codes are accepted too and give their text.
  if (const ALchar* text = AlErrorText(param)) return text;
  switch (param) {
    case AL_VENDOR: return "nightwane";
    case AL_VERSION: return "1.1";
    case AL_RENDERER: return "waveOut mixer";
    case AL_EXTENSIONS: return "";
    default: call.Fail(AL_INVALID_ENUM); return nullptr;
  }
}

ALenum alGetError(void) {
  Call call;
  // Without a current context this reports AL_INVALID_OPERATION each time and clears nothing.
  if (!call.c) return AL_INVALID_OPERATION;
  ALenum error = call.c->error;
  call.c->error = AL_NO_ERROR;
  return error;
}

ALboolean alIsExtensionPresent(const ALchar* extname) {
  Call call;
  // Always AL_FALSE; a nil name records an error only when a context exists.
  if (call.c && !extname) call.Fail(AL_INVALID_VALUE);
  return AL_FALSE;  // no AL extensions
}

void* alGetProcAddress(const ALchar* fname) {
  Call call;
  // Answers with or without a current context; only the error for a nil name needs one.
  if (!fname) {
    if (call.c) call.Fail(AL_INVALID_VALUE);
    return nullptr;
  }
  return ExportedProc(fname);
}

ALenum alGetEnumValue(const ALchar* ename) {
  Call call;
  if (!ename) {
    if (call.c) call.Fail(AL_INVALID_VALUE);
    return 0;
  }
  return EnumValue(ename, false);
}

void alDopplerFactor(ALfloat value) {
  Call call;
  if (!call.c) return;
  // 0 is allowed; negative, NaN and infinite values are refused.
  if (!(value >= 0 && std::isfinite(value))) return call.Fail(AL_INVALID_VALUE);
  call.c->dopplerFactor = value;
}

void alDopplerVelocity(ALfloat value) {
  Call call;
  if (!call.c) return;
  // Unlike the factor, the velocity must be above 0.
  if (!(value > 0 && std::isfinite(value))) return call.Fail(AL_INVALID_VALUE);
  call.c->dopplerVelocity = value;
}

void alDistanceModel(ALenum distanceModel) {
  static const ALenum kModels[] = {AL_NONE, AL_INVERSE_DISTANCE, AL_INVERSE_DISTANCE_CLAMPED,
                                   AL_LINEAR_DISTANCE, AL_LINEAR_DISTANCE_CLAMPED,
                                   AL_EXPONENT_DISTANCE, AL_EXPONENT_DISTANCE_CLAMPED};
  Call call;
  if (!call.c) return;
  for (ALenum m : kModels) {
    if (m == distanceModel) {
      call.c->distanceModel = distanceModel;
      return;
    }
  }
  // An unknown model reports AL_INVALID_VALUE, not AL_INVALID_ENUM.
  call.Fail(AL_INVALID_VALUE);
}

// ---- listener

void alListenerf(ALenum param, ALfloat value) { SetListener(param, &value, 1); }

void alListener3f(ALenum param, ALfloat value1, ALfloat value2, ALfloat value3) {
  const ALfloat v[3] = {value1, value2, value3};
  // count 3 admits only the three-float attributes; AL_GAIN and AL_ORIENTATION are refused here.
  SetListener(param, v, 3);
}

void alListenerfv(ALenum param, const ALfloat* values) { SetListener(param, values, 0); }

void alListeneri(ALenum, ALint) {
  Call call;
  if (call.c) call.Fail(AL_INVALID_ENUM);  // OpenAL 1.1 gives the listener no integer attribute
}

void alGetListeneri(ALenum, ALint* value) {
  Call call;
  // A nil pointer reports AL_INVALID_VALUE ahead of the unknown attribute.
  if (call.c) call.Fail(value ? AL_INVALID_ENUM : AL_INVALID_VALUE);
}

void alGetListenerf(ALenum param, ALfloat* value) { GetListener(param, value, 1); }
void alGetListenerfv(ALenum param, ALfloat* values) { GetListener(param, values, 0); }

void alGetListener3f(ALenum param, ALfloat* value1, ALfloat* value2, ALfloat* value3) {
  ALfloat v[3] = {0, 0, 0};
  {
    // The outputs are checked under a first lock; GetListener then takes the lock again for the
    // read.
    Call call;
    if (!call.c) return;
    if (!value1 || !value2 || !value3) return call.Fail(AL_INVALID_VALUE);
  }
  // Whether or not GetListener accepts the attribute, v is written out, so a refused one leaves
  // three zeros.
  GetListener(param, v, 3);
  *value1 = v[0];
  *value2 = v[1];
  *value3 = v[2];
}

// ---- sources

void alGenSources(ALsizei n, ALuint* sources) {
  Call call;
  if (!call.c) return;
  // At most kMaxSources (256) sources per context.
  GenerateNames(call.c->sources, n, sources, kMaxSources, call,
                [](ALuint) { return std::make_unique<AlSource>(); });
}

void alDeleteSources(ALsizei n, const ALuint* sources) {
  Call call;
  if (!call.c) return;
  // All names are checked before any source is deleted.
  if (n < 0 || (n > 0 && !sources)) return call.Fail(AL_INVALID_VALUE);
  for (ALsizei k = 0; k < n; ++k) {
    if (!FindSource(call.c, sources[k])) return call.Fail(AL_INVALID_NAME);
  }
  for (ALsizei k = 0; k < n; ++k) {
    // A name listed twice passes: the second lookup finds it already erased and skips it.
    if (AlSource* s = FindSource(call.c, sources[k])) {
      // Before erasing, so the buffers it held lose this user and can be refilled or deleted
      // again.
      DetachBuffers(*s);
      call.c->sources.erase(sources[k]);
    }
  }
}

ALboolean alIsSource(ALuint source) {
  Call call;
  return call.c && FindSource(call.c, source) ? AL_TRUE : AL_FALSE;
}

void alSourcef(ALuint source, ALenum param, ALfloat value) {
  Call call;
  // The value's own address is passed, so the pointer check never refuses here.
  if (AlSource* s = SourceForCall(call, source, &value)) SetSourceFloats(call, *s, param, &value, 1);
}

void alSource3f(ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3) {
  const ALfloat v[3] = {value1, value2, value3};
  Call call;
  if (AlSource* s = SourceForCall(call, source, v)) SetSourceFloats(call, *s, param, v, 3);
}

void alSourcefv(ALuint source, ALenum param, const ALfloat* values) {
  Call call;
  if (AlSource* s = SourceForCall(call, source, values)) SetSourceFloats(call, *s, param, values, 0);
}

void alSourcei(ALuint source, ALenum param, ALint value) {
  Call call;
  if (AlSource* s = SourceForCall(call, source, &value)) SetSourceInt(call, *s, param, value);
}

void alGetSourcei(ALuint source, ALenum param, ALint* value) {
  Call call;
  if (AlSource* s = SourceForCall(call, source, value)) GetSourceInt(call, *s, param, value);
}

void alGetSourcef(ALuint source, ALenum param, ALfloat* value) {
  Call call;
  if (AlSource* s = SourceForCall(call, source, value)) GetSourceFloats(call, *s, param, value, 1);
}

void alGetSourcefv(ALuint source, ALenum param, ALfloat* values) {
  Call call;
  if (AlSource* s = SourceForCall(call, source, values)) GetSourceFloats(call, *s, param, values, 0);
}

void alSourcePlayv(ALsizei n, const ALuint* sources) { ChangeSources(n, sources, StartSource); }
void alSourceStopv(ALsizei n, const ALuint* sources) { ChangeSources(n, sources, StopSource); }
void alSourceRewindv(ALsizei n, const ALuint* sources) { ChangeSources(n, sources, RewindSource); }
void alSourcePausev(ALsizei n, const ALuint* sources) { ChangeSources(n, sources, PauseSource); }
void alSourcePlay(ALuint source) { ChangeSources(1, &source, StartSource); }
void alSourcePause(ALuint source) { ChangeSources(1, &source, PauseSource); }
void alSourceRewind(ALuint source) { ChangeSources(1, &source, RewindSource); }
void alSourceStop(ALuint source) { ChangeSources(1, &source, StopSource); }

void alSourceQueueBuffers(ALuint source, ALsizei nb, const ALuint* buffers) {
  Call call;
  if (!call.c) return;
  AlSource* s = FindSource(call.c, source);
  if (!s) return call.Fail(AL_INVALID_NAME);
  if (nb < 0 || (nb > 0 && !buffers)) return call.Fail(AL_INVALID_VALUE);
  // Only a source with AL_BUFFER attached is refused; an undetermined or streaming one takes a
  // queue.
  if (s->type == AL_STATIC) return call.Fail(AL_INVALID_OPERATION);
  // The format to match is the queue's first buffer, or, on an empty queue, the first buffer given
  // now.
  const AlBuffer* first = s->queue.empty() ? nullptr : s->queue.front();
  for (ALsizei k = 0; k < nb; ++k) {
    const AlBuffer* b = FindBuffer(call.c, buffers[k]);
    // Buffer 0 is refused here: NewName starts at 1, so no buffer bears that name.
    if (!b) return call.Fail(AL_INVALID_NAME);
    if (!first) first = b;
    // One queue plays one format.
    if (b->channels != first->channels || b->bits != first->bits || b->frequency != first->frequency) {
      return call.Fail(AL_INVALID_OPERATION);
    }
  }
  try {
    // With room reserved, the push_backs below cannot throw, so the queue changes whole or not at
    // all.
    s->queue.reserve(s->queue.size() + static_cast<size_t>(nb));
  } catch (const std::bad_alloc&) {
    return call.Fail(AL_OUT_OF_MEMORY);
  }
  for (ALsizei k = 0; k < nb; ++k) {
    AlBuffer* b = FindBuffer(call.c, buffers[k]);
    s->queue.push_back(b);
    ++b->users;
  }
  // Queueing nothing leaves the type as it was.
  if (nb > 0) s->type = AL_STREAMING;
}

void alSourceUnqueueBuffers(ALuint source, ALsizei nb, ALuint* buffers) {
  Call call;
  if (!call.c) return;
  AlSource* s = FindSource(call.c, source);
  if (!s) return call.Fail(AL_INVALID_NAME);
  // Only processed buffers, from the front; ProcessedBuffers is 0 for looping, static and initial
  // sources.
  if (nb < 0 || (nb > 0 && !buffers) || nb > ProcessedBuffers(*s)) return call.Fail(AL_INVALID_VALUE);
  for (ALsizei k = 0; k < nb; ++k) {
    buffers[k] = s->queue[static_cast<size_t>(k)]->name;
    --s->queue[static_cast<size_t>(k)]->users;
  }
  s->queue.erase(s->queue.begin(), s->queue.begin() + nb);
  // nb is at most current here: with four queued and current 2, unqueueing 2 leaves current at 0.
  s->current -= static_cast<size_t>(nb);
}

// ---- buffers

void alGenBuffers(ALsizei n, ALuint* buffers) {
  Call call;
  if (!call.c) return;
  // No count limit, and the names are the device's, shared by all its contexts.
  GenerateNames(call.c->device->buffers, n, buffers, SIZE_MAX, call, [](ALuint name) {
    auto b = std::make_unique<AlBuffer>();
    b->name = name;
    return b;
  });
}

void alDeleteBuffers(ALsizei n, const ALuint* buffers) {
  Call call;
  if (!call.c) return;
  if (n < 0 || (n > 0 && !buffers)) return call.Fail(AL_INVALID_VALUE);
  for (ALsizei k = 0; k < n; ++k) {
    // Name 0 is skipped, as is a name listed twice when erasing: erase then finds nothing.
    if (buffers[k] == 0) continue;  // the null buffer: nothing to delete
    const AlBuffer* b = FindBuffer(call.c, buffers[k]);
    if (!b) return call.Fail(AL_INVALID_NAME);
    // A buffer that any source still holds is refused, and then no buffer in the list is deleted.
    if (b->users > 0) return call.Fail(AL_INVALID_OPERATION);
  }
  for (ALsizei k = 0; k < n; ++k) call.c->device->buffers.erase(buffers[k]);
}

ALboolean alIsBuffer(ALuint buffer) {
  Call call;
  // Name 0, the null buffer, counts as a buffer.
  return call.c && (buffer == 0 || FindBuffer(call.c, buffer)) ? AL_TRUE : AL_FALSE;
}

void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq) {
  Call call;
  if (!call.c) return;
  AlBuffer* b = FindBuffer(call.c, buffer);
  int channels = 0, bits = 0;
  if (!b) return call.Fail(AL_INVALID_NAME);
  if (!FormatLayout(format, &channels, &bits)) return call.Fail(AL_INVALID_ENUM);
  // The size must be whole frames: with 16-bit stereo, 4 bytes a frame, 1002 bytes are refused.
  if (size < 0 || size % (channels * bits / 8) != 0 || (size > 0 && !data) || freq < kMinFrequency ||
      freq > kMaxFrequency) {
    return call.Fail(AL_INVALID_VALUE);
  }
  // Refilling a buffer that a source holds is refused.
  if (b->users > 0) return call.Fail(AL_INVALID_OPERATION);
  try {
    // StoreSamples sets the format fields only after the resize, so an allocation failure leaves
    // them unchanged.
    StoreSamples(*b, channels, bits, data, size, freq);
  } catch (const std::bad_alloc&) {
    call.Fail(AL_OUT_OF_MEMORY);
  }
}

void alGetBufferi(ALuint buffer, ALenum param, ALint* value) {
  Call call;
  if (!call.c) return;
  const AlBuffer* b = FindBuffer(call.c, buffer);
  if (!b) return call.Fail(AL_INVALID_NAME);
  if (!value) return call.Fail(AL_INVALID_VALUE);
  switch (param) {
    // AL_BITS and AL_SIZE report the upload: 1000 bytes of 8-bit data read as 1000, though the
    // stored 16-bit samples take 2000.
    case AL_FREQUENCY: *value = b->frequency; return;
    case AL_BITS: *value = b->bits; return;
    case AL_CHANNELS: *value = b->channels; return;
    case AL_SIZE: *value = b->bytes; return;
    default: call.Fail(AL_INVALID_ENUM);
  }
}

void alGetBufferf(ALuint buffer, ALenum, ALfloat* value) {
  Call call;
  if (!call.c) return;
  if (!FindBuffer(call.c, buffer)) return call.Fail(AL_INVALID_NAME);
  // A nil pointer reports AL_INVALID_VALUE ahead of the attribute, which is refused whatever it
  // is.
  call.Fail(value ? AL_INVALID_ENUM : AL_INVALID_VALUE);  // OpenAL 1.1 gives buffers no float attribute
}
