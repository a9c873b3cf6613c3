#include "kstutils.h"

// Texture-loader binding: being written.
DLLib TXLib = nullptr;
void SysTLInit() {}
void SysTLDone() { dlClose(TXLib); }
