#pragma once
// What the OpenAL tests' stand-in wave-out library tells about itself, and the names of its
// controls, which a test looks up in the loaded library (their presence also shows that it is the
// stand-in that was loaded, not the system's library).

#include <windows.h>

// Across the devices of the process since the last StandinWaveOutReset.
struct StandinWaveOutCounts {
  LONG devices;   // open
  LONG opening;   // opens waiting to go ahead
  LONG prepared;  // headers prepared and not unprepared
  LONG queued;    // headers written and not yet handed back
  LONG writes;    // write calls, refused ones too
  LONG refused;   // writes refused
  LONG played;    // headers played to their end
  LONG peak;      // the loudest sample played since the last reset
};

// One device, open or closed. Devices are numbered from 0 in the order they were opened in the
// process, and their records stay after they close.
struct StandinWaveOutDevice {
  LONG open;          // 1 until closed
  LONG stepped;       // its clock is the test's (StandinWaveOutComplete), not the real one
  LONG channels;
  LONG writes;        // accepted writes: each is one block of the recording
  LONG refused;       // writes refused on demand (StandinWaveOutFail)
  LONG misused;       // calls waveOut refuses: a header written unprepared or while queued, a
                      // header unprepared while queued, a close while headers are queued, any
                      // call on the device once closed
  LONG changed;       // headers whose samples changed between their write and their end
  LONG queued;        // headers written and not yet handed back
  LONG prepared;      // headers prepared and not unprepared
  LONG played;        // headers played to their end
  LONG dropped;       // headers a reset handed back before they played
  LONG resets;        // reset calls
  LONG writtenFrames; // frames of all accepted writes
  LONG playedFrames;  // frames of the headers played to their end
};

// open: the next open fails. prepare: the n-th prepare from now fails (0: none). write: the n-th
// write from now fails and every one after it, as on a device that has gone away (0: none).
using StandinWaveOutFailProc = void (*)(int open, int prepare, int write);
// Non-zero: opens wait until it is called again with 0.
using StandinWaveOutHoldOpensProc = void (*)(int hold);
using StandinWaveOutGetCountsProc = void (*)(StandinWaveOutCounts* counts);
using StandinWaveOutResetPeakProc = void (*)();
// Forgets the counts, the armed failures, a hold on opens and a stepped clock; the device records
// stay. Gives the number of devices still open (a test that starts with one open inherits it).
using StandinWaveOutResetProc = int (*)();
// Non-zero: devices opened from now on play only when StandinWaveOutComplete says so.
using StandinWaveOutSteppedClockProc = void (*)(int stepped);
// The number of the device opened last, or -1.
using StandinWaveOutLastDeviceProc = int (*)();
// The device's record; 0 when there is no such device.
using StandinWaveOutDeviceInfoProc = int (*)(int device, StandinWaveOutDevice* info);
// On a device with a stepped clock: the first `headers` of its queue play to their end at once
// and go back to their owner (WHDR_DONE and the CALLBACK_EVENT event). Gives the number that did
// (fewer when fewer were queued), -1 on any other device.
using StandinWaveOutCompleteProc = int (*)(int device, int headers);
// Waits, for at most `ms`, until the device has taken `writes` writes in all, or has closed.
// Gives the writes it has taken.
using StandinWaveOutAwaitWritesProc = LONG (*)(int device, LONG writes, DWORD ms);
// Copies the samples of the device's accepted writes in the order written (interleaved, 16-bit),
// from frame `from` on, up to `frames` frames. Gives the frames copied.
using StandinWaveOutRecordingProc = LONG (*)(int device, LONG from, LONG frames, short* pcm);
// A file path (nil: none): each device that closes from now on leaves its record there, for the
// process that started this one: the StandinWaveOutDevice, then the samples of every accepted write.
using StandinWaveOutSaveOnCloseProc = void (*)(const char* path);
