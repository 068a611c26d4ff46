#include <string>
#include <vector>

#include "child.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "runner.h"
#include "seams.h"
#include "sid.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

// What the client makes in its folders is its user's from the creation on,
// wherever the data folder lies: also below a folder that grants Everyone
// full control and passes that down.
namespace {

using lane::sidText;
using lane::userSid;

struct Entry {
  std::wstring sid;
  BYTE type;
  BYTE flags;
  ACCESS_MASK mask;
};

// A file's or folder's DACL as the system reports it.
struct Dacl {
  bool read = false;
  bool null = false;  // a NULL DACL: everyone may do anything
  bool isProtected = false;
  std::vector<Entry> entries;
};

Dacl daclOf(const std::wstring& path) {
  Dacl dacl;
  const HANDLE object =
      CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (object == INVALID_HANDLE_VALUE)
    return dacl;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  dacl.read = GetSecurityInfo(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, &descriptor) == ERROR_SUCCESS;
  CloseHandle(object);
  if (!dacl.read)
    return dacl;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  dacl.isProtected = (control & SE_DACL_PROTECTED) != 0;
  dacl.null = list == nullptr;
  for (DWORD i = 0; list && i < list->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(list, i, &ace))
      continue;
    const auto* header = static_cast<ACE_HEADER*>(ace);
    // Allowed and denied entries keep the mask and the SID at the same places.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    dacl.entries.push_back({sidText(&allowed->SidStart), header->AceType, header->AceFlags, allowed->Mask});
  }
  LocalFree(descriptor);
  return dacl;
}

// A folder whose DACL grants Everyone full control, passed down to all in it.
std::wstring openFolder(const std::wstring& name) {
  const std::wstring folder = lane::freshFolder(name) + L"\\open to all";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                       nullptr);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  CreateDirectoryW(folder.c_str(), &attributes);
  LocalFree(descriptor);
  return folder;
}

// What the client makes in `folder`, by the name shown and whether it is a folder.
struct Made {
  std::string what;
  std::wstring path;
  bool folder;
};

std::vector<Made> makeEach(lane::Check& check, const std::wstring& folder) {
  std::vector<Made> made;
  const std::wstring store = folder + L"\\store.dat";
  const davad::os::OpenedFile file = davad::os::createNewFile(store);
  if (check.expect(file.handle != 0, "createNewFile failed, error " + std::to_string(file.error)))
    made.push_back({"a new file", store, false});
  davad::os::closeFile(file.handle);
  const std::wstring run = folder + L"\\run";
  const std::uint32_t error = davad::os::createFolder(run);
  if (check.expect(error == 0, "createFolder failed, error " + std::to_string(error)))
    made.push_back({"a new folder", run, true});
  const std::wstring lockPath = folder + L"\\instance.lock";
  const davad::os::FileLock lock = davad::os::lockFile(lockPath);
  if (check.expect(lock.state == davad::os::LockState::Taken, "the lock file was not made"))
    made.push_back({"a new lock file", lockPath, false});
  davad::os::closeFile(lock.handle);
  return made;
}

const wchar_t kSystem[] = L"S-1-5-18";
const wchar_t kAdministrators[] = L"S-1-5-32-544";

// No one is let in but the user, with full access, the system and Administrators.
void newEntriesLetInTheUserAlone(lane::Check& check) {
  const std::wstring user = userSid();
  for (const Made& made : makeEach(check, openFolder(L"owner only"))) {
    const Dacl dacl = daclOf(made.path);
    if (!check.expect(dacl.read && !dacl.null, made.what + ": no DACL to read"))
      continue;
    bool userGranted = false;
    for (const Entry& entry : dacl.entries) {
      const bool known = entry.sid == user || entry.sid == kSystem || entry.sid == kAdministrators;
      check.expect(known && entry.type == ACCESS_ALLOWED_ACE_TYPE,
                   made.what + ": an entry for " + lane::narrow(entry.sid));
      userGranted = userGranted || (entry.sid == user && entry.mask == FILE_ALL_ACCESS);
    }
    check.expect(userGranted, made.what + ": the user is not granted full access");
  }
}

// Whether this system keeps a file's DACL as it was given, protected.
bool keepsGivenDacls(const std::wstring& folder, const std::wstring& user) {
  const std::wstring probe = folder + L"\\probe";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorW((L"D:P(A;;FA;;;" + user + L")(A;;FR;;;BA)").c_str(),
                                                       SDDL_REVISION_1, &descriptor, nullptr);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  CloseHandle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, 0, nullptr));
  LocalFree(descriptor);
  const Dacl dacl = daclOf(probe);
  DeleteFileW(probe.c_str());
  return dacl.isProtected && dacl.entries.size() == 2 && dacl.entries[1].sid == kAdministrators;
}

// Exactly the user, the system and Administrators, each with full access,
// in a DACL of its own: protected, nothing taken from the folder; a folder's
// entries pass down to what is made in it.
void newEntriesKeepADaclOfTheirOwn(lane::Check& check) {
  const std::wstring user = userSid();
  const std::wstring folder = openFolder(L"own dacl");
  if (!keepsGivenDacls(folder, user)) {
    check.skip(lane::underWine()
                   ? "Wine keeps no DACL for a file: it shows one made from the Unix mode (the system, the "
                     "user, Everyone where others may read), never protected and with nothing passed down"
                   : "this system does not keep a file's DACL as given");
    return;
  }
  for (const Made& made : makeEach(check, folder)) {
    const Dacl dacl = daclOf(made.path);
    if (!check.expect(dacl.read && !dacl.null, made.what + ": no DACL to read"))
      continue;
    check.expect(dacl.isProtected, made.what + ": its DACL is not protected from the folder's");
    const BYTE flags = made.folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
    std::vector<std::wstring> granted;
    for (const Entry& entry : dacl.entries) {
      check.expect(
          entry.type == ACCESS_ALLOWED_ACE_TYPE && entry.flags == flags && entry.mask == FILE_ALL_ACCESS,
          made.what + ": the entry for " + lane::narrow(entry.sid) + " is of type " +
              std::to_string(entry.type) + ", flags " + std::to_string(entry.flags) + ", mask " +
              std::to_string(entry.mask));
      granted.push_back(entry.sid);
    }
    check.expect(granted == std::vector<std::wstring>{user, kSystem, kAdministrators},
                 made.what + ": " + std::to_string(granted.size()) +
                     " entries, not the user's, the system's and Administrators'");
  }
}

// The security handed to the system at the creation, read at the call: Wine
// keeps no DACL, but what it is given shows every fault of it.
void newEntriesAreHandedExactlyTheUsersSecurity(lane::Check& check) {
  for (const Made& made : makeEach(check, lane::freshFolder(L"handed out"))) {
    const std::wstring given = lane::seams::securityGivenTo(made.path);
    check.expect(given == lane::ownerOnlyDacl(made.folder), made.what + ": handed " + lane::narrow(given));
  }
}

// Security that cannot be built creates nothing: each creation fails with
// the error of the step that failed.
void securityThatCannotBeBuiltCreatesNothing(lane::Check& check) {
  using lane::seams::SecurityStep;
  struct Step {
    const char* name;
    SecurityStep step;
    DWORD error;
  };
  const Step steps[] = {
      {"opening the token", SecurityStep::OpenToken, ERROR_ACCESS_DENIED},
      {"reading its user", SecurityStep::ReadUser, ERROR_NO_TOKEN},
      {"making the ACL", SecurityStep::MakeAcl, ERROR_INVALID_ACL},
      {"adding an entry", SecurityStep::AddEntry, ERROR_ALLOTTED_SPACE_EXCEEDED},
      {"protecting the DACL", SecurityStep::Protect, ERROR_NOT_ENOUGH_MEMORY},
  };
  const std::wstring folder = lane::freshFolder(L"no security");
  const std::wstring file = folder + L"\\store.dat";
  const std::wstring run = folder + L"\\run";
  const std::wstring lockPath = folder + L"\\instance.lock";
  for (const Step& step : steps) {
    const std::string at = std::string(step.name) + " failing: ";
    lane::seams::setFailingSecurityStep(step.step, step.error);
    const davad::os::OpenedFile opened = davad::os::createNewFile(file);
    const std::uint32_t folderError = davad::os::createFolder(run);
    const davad::os::FileLock lock = davad::os::lockFile(lockPath);
    lane::seams::setFailingSecurityStep(SecurityStep::None);
    davad::os::closeFile(opened.handle);
    davad::os::closeFile(lock.handle);
    check.expect(opened.handle == 0 && opened.error == step.error,
                 at + "a new file gave error " + std::to_string(opened.error));
    check.expect(folderError == step.error, at + "a new folder gave error " + std::to_string(folderError));
    check.expect(lock.state == davad::os::LockState::Failed && lock.error == step.error,
                 at + "the lock gave error " + std::to_string(lock.error));
    for (const std::wstring& path : {file, run, lockPath}) {
      check.expect(GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES,
                   at + lane::narrow(path) + " was made");
      DeleteFileW(path.c_str());
      RemoveDirectoryW(path.c_str());
    }
  }
}

const bool registered = lane::addRows({
    {"owner only: new files and folders let no one in but the user", newEntriesLetInTheUserAlone},
    {"owner only: new files and folders keep a protected DACL of their own", newEntriesKeepADaclOfTheirOwn},
    {"owner only: new files and folders are handed exactly the user's security",
     newEntriesAreHandedExactlyTheUsersSecurity},
    {"owner only: security that cannot be built creates nothing", securityThatCannotBeBuiltCreatesNothing},
});

}  // namespace
