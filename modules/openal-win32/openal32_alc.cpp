#include <cstring>

#include "al_device.h"
#include "openal32.h"

namespace {

// ALC's extensions: a nil device's ALC_DEVICE_SPECIFIER lists the devices.
constexpr const char* kAlcExtensions = "ALC_ENUMERATION_EXT";
// The list of devices: NUL after each name and one more at the end.
constexpr const char kDeviceList[] = "DirectSound3D\0";

const ALCchar* AlcErrorText(ALCenum error) {
  switch (error) {
    case ALC_NO_ERROR: return "No Error";
    case ALC_INVALID_DEVICE: return "Invalid Device";
    case ALC_INVALID_CONTEXT: return "Invalid Context";
    case ALC_INVALID_ENUM: return "Invalid Enum";
    case ALC_INVALID_VALUE: return "Invalid Value";
    case ALC_OUT_OF_MEMORY: return "Out of Memory";
    default: return nullptr;
  }
}

// A device argument that may be nil but must otherwise be open.
bool DeviceOrNil(ALCdevice* device) {
  if (!device || LiveDevice(device)) return true;
  SetAlcError(nullptr, ALC_INVALID_DEVICE);
  return false;
}

ALCcontext* ContextOrError(ALCcontext* context) {
  if (LiveContext(context)) return context;
  SetAlcError(nullptr, ALC_INVALID_CONTEXT);
  return nullptr;
}

// What the device was opened with; a list of pairs ending in 0, as ALC_ALL_ATTRIBUTES gives it.
constexpr ALCint kDeviceAttributes[] = {
    ALC_FREQUENCY, kDeviceRate, ALC_REFRESH, kDeviceRate / kBlockFrames, ALC_SYNC, ALC_FALSE,
    // Every source can play mono or stereo buffers.
    ALC_MONO_SOURCES, static_cast<ALCint>(kMaxSources),
    ALC_STEREO_SOURCES, static_cast<ALCint>(kMaxSources), 0};
constexpr ALCsizei kAttributeCount = static_cast<ALCsizei>(sizeof kDeviceAttributes / sizeof kDeviceAttributes[0]);
static_assert(kAttributeCount % 2 == 1 && kDeviceAttributes[kAttributeCount - 1] == 0,
              "pairs, then the closing 0");

}  // namespace

ALCdevice* alcOpenDevice(const ALCchar* devicename) {
  {
    LibraryLock lock;
    if (devicename && std::strcmp(devicename, kDeviceName) != 0) {
      SetAlcError(nullptr, ALC_INVALID_VALUE);
      return nullptr;
    }
  }
  // The system may take its time over the wave device: other devices play on meanwhile.
  ALCenum error = ALC_NO_ERROR;
  ALCdevice* device = OpenWaveDevice(&error);
  {
    LibraryLock lock;
    if (device && PublishDevice(device)) return device;
    SetAlcError(nullptr, device ? ALC_OUT_OF_MEMORY : error);
  }
  if (device) CloseWaveDevice(device);  // without the lock, which its mixing thread takes
  return nullptr;
}

ALCboolean alcCloseDevice(ALCdevice* device) {
  {
    LibraryLock lock;
    if (!LiveDevice(device)) {
      SetAlcError(nullptr, ALC_INVALID_DEVICE);
      return ALC_FALSE;
    }
    UnlinkDevice(device);
  }
  // Its mixing thread takes the lock for every block: it is stopped without holding it.
  CloseWaveDevice(device);
  return ALC_TRUE;
}

ALCenum alcGetError(ALCdevice* device) {
  LibraryLock lock;
  return TakeAlcError(device);
}

ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attrlist) {
  LibraryLock lock;
  if (!LiveDevice(device)) {
    SetAlcError(device, ALC_INVALID_DEVICE);
    return nullptr;
  }
  // The attributes are requests; the one device format answers all of them.
  (void)attrlist;
  ALCcontext* context = NewContext(device);
  if (!context) SetAlcError(device, ALC_OUT_OF_MEMORY);
  return context;
}

ALCboolean alcMakeContextCurrent(ALCcontext* context) {
  LibraryLock lock;
  if (context && !ContextOrError(context)) return ALC_FALSE;
  SetCurrentContext(context);
  return ALC_TRUE;
}

void alcProcessContext(ALCcontext* context) {
  LibraryLock lock;
  ContextOrError(context);  // the mixer always runs: nothing to resume
}

void alcSuspendContext(ALCcontext* context) {
  LibraryLock lock;
  ContextOrError(context);  // changes take effect at once, so there is nothing to hold back
}

void alcDestroyContext(ALCcontext* context) {
  LibraryLock lock;
  if (ContextOrError(context)) DestroyContext(context);
}

ALCcontext* alcGetCurrentContext(void) {
  LibraryLock lock;
  return CurrentContext();
}

ALCdevice* alcGetContextsDevice(ALCcontext* context) {
  LibraryLock lock;
  ALCcontext* c = ContextOrError(context);
  return c ? c->device : nullptr;
}

ALCboolean alcIsExtensionPresent(ALCdevice* device, const ALCchar* extname) {
  LibraryLock lock;
  if (!DeviceOrNil(device)) return ALC_FALSE;
  if (!extname) {
    SetAlcError(device, ALC_INVALID_VALUE);
    return ALC_FALSE;
  }
  return _stricmp(extname, kAlcExtensions) == 0 ? ALC_TRUE : ALC_FALSE;
}

void* alcGetProcAddress(ALCdevice* device, const ALCchar* funcname) {
  LibraryLock lock;
  if (!DeviceOrNil(device)) return nullptr;
  if (!funcname) {
    SetAlcError(device, ALC_INVALID_VALUE);
    return nullptr;
  }
  return ExportedProc(funcname);
}

ALCenum alcGetEnumValue(ALCdevice* device, const ALCchar* enumname) {
  LibraryLock lock;
  if (!DeviceOrNil(device)) return 0;
  if (!enumname) {
    SetAlcError(device, ALC_INVALID_VALUE);
    return 0;
  }
  return EnumValue(enumname, true);
}

const ALCchar* alcGetString(ALCdevice* device, ALCenum param) {
  LibraryLock lock;
  if (const ALCchar* text = AlcErrorText(param)) return text;
  switch (param) {
    case ALC_DEFAULT_DEVICE_SPECIFIER:
      return kDeviceName;
    case ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER:
      return "";  // no capture devices
    case ALC_CAPTURE_DEVICE_SPECIFIER:
      if (!DeviceOrNil(device)) return nullptr;
      return device ? "" : "\0";
    case ALC_DEVICE_SPECIFIER:
      if (!DeviceOrNil(device)) return nullptr;
      return device ? kDeviceName : kDeviceList;
    case ALC_EXTENSIONS:
      if (!DeviceOrNil(device)) return nullptr;
      return kAlcExtensions;
    default:
      SetAlcError(device, ALC_INVALID_ENUM);
      return nullptr;
  }
}

void alcGetIntegerv(ALCdevice* device, ALCenum param, ALCsizei size, ALCint* values) {
  LibraryLock lock;
  if (!DeviceOrNil(device)) return;
  if (size <= 0 || !values) {
    SetAlcError(device, ALC_INVALID_VALUE);
    return;
  }
  if (param == ALC_MAJOR_VERSION || param == ALC_MINOR_VERSION) {
    values[0] = 1;
    return;
  }
  const ALCint* all = kDeviceAttributes;
  const ALCint* attribute = nullptr;
  for (ALCsizei k = 0; k + 1 < kAttributeCount; k += 2) {
    if (all[k] == param) attribute = &all[k + 1];
  }
  if (!attribute && param != ALC_ATTRIBUTES_SIZE && param != ALC_ALL_ATTRIBUTES) {
    return SetAlcError(device, ALC_INVALID_ENUM);
  }
  if (!device) return SetAlcError(nullptr, ALC_INVALID_DEVICE);  // these describe an open device
  if (attribute) {
    values[0] = *attribute;
  } else if (param == ALC_ATTRIBUTES_SIZE) {
    values[0] = kAttributeCount;
  } else if (size < kAttributeCount) {
    SetAlcError(device, ALC_INVALID_VALUE);
  } else {
    std::memcpy(values, kDeviceAttributes, sizeof kDeviceAttributes);
  }
}
