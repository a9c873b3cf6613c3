#include "kstutils.h"

// CPU identification: being written (vendor, model tables, clock measurement and rating).
void SysCPUDetect() {}
