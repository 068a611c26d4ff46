#pragma once

#include <string>

#include "seams.h"

#include <aclapi.h>

// What the seams' files share: the way to the system's own function, and the
// state one part of the played system asks of another.
namespace lane::seams {

// The system's own function behind a replaced one.
template <typename Function>
Function real(const wchar_t* library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(library), name)));
}

// seams_files.cpp: the SDDL played for the path `handle` was opened by, or
// the error its descriptor fails with, if any.
const std::wstring* playedPathSecurity(HANDLE handle);
const DWORD* failingDescriptor(HANDLE handle);

// seams_memory.cpp: frees what the system allocated without counting it
// among the releases the rows watch.
HLOCAL systemLocalFree(HLOCAL memory);

// seams_pipe.cpp: whether `path` names a pipe; a client's open of one, judged
// as Windows judges it; the question for an object's owner, as a pipe's
// client asks it.
bool isPipePath(LPCWSTR path);
HANDLE openPipe(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                DWORD flags, HANDLE templateFile);
DWORD queryOwner(HANDLE object, SE_OBJECT_TYPE type, SECURITY_INFORMATION wanted, PSID* owner, PSID* group,
                 PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor);

// seams_security.cpp: notes the security handed to a call that may create
// `path`; whether `step` fails now (if so, with its error as the latest).
void noteGiven(LPCWSTR path, const SECURITY_ATTRIBUTES* security);
bool failsAt(SecurityStep step);

}  // namespace lane::seams
