// Binding of the texture-loader module: loaded and version-checked at start-up, closed at exit.
#include <string>

#include "kstlog.h"
#include "kstutils.h"

DLLib TXLib = nullptr;
TxGetResultProc txGetResult = nullptr;
TxGetVersionProc txGetVersion = nullptr;
TxFreeProc txFree = nullptr;
TxGetDepthProc txGetDepth = nullptr;
TxDupProc txDup = nullptr;
Tx24to32Proc tx24to32 = nullptr;
Tx24to8Proc tx24to8 = nullptr;
TxIntensityProc txIntensity = nullptr;
TxSetByteOrderProc txSetByteOrder = nullptr;
TxSetVerboseProc txSetVerbose = nullptr;
TxSetQualityProc txSetQuality = nullptr;
TxHFlipProc txHFlip = nullptr;
TxBGR2RGBProc txBGR2RGB = nullptr;
TxInitProc _txinit = nullptr;
TxLoadProc _txload = nullptr;
TxSaveProc _txsave = nullptr;

namespace {

#ifdef _WIN32
constexpr std::string_view kModuleFile = "Modules\\ksttl.dll";
#else
constexpr std::string_view kModuleFile = "Modules/ksttl.so";
#endif
constexpr int32_t kNeededVersion = 3;
// A C string handed to the system or the module holds at most this many characters.
constexpr size_t kMaxCName = 254;

template <typename Proc>
void Bind(Proc& proc, const char* name) {
  proc = reinterpret_cast<Proc>(dlGetProc(TXLib, name));
}

int32_t ModuleVersion() { return txGetVersion ? txGetVersion() : 0; }

}  // namespace

void TXLoadLib() {
  std::string path = BaseDir.str().append(kModuleFile);
  // A path that does not fit a C string whole would name some other file: treat it as not found.
  if (path.size() <= kMaxCName) TXLib = dlOpen(CStr(path));
  if (!TXLib) MsgBox(" Kestrel textura loader not found. Please reinstall this software.");
  Log("[ksttl] load lib: " + path + " -- ok.");
  Bind(txGetResult, "txGetResult");
  Bind(txGetVersion, "txGetVersion");
  Bind(txFree, "txFree");
  Bind(txGetDepth, "txGetDepth");
  Bind(txDup, "txDup");
  Bind(tx24to32, "tx24to32");
  Bind(tx24to8, "tx24to8");
  Bind(txIntensity, "txIntensity");
  Bind(txSetByteOrder, "txSetByteOrder");
  Bind(txSetVerbose, "txSetVerbose");
  Bind(txSetQuality, "txSetQuality");
  Bind(txHFlip, "txHFlip");
  Bind(txBGR2RGB, "txBGR2RGB");
  Bind(_txinit, "txInit");
  Bind(_txload, "txLoad");
  Bind(_txsave, "txSave");
}

int32_t TXInit(PXFunctions funcs) {
  TXLoadLib();
  int32_t r = TXRead(funcs);
  // A module without txGetVersion cannot say which version it is: it counts as version 0.
  if (ModuleVersion() != kNeededVersion)
    MsgBox("!!! Kestrel Textura Loader version mismatch, detected version 0." + IntToStr(ModuleVersion()) +
           ", but i need 0.3 !!!");
  return r;
}

int32_t TXRead(PXFunctions funcs) { return _txinit ? _txinit(funcs) : 0; }

PXBitmap TXLoad(std::string_view name) {
  // A name cut to fit would load some other file; the caller reports the image as unreadable.
  if (name.size() > kMaxCName || !_txload) return nullptr;
  return _txload(CStr(name));
}

int32_t TXSave(std::string_view name, PXBitmap bitmap) {
  if (name.size() > kMaxCName) return TX_ERR_ARGUMENT;
  if (!_txsave) return TX_ERR_WRITE;
  return _txsave(CStr(name), bitmap);
}

void SysTLInit() { TXInit(nullptr); }

void SysTLDone() { dlClose(TXLib); }
