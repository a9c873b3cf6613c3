#pragma once
// The threads of this process that winmm.dll started: those whose start address lies in winmm's
// image. Wine's winmm runs one of its own for the process's wave devices, from the first
// waveOutOpen to the last waveOutClose.

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

// Calls keep(id, handle) for every thread of this process that starts in winmm.dll's image, with a
// handle of `access` (THREAD_QUERY_INFORMATION and whatever the caller needs); keep returns true
// when it keeps the handle, which is closed otherwise. Calls nothing without winmm.dll.
template <typename Keep>
void ForWinmmThreads(DWORD access, Keep keep) {
  using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  constexpr int kThreadQuerySetWin32StartAddress = 9;
  static const auto query = reinterpret_cast<QueryThread>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  const auto image = reinterpret_cast<const BYTE*>(GetModuleHandleW(L"winmm.dll"));
  if (!query || !image) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(image), end = begin + nt->OptionalHeader.SizeOfImage;

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(access | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (!thread) continue;  // it has ended meanwhile
    uintptr_t start = 0;
    bool winmm = query(thread, kThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) >= 0 &&
                 start >= begin && start < end;
    if (!winmm || !keep(entry.th32ThreadID, thread)) CloseHandle(thread);
  }
  CloseHandle(snapshot);
}
