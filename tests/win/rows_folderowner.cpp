#include <string>

#include "child.h"
#include "platform/os/file.h"
#include "platform/os/folderpath.h"
#include "runner.h"
#include "seams.h"
#include "sid.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <sddl.h>
// clang-format on

// Whose a folder is, as the client judges it before it keeps files there: the
// user's alone, another user's, or one others may change.
namespace {

using davad::os::EntryKind;
using davad::os::FolderOwner;
using davad::os::PathRole;

std::string nameOf(FolderOwner owner) {
  switch (owner) {
    case FolderOwner::Own:
      return "own";
    case FolderOwner::Foreign:
      return "foreign";
    case FolderOwner::OpenToOthers:
      return "open to others";
    case FolderOwner::Unknown:
      break;
  }
  return "unknown";
}

void expectEntry(lane::Check& check, const std::string& what, const std::wstring& path, EntryKind kind,
                 FolderOwner owner, DWORD error = 0, PathRole role = PathRole::Own) {
  const davad::os::PathEntry found = davad::os::inspectPathEntry(path, role);
  check.expect(found.kind == kind && found.owner == owner && found.error == error,
               what + ": kind " + std::to_string(static_cast<int>(found.kind)) + ", " + nameOf(found.owner) +
                   ", error " + std::to_string(found.error));
}

void expectOwner(lane::Check& check, const std::string& what, const std::wstring& path, FolderOwner owner) {
  expectEntry(check, what, path, EntryKind::Folder, owner);
}

// Folders as Wine keeps them: it reads the Unix owner and mode as a DACL.
void foldersAsTheSystemKeepsThem(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"folder owner");
  const std::wstring own = base + L"\\own";
  check.expect(davad::os::createFolder(own) == 0, "the client's folder was not made");
  expectOwner(check, "the client's own folder", own, FolderOwner::Own);

  const std::wstring open = base + L"\\open";
  CreateDirectoryW(open.c_str(), nullptr);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                       nullptr);
  check.expect(SetFileSecurityW(open.c_str(), DACL_SECURITY_INFORMATION, descriptor) != FALSE,
               "the open folder's DACL was not set");
  LocalFree(descriptor);
  expectOwner(check, "a folder everyone may change", open, FolderOwner::OpenToOthers);

  expectEntry(check, "a missing folder", base + L"\\missing", EntryKind::Missing, FolderOwner::Unknown,
              ERROR_FILE_NOT_FOUND);
  const std::wstring file = base + L"\\file";
  lane::writeWholeFile(file, "not a folder");
  expectEntry(check, "a file", file, EntryKind::Other, FolderOwner::Unknown);
}

// Owners and DACLs that Wine cannot keep, played at the question as Windows
// would answer it.
void ownersAndDaclsAsWindowsKeepsThem(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"played owner");
  const std::wstring user = lane::userSid();
  const std::wstring mine = L"(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  // The Domain Admins of the user's domain, as a home folder's DACL names them.
  const std::wstring domainAdmins = user.substr(0, user.rfind(L'-')) + L"-512";
  struct Case {
    const char* name;
    std::wstring sddl;
    FolderOwner owner;
  };
  const Case cases[] = {
      {"the user's, closed", L"O:" + user + L"D:P" + mine, FolderOwner::Own},
      {"the system's", L"O:SYD:P" + mine, FolderOwner::Own},
      {"the Administrators'", L"O:BAD:P" + mine, FolderOwner::Own},
      {"readable by Users", L"O:" + user + L"D:" + mine + L"(A;OICI;0x1200a9;;;BU)", FolderOwner::Own},
      {"creators' full control, passed down only", L"O:" + user + L"D:" + mine + L"(A;OICIIO;FA;;;CO)",
       FolderOwner::Own},
      {"everyone denied", L"O:" + user + L"D:(D;OICI;FA;;;WD)" + mine, FolderOwner::Own},
      {"Full for the Domain Admins of the user's domain",
       L"O:" + user + L"D:P" + mine + L"(A;OICI;FA;;;" + domainAdmins + L")", FolderOwner::Own},
      {"owned by the Domain Admins of the user's domain", L"O:" + domainAdmins + L"D:P" + mine,
       FolderOwner::Own},
      {"Full for another domain's Domain Admins",
       L"O:" + user + L"D:P" + mine + L"(A;OICI;FA;;;S-1-5-21-1-2-3-512)", FolderOwner::OpenToOthers},
      {"Full for a group of the user's domain",
       L"O:" + user + L"D:P" + mine + L"(A;OICI;FA;;;" + user.substr(0, user.rfind(L'-')) + L"-513)",
       FolderOwner::OpenToOthers},
      {"another user's", L"O:S-1-5-21-1-2-3-1001D:P" + mine, FolderOwner::Foreign},
      {"another user's, closed to others", L"O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)",
       FolderOwner::Foreign},
      {"modify for Authenticated Users, passed down from a drive's root",
       L"O:" + user + L"D:" + mine + L"(A;OICIID;0x1301bf;;;AU)", FolderOwner::OpenToOthers},
      {"Users may add folders", L"O:" + user + L"D:" + mine + L"(A;;0x4;;;BU)", FolderOwner::OpenToOthers},
      {"Users may delete entries", L"O:" + user + L"D:" + mine + L"(A;;0x40;;;BU)",
       FolderOwner::OpenToOthers},
      {"everyone may change its DACL", L"O:" + user + L"D:" + mine + L"(A;;WD;;;WD)",
       FolderOwner::OpenToOthers},
      {"Users may delete it", L"O:" + user + L"D:" + mine + L"(A;;SD;;;BU)", FolderOwner::OpenToOthers},
      {"everyone may take it over", L"O:" + user + L"D:" + mine + L"(A;;WO;;;WD)", FolderOwner::OpenToOthers},
      // Wine reads "D:NO_ACCESS_CONTROL" as an empty DACL: without one the
      // question answers with a NULL DACL, as Windows does for such a folder.
      {"a NULL DACL, which lets anyone do anything", L"O:" + user, FolderOwner::OpenToOthers},
  };
  for (const Case& played : cases) {
    lane::seams::setPlayedFileSecurity(played.sddl);
    expectOwner(check, played.name, folder, played.owner);
    lane::seams::setPlayedFileSecurity({});
  }
}

// A reparse point is a link only where it names another entry: a cloud
// file's placeholder or a deduplicated file is the folder or file it is.
void reparsePointsOfEachKind(lane::Check& check) {
  using lane::seams::reparseData;
  const std::wstring base = lane::freshFolder(L"reparse kinds");
  const std::wstring folder = base + L"\\folder";
  const std::wstring file = base + L"\\file";
  CreateDirectoryW(folder.c_str(), nullptr);
  lane::writeWholeFile(file, "held");
  struct Case {
    const char* name;
    std::wstring path;
    DWORD tag;
    EntryKind kind;
  };
  const Case cases[] = {
      {"a junction", folder, IO_REPARSE_TAG_MOUNT_POINT, EntryKind::Link},
      {"a symbolic link to a folder", folder, IO_REPARSE_TAG_SYMLINK, EntryKind::Link},
      {"a symbolic link to a file", file, IO_REPARSE_TAG_SYMLINK, EntryKind::Link},
      {"a cloud file's placeholder folder", folder, IO_REPARSE_TAG_CLOUD_1, EntryKind::Folder},
      {"a deduplicated file", file, IO_REPARSE_TAG_DEDUP, EntryKind::Other},
  };
  for (const Case& played : cases) {
    lane::seams::setPlayedReparsePoints({{played.path, {{}, reparseData(played.tag, L"\\??\\C:\\x")}}});
    expectEntry(check, played.name, played.path, played.kind,
                played.kind == EntryKind::Other ? FolderOwner::Unknown : FolderOwner::Own, 0,
                PathRole::Above);
    lane::seams::setPlayedReparsePoints({});
  }
}

const bool registered = lane::addRows({
    {"folder owner: folders as the system keeps them", foldersAsTheSystemKeepsThem},
    {"folder owner: owners and DACLs as Windows keeps them", ownersAndDaclsAsWindowsKeepsThem},
    {"folder owner: a reparse point is a link only where it names another entry", reparsePointsOfEachKind},
});

}  // namespace
