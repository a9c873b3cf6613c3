/*
 * Implements the helpers the OpenAL tests share: binding the library from the runnable tree,
 * giving each fixture a device with a current context and closing it in SysALDone's order, making
 * sine buffers and sources, and waiting on a source's offset or on the capture's growth. The
 * capture is a raw file of 16-bit stereo frames that parec keeps extending; CapturedFrames derives
 * its length from the file size, and ReadCapture waits for the wanted part before reading it.
 * CutStreamGaps stores the frames it removed in a file-level counter that ExpectLength reads, so
 * ExpectLength needs a CutStreamGaps call on the same capture first.
 */
#include "openal_fixture.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fstream>

#include "fake_platform.h"
#include "kstlog.h"
#include "kstsoundsystem.h"
#include "kstutils.h"
#include "test_dir.h"
#include "vorbis.h"

namespace {

// Two 16-bit samples per stereo frame: a capture of 17640 bytes holds 4410 frames.
constexpr int kFrameBytes = 4;

std::string CapturePath() { return HostPath(NW_PULSE_DIR "/capture.raw"); }

}  // namespace

void SleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

// The byte count is pcm.size() * 2 because each sample takes two bytes; 8820 interleaved samples
// are 4410 frames, 0.1 s at 44100 Hz.
ALuint PlayLooping(const std::vector<int16_t>& pcm) {
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 44100);
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, AL_TRUE);
  alSourcePlay(source);
  return source;
}

int ThreadsOfThisProcess() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snap, &entry); more; more = Thread32Next(snap, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snap);
  return count;
}

void BindOpenAL() {
  // Returns at once when ALLib is already set, which gives the header's promise of one binding per
  // process.
  if (ALLib) return;
  // BaseDir has to be the runnable tree, with its trailing backslash, before SysLoadAL runs.
  BaseDir = Text(HostPath(NW_RUN_DIR) + "\\");
  SysLoadAL();
}

void StartSoundRun(const std::string& logPath) {
  BaseDir = Text(HostPath(NW_RUN_DIR) + "\\");
  SetCurrentDirectoryA(CStr(BaseDir));
  DFile = Text(HostPath(logPath));
  DInit = true;
  DVerb = true;
  // Opening and closing the file empties it, so LogIndex finds only this run's lines.
  std::ofstream(DFile.str()).close();
  FakeWmReset();
  fakeWm.nosound = 0;
}

void RegisterSoundUnits() {
  al_unit_init();
  vorbis_unit_init();
  kstsoundsystem_unit_init();
}

int LogIndex(const std::string& line) {
  std::ifstream in(DFile.str());
  std::string text;
  // The index is zero-based and belongs to the first matching line; a missing log gives -1 as
  // well.
  for (int k = 0; std::getline(in, text); ++k) {
    if (text.find(line) != std::string::npos) return k;
  }
  return -1;
}

void OpenAL::SetUp() {
  BindOpenAL();
  device = alcOpenDevice("DirectSound3D");
  ASSERT_NE(device, nullptr) << "no wave device: is the tests' PulseAudio server running?";
  context = alcCreateContext(device, nullptr);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
  ASSERT_EQ(alGetError(), AL_NO_ERROR);
}

void OpenAL::TearDown() { CloseDevice(); }

void OpenAL::CloseDevice() {
  // A null device makes TearDown a no-op after a test has already called CloseDevice.
  if (!device) return;
  // The context is made not current only when it is the current one.
  if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
  if (context) alcDestroyContext(context);
  EXPECT_EQ(alcCloseDevice(device), ALC_TRUE);
  device = nullptr;
  context = nullptr;
}

ALuint OpenAL::SineBuffer(double hz, double seconds, double amplitude, ALenum format, int rate) {
  const bool stereo = format == AL_FORMAT_STEREO16 || format == AL_FORMAT_STEREO8;
  const bool eight = format == AL_FORMAT_MONO8 || format == AL_FORMAT_STEREO8;
  const int channels = stereo ? 2 : 1;
  // Frames are rounded, so 0.1 s at 44100 Hz gives 4410.
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * channels * (eight ? 1 : 2));
  for (int k = 0; k < frames; ++k) {
    double v = amplitude * std::sin(2 * kPi * hz * k / rate);
    for (int c = 0; c < channels; ++c) {
      size_t at = static_cast<size_t>(k) * channels + c;
      if (eight) {
        // Eight-bit samples are unsigned around 128, with v/256 scaling the 16-bit amplitude:
        // 16000 gives 128 ± 62.5, which rounds to 66 through 191.
        bytes[at] = static_cast<uint8_t>(std::lround(128 + v / 256));
      } else {
        int16_t s = static_cast<int16_t>(std::lround(v));
        memcpy(&bytes[at * 2], &s, 2);
      }
    }
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, format, bytes.data(), static_cast<ALsizei>(bytes.size()), rate);
  // The library has its own copy: what the caller's memory holds from now on is never heard.
  std::fill(bytes.begin(), bytes.end(), 0x55);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  return buffer;
}

ALuint OpenAL::NewSource(ALuint buffer, bool looping) {
  ALuint source = 0;
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  return source;
}

void WaitForOffset(ALuint source, int64_t frames) {
  // The offset is checked before the state, so a source that reached `frames` and then stopped
  // still passes; with 1 ms sleeps, 5000 rounds take at least 5 s.
  for (int waited = 0;; ++waited) {
    ALint offset = 0, state = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (offset >= frames) return;
    if (state != AL_PLAYING || waited > 5000) {
      ADD_FAILURE() << "the source stopped at frame " << offset << " of the " << frames << " awaited";
      return;
    }
    Sleep(1);
  }
}

void WaitForCapture(int64_t frames) {
  for (int waited = 0; CapturedFrames() < frames; waited += 5) {
    if (waited > 5000) {
      ADD_FAILURE() << "the capture stopped growing at frame " << CapturedFrames() << " of " << frames;
      return;
    }
    Sleep(5);
  }
}

namespace {
// CutStreamGaps sets this and ExpectLength reads it.
int64_t framesCut = 0;  // by the last CutStreamGaps
}  // namespace

std::vector<int16_t> CutStreamGaps(const std::vector<int16_t>& pcm, int64_t apart) {
  std::vector<Gap> gaps = StreamGaps(pcm, apart);
  framesCut = GapFrames(gaps);
  Span span = LoudSpan(pcm, kGapSilence);
  std::printf("[ gaps     ] %s in %lld frames\n", GapSummary(gaps).c_str(), static_cast<long long>(span.Frames()));
  std::string fault = GapFault(gaps, span.Frames());
  EXPECT_EQ(fault, "") << "more than Wine's stream drops";
  return WithoutGaps(pcm, gaps);
}

void ExpectLength(const Span& span, double seconds) {
  // For example, with seconds 0.5 and 441 frames cut (0.01 s), a heard length from 0.485 s to
  // 0.505 s passes.
  const double heard = static_cast<double>(span.Frames()) / 44100, cut = static_cast<double>(framesCut) / 44100;
  EXPECT_LE(heard, seconds + 0.005) << "heard for " << heard << " s";
  EXPECT_GE(heard, seconds - cut - 0.005) << "heard for " << heard << " s, with " << cut << " s of gaps cut";
}

int64_t CapturedFrames() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A capture file that does not exist yet counts as 0 frames, so the waits keep polling until
  // parec creates it.
  if (!GetFileAttributesExA(CapturePath().c_str(), GetFileExInfoStandard, &data)) return 0;
  int64_t bytes = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return bytes / kFrameBytes;
}

std::vector<int16_t> ReadCapture(int64_t from, int64_t frames) {
  std::vector<int16_t> pcm;
  // parec writes in real time: the part is there a little after the sound was played.
  for (int waited = 0; CapturedFrames() < from + frames; waited += 20) {
    // The bound of about 10 s in 20 ms steps is twice WaitForCapture's.
    if (waited > 10000) {
      ADD_FAILURE() << "the capture stopped growing at frame " << CapturedFrames();
      return pcm;
    }
    Sleep(20);
  }
  // Write sharing lets parec go on extending the file while it is read.
  HANDLE file = CreateFileA(CapturePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot read " << CapturePath();
    return pcm;
  }
  LARGE_INTEGER at;
  at.QuadPart = from * kFrameBytes;
  pcm.resize(static_cast<size_t>(frames) * 2);
  DWORD got = 0;
  // The seek goes to the byte offset of frame `from`.
  SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  ReadFile(file, pcm.data(), static_cast<DWORD>(frames * kFrameBytes), &got, nullptr);
  CloseHandle(file);
  // On a short read the rest of pcm stays zero from the resize, and the test fails here.
  EXPECT_EQ(got, static_cast<DWORD>(frames * kFrameBytes));
  return pcm;
}
