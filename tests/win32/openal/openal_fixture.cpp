#include "openal_fixture.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "kstutils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFrameBytes = 4;

std::string CapturePath() { return WinePath(NW_PULSE_DIR "/capture.raw"); }

}  // namespace

std::string WinePath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void SleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

void BindOpenAL() {
  if (ALLib) return;
  BaseDir = Text(WinePath(NW_RUN_DIR) + "\\");
  SysLoadAL();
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
  if (!device) return;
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
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<uint8_t> bytes(static_cast<size_t>(frames) * channels * (eight ? 1 : 2));
  for (int k = 0; k < frames; ++k) {
    double v = amplitude * std::sin(2 * kPi * hz * k / rate);
    for (int c = 0; c < channels; ++c) {
      size_t at = static_cast<size_t>(k) * channels + c;
      if (eight) {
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

int64_t CapturedFrames() {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(CapturePath().c_str(), GetFileExInfoStandard, &data)) return 0;
  int64_t bytes = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return bytes / kFrameBytes;
}

std::vector<int16_t> ReadCapture(int64_t from, int64_t frames) {
  std::vector<int16_t> pcm;
  // parec writes in real time: the part is there a little after the sound was played.
  for (int waited = 0; CapturedFrames() < from + frames; waited += 20) {
    if (waited > 10000) {
      ADD_FAILURE() << "the capture stopped growing at frame " << CapturedFrames();
      return pcm;
    }
    Sleep(20);
  }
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
  SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  ReadFile(file, pcm.data(), static_cast<DWORD>(frames * kFrameBytes), &got, nullptr);
  CloseHandle(file);
  EXPECT_EQ(got, static_cast<DWORD>(frames * kFrameBytes));
  return pcm;
}

Span LoudSpan(const std::vector<int16_t>& pcm, int threshold) {
  Span span;
  const int64_t frames = static_cast<int64_t>(pcm.size() / 2);
  for (int64_t k = 0; k < frames; ++k) {
    if (std::abs(pcm[2 * k]) > threshold || std::abs(pcm[2 * k + 1]) > threshold) {
      if (span.begin < 0) span.begin = k;
      span.end = k + 1;
    }
  }
  return span;
}

double Rms(const std::vector<int16_t>& pcm, int64_t begin, int64_t end, int channel) {
  double sum = 0;
  for (int64_t k = begin; k < end; ++k) sum += static_cast<double>(pcm[2 * k + channel]) * pcm[2 * k + channel];
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
}

double ToneHz(const std::vector<int16_t>& pcm, int64_t begin, int64_t end, int channel) {
  int64_t first = -1, last = -1, crossings = 0;
  for (int64_t k = begin + 1; k < end; ++k) {
    if (pcm[2 * (k - 1) + channel] < 0 && pcm[2 * k + channel] >= 0) {
      if (first < 0) first = k;
      last = k;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return 44100.0 * static_cast<double>(crossings - 1) / static_cast<double>(last - first);
}

double Continuation(const std::vector<int16_t>& pcm, int64_t at, int64_t frames, double hz) {
  // Least squares of a sin + b cos + c over the frames before `at` (left channel).
  const double w = 2 * kPi * hz / 44100;
  double m[3][4] = {};
  for (int64_t k = at - frames; k < at; ++k) {
    double basis[3] = {std::sin(w * k), std::cos(w * k), 1};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += basis[i] * basis[j];
      m[i][3] += basis[i] * pcm[2 * k];
    }
  }
  for (int i = 0; i < 3; ++i) {  // Gauss-Jordan on the 3x3 normal equations
    for (int r = 0; r < 3; ++r) {
      if (r == i) continue;
      double f = m[r][i] / m[i][i];
      for (int c = 0; c < 4; ++c) m[r][c] -= f * m[i][c];
    }
  }
  double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
  double amplitude = std::hypot(a, b), worst = 0;
  for (int64_t k = at; k < at + frames; ++k) {
    double want = a * std::sin(w * k) + b * std::cos(w * k) + c;
    worst = std::max(worst, std::fabs(pcm[2 * k] - want));
  }
  return amplitude > 0 ? worst / amplitude : 1;
}
