#pragma once
// Settings files of name = value lines, described by a table of CfgItem ending in "EOF".

#include <cstdint>

#include "text.h"

enum : int32_t { CfgInteger = 0, CfgSingle = 1, CfgString = 2, CfgBoolean = 3 };

struct CfgItem {
  Text name;
  void* variable;
  int32_t kind;
};

bool CfgRead(const Text& file_name, const CfgItem* table);
bool CfgWrite(const Text& file_name, const CfgItem* table);
