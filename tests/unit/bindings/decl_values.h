#pragma once
#include <string>
#include <vector>

struct DeclValue {
  std::string name;
  long long value;
};
std::vector<DeclValue> SystemValues();  // from the published headers
