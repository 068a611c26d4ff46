#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "child.h"
#include "platform/os/folderpath.h"
#include "platform/os/folderpathhooks.h"
#include "runner.h"
#include "seams.h"
#include "sid.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <sddl.h>
// clang-format on

// The data folder's path and the work folders, judged through Windows' own
// calls: every kind of allow entry, what cannot be read, the access lists a
// fresh install gives the way to %APPDATA%, and a second drive's root.
namespace {

using davad::os::EntryKind;
using davad::os::FolderOwner;
using davad::os::PathAnswer;
using davad::os::PathRole;
using davad::os::PathState;

std::string stateName(PathState state) {
  const char* names[] = {"ready",   "missing",        "not made", "not a folder",
                         "foreign", "open to others", "unchecked"};
  return names[static_cast<int>(state)];
}

std::string described(const PathAnswer& answer) {
  return stateName(answer.state) + " at " + lane::narrow(answer.entry) + ", error " +
         std::to_string(answer.error);
}

void append(std::vector<unsigned char>& out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

std::vector<unsigned char> sidBytes(const std::wstring& text) {
  PSID sid = nullptr;
  ConvertStringSidToSidW(text.c_str(), &sid);
  std::vector<unsigned char> bytes;
  append(bytes, sid, GetLengthSid(sid));
  LocalFree(sid);
  return bytes;
}

// An allow entry of `type` granting `mask` to `sid`; an object entry holds
// the GUIDs its `objectFlags` name, a callback one a condition after the SID.
std::vector<unsigned char> allowEntry(BYTE type, ACCESS_MASK mask, const std::wstring& sid,
                                      DWORD objectFlags = 0) {
  const bool object =
      type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
  const bool callback =
      type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
  std::vector<unsigned char> body;
  append(body, &mask, sizeof mask);
  if (object) {
    append(body, &objectFlags, sizeof objectFlags);
    const std::vector<unsigned char> guid(sizeof(GUID), 0x5A);
    if ((objectFlags & ACE_OBJECT_TYPE_PRESENT) != 0)
      append(body, guid.data(), guid.size());
    if ((objectFlags & ACE_INHERITED_OBJECT_TYPE_PRESENT) != 0)
      append(body, guid.data(), guid.size());
  }
  const std::vector<unsigned char> grantee = sidBytes(sid);
  append(body, grantee.data(), grantee.size());
  if (callback)
    append(body, "artx\x01\x00\x00\x00", 8);  // a conditional expression's mark, then an empty one
  while (body.size() % 4 != 0)
    body.push_back(0);
  const ACE_HEADER header{type, 0, static_cast<WORD>(sizeof(ACE_HEADER) + body.size())};
  std::vector<unsigned char> entry;
  append(entry, &header, sizeof header);
  append(entry, body.data(), body.size());
  return entry;
}

// A self-relative descriptor: `owner`, and a protected DACL of `entries`.
std::vector<unsigned char> descriptor(const std::wstring& owner,
                                      const std::vector<std::vector<unsigned char>>& entries) {
  std::vector<unsigned char> list;
  for (const auto& entry : entries)
    append(list, entry.data(), entry.size());
  const std::vector<unsigned char> ownerSid = sidBytes(owner);
  const ACL acl{ACL_REVISION_DS, 0, static_cast<WORD>(sizeof(ACL) + list.size()),
                static_cast<WORD>(entries.size()), 0};
  SECURITY_DESCRIPTOR_RELATIVE head{};
  head.Revision = SECURITY_DESCRIPTOR_REVISION;
  head.Control = SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED;
  head.Owner = sizeof head;
  head.Dacl = static_cast<DWORD>(sizeof head + ownerSid.size());
  std::vector<unsigned char> bytes;
  append(bytes, &head, sizeof head);
  append(bytes, ownerSid.data(), ownerSid.size());
  append(bytes, &acl, sizeof acl);
  append(bytes, list.data(), list.size());
  return bytes;
}

// Any allow entry that grants someone else a change right opens the folder
// to others, whatever its kind: a conditional one applies whenever its
// condition holds. An object entry's SID is read where its flags put it.
void everyKindOfAllowEntryCounts(lane::Check& check) {
  const std::wstring folder = lane::freshFolder(L"allow kinds");
  const std::wstring user = lane::userSid();
  const DWORD both = ACE_OBJECT_TYPE_PRESENT | ACE_INHERITED_OBJECT_TYPE_PRESENT;
  struct Case {
    const char* name;
    std::vector<unsigned char> entry;
    FolderOwner owner;
  };
  const Case cases[] = {
      {"plain, everyone full", allowEntry(ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, L"WD"),
       FolderOwner::OpenToOthers},
      {"conditional, everyone full", allowEntry(ACCESS_ALLOWED_CALLBACK_ACE_TYPE, FILE_ALL_ACCESS, L"WD"),
       FolderOwner::OpenToOthers},
      {"conditional, Users delete entries",
       allowEntry(ACCESS_ALLOWED_CALLBACK_ACE_TYPE, FILE_DELETE_CHILD, L"BU"), FolderOwner::OpenToOthers},
      {"conditional, everyone read", allowEntry(ACCESS_ALLOWED_CALLBACK_ACE_TYPE, FILE_GENERIC_READ, L"WD"),
       FolderOwner::Own},
      {"conditional, the user full", allowEntry(ACCESS_ALLOWED_CALLBACK_ACE_TYPE, FILE_ALL_ACCESS, user),
       FolderOwner::Own},
      {"object without GUIDs, everyone full",
       allowEntry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_ALL_ACCESS, L"WD"), FolderOwner::OpenToOthers},
      {"object with its type, everyone full",
       allowEntry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_ALL_ACCESS, L"WD", ACE_OBJECT_TYPE_PRESENT),
       FolderOwner::OpenToOthers},
      {"object with both GUIDs, Users change the DACL",
       allowEntry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, WRITE_DAC, L"BU", both), FolderOwner::OpenToOthers},
      {"object with both GUIDs, the user full",
       allowEntry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_ALL_ACCESS, user, both), FolderOwner::Own},
      {"object with the inherited type, the user full",
       allowEntry(ACCESS_ALLOWED_OBJECT_ACE_TYPE, FILE_ALL_ACCESS, user, ACE_INHERITED_OBJECT_TYPE_PRESENT),
       FolderOwner::Own},
      {"conditional object with its type, everyone full",
       allowEntry(ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE, FILE_ALL_ACCESS, L"WD", ACE_OBJECT_TYPE_PRESENT),
       FolderOwner::OpenToOthers},
      {"conditional object with both GUIDs, the user full",
       allowEntry(ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE, FILE_ALL_ACCESS, user, both), FolderOwner::Own},
  };
  for (const Case& played : cases) {
    lane::seams::setPlayedFileDescriptor(
        descriptor(user, {allowEntry(ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, user),
                          allowEntry(ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, L"SY"), played.entry}));
    const davad::os::PathEntry found = davad::os::inspectPathEntry(folder, PathRole::Own);
    lane::seams::setPlayedFileDescriptor({});
    check.expect(found.kind == EntryKind::Folder && found.owner == played.owner,
                 std::string(played.name) + ": judged " + std::to_string(static_cast<int>(found.owner)));
  }
}

// A descriptor, a folder's information or the user's SID that cannot be
// read never makes a folder the user's: the data folder and a work folder
// are refused with the system's error.
void whatCannotBeReadIsNeverTheUsers(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"unreadable");
  const std::wstring run = base + L"\\run";
  CreateDirectoryW(run.c_str(), nullptr);
  struct Fault {
    const char* name;
    DWORD error;
    void (*set)(bool on, DWORD error);
  };
  const Fault faults[] = {
      {"the user's SID", ERROR_NO_TOKEN,
       [](bool on, DWORD error) {
         lane::seams::setFailingSecurityStep(
             on ? lane::seams::SecurityStep::ReadUser : lane::seams::SecurityStep::None, error);
       }},
      {"the descriptor", ERROR_ACCESS_DENIED, [](bool on, DWORD) { lane::seams::setOwnerQueryFails(on); }},
      {"the folder's information", ERROR_INVALID_FUNCTION,
       [](bool on, DWORD error) { lane::seams::setFileInformationFails(on ? error : 0); }},
  };
  for (const Fault& fault : faults) {
    const std::string at = std::string(fault.name) + " unreadable: ";
    fault.set(true, fault.error);
    const davad::os::PathEntry entry = davad::os::inspectPathEntry(run, PathRole::Own);
    const PathAnswer data = davad::os::prepareFolderPath(base);
    const PathAnswer work = davad::os::ownFolderBelow(base, {L"run"}, true);
    fault.set(false, 0);
    check.expect(entry.kind == EntryKind::Unreadable && entry.owner == FolderOwner::Unknown &&
                     entry.error == fault.error,
                 at + "the entry was judged " + std::to_string(static_cast<int>(entry.owner)) + ", error " +
                     std::to_string(entry.error));
    check.expect(data.state == PathState::Unchecked && data.error == fault.error,
                 at + "the data folder: " + described(data));
    check.expect(work.state == PathState::Unchecked && work.entry == run && work.error == fault.error,
                 at + "the work folder: " + described(work));
  }
}

// What the client makes: the user's, with a protected DACL of its own.
std::wstring madeByTheClient(const std::wstring& user) {
  return L"O:" + user + L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

// One folder of a path, by its place there, played with `sddl`; what the
// walk should answer then.
struct PlayedFolder {
  const char* name;
  std::size_t place;
  std::wstring sddl;
  PathState state;
};

const wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Prepares the data folder `path` with the folders of its path played as
// `sddlAt` says by their place (a missing place goes to the system); the
// made folders are removed again.
PathAnswer preparedWith(const std::wstring& path, const std::map<std::size_t, std::wstring>& sddlAt) {
  const std::vector<std::wstring> chain = davad::os::splitPath(path);
  std::map<std::wstring, std::wstring> played;
  for (const auto& [place, sddl] : sddlAt)
    played[chain.at(place)] = sddl;
  std::vector<std::wstring> made;
  for (const std::wstring& folder : chain) {
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
      made.insert(made.begin(), folder);
  }
  lane::seams::setPlayedPathSecurity(played);
  const PathAnswer answer = davad::os::prepareFolderPath(path);
  lane::seams::setPlayedPathSecurity({});
  for (const std::wstring& folder : made)
    RemoveDirectoryW(folder.c_str());
  return answer;
}

// The way from a drive's root to %APPDATA% as a fresh install leaves it:
// the root, TrustedInstaller's, lets Authenticated Users add folders and
// passes Modify down to what they make; Users and the profile let others
// read; AppData and Roaming take the profile's. The client's folder there
// passes; any one folder that lets someone else rename, remove or take over
// what lies on the way does not.
void defaultLocationPasses(lane::Check& check) {
  wchar_t appData[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH) == 0) {
    check.skip("no %APPDATA% here");
    return;
  }
  const std::wstring user = lane::userSid();
  const std::wstring data = std::wstring(appData) + L"\\DavadLane";
  const std::size_t last = davad::os::splitPath(data).size() - 1;
  const std::wstring root = std::wstring(L"O:") + kTrustedInstaller +
                            L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"
                            L"(A;OICIIO;0xe0010000;;;AU)(A;;0x4;;;AU)";
  const std::wstring users =
      L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;WD)";
  const std::wstring profile = L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + L")";
  const std::wstring inherited =
      L"O:" + user + L"D:(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;" + user + L")";
  std::map<std::size_t, std::wstring> fresh{
      {0, root}, {1, users}, {2, profile}, {last, madeByTheClient(user)}};
  for (std::size_t place = 3; place < last; ++place)
    fresh[place] = inherited;
  const PathAnswer passed = preparedWith(data, fresh);
  check.expect(passed.state == PathState::Ready, "the default location: " + described(passed));

  const PlayedFolder changes[] = {
      {"the root lets Authenticated Users delete entries", 0, root + L"(A;;0x40;;;AU)",
       PathState::OpenToOthers},
      {"the root lets Authenticated Users delete it", 0, root + L"(A;;SD;;;AU)", PathState::Ready},
      {"Users may change its DACL", 1, users + L"(A;;WD;;;BU)", PathState::OpenToOthers},
      {"the profile is another user's", 2, L"O:S-1-5-21-1-2-3-1001" + profile.substr(profile.find(L"D:")),
       PathState::Foreign},
      {"the profile lets Users add folders", 2, profile + L"(A;;0x4;;;BU)", PathState::Ready},
      {"the folder above lets Users delete it", last - 1, inherited + L"(A;;SD;;;BU)",
       PathState::OpenToOthers},
      {"the folder above lets everyone take it over", last - 1, inherited + L"(A;;WO;;;WD)",
       PathState::OpenToOthers},
  };
  for (const PlayedFolder& change : changes) {
    std::map<std::size_t, std::wstring> changed = fresh;
    changed[change.place] = change.sddl;
    const PathAnswer answer = preparedWith(data, changed);
    const std::wstring at = davad::os::splitPath(data)[change.place];
    check.expect(answer.state == change.state && (change.state == PathState::Ready || answer.entry == at),
                 std::string(change.name) + ": " + described(answer));
  }
}

// A second drive's root passes Modify for Authenticated Users down: a data
// folder the client makes directly in it is the user's alone; one below a
// folder made there by hand, which others may rename, is refused.
void secondDriveRoot(lane::Check& check) {
  const std::wstring user = lane::userSid();
  const std::wstring root =
      L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;AU)(A;OICI;0x1200a9;;;BU)";
  const std::wstring byHand =
      L"O:" + user +
      L"D:(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1301bf;;;AU)(A;OICIID;0x1200a9;;;BU)";
  const PathAnswer direct =
      preparedWith(L"C:\\DavadLane second drive", {{0, root}, {1, madeByTheClient(user)}});
  check.expect(direct.state == PathState::Ready, "made directly in the root: " + described(direct));
  const PathAnswer below =
      preparedWith(L"C:\\DavadLane by hand\\VodevUVO", {{0, root}, {1, byHand}, {2, madeByTheClient(user)}});
  check.expect(below.state == PathState::OpenToOthers && below.entry == L"C:\\DavadLane by hand",
               "below a folder made by hand: " + described(below));
}

// A junction on the path counts by its own owner and rights as well as by
// where it leads: another user's, or one others may retarget or remove,
// is refused; a work folder takes none at all.
void junctionsCountByThemselves(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"junctions");
  const std::wstring user = lane::userSid();
  const std::wstring above = base + L"\\above";
  const std::wstring data = above + L"\\data";
  CreateDirectoryW(above.c_str(), nullptr);
  CreateDirectoryW(data.c_str(), nullptr);
  const std::wstring own = madeByTheClient(user);
  const std::wstring other = L"O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;S-1-5-21-1-2-3-1001)";
  const std::size_t last = davad::os::splitPath(data).size() - 1;
  const PlayedFolder cases[] = {
      {"the user's at the data folder's name", last, own, PathState::Ready},
      {"another user's at the data folder's name", last, other, PathState::Foreign},
      {"one others may retarget, at its name", last, own + L"(A;;0x2;;;AU)", PathState::OpenToOthers},
      {"the user's above", last - 1, own, PathState::Ready},
      {"one others may remove, above", last - 1, own + L"(A;;SD;;;BU)", PathState::OpenToOthers},
  };
  for (const PlayedFolder& played : cases) {
    const std::wstring link = davad::os::splitPath(data)[played.place];
    lane::seams::setPlayedLink(link);
    lane::seams::setPlayedPathSecurity({{link, played.sddl}});
    const PathAnswer answer = davad::os::prepareFolderPath(data);
    const PathAnswer work = davad::os::ownFolderBelow(base, {L"above", L"data"}, false);
    lane::seams::setPlayedPathSecurity({});
    lane::seams::setPlayedLink({});
    const bool refused = played.state != PathState::Ready;
    check.expect(answer.state == played.state && (!refused || (answer.entry == link && answer.link)),
                 std::string(played.name) + ": " + described(answer));
    check.expect(work.state == PathState::NotAFolder && work.entry == link && work.link,
                 std::string(played.name) + ", as a work folder: " + described(work));
  }
}

// Each form of path the system gives comes apart into its root and the
// folders below it, as the walk judges them.
void pathsComeApartAtTheirRoot(lane::Check& check) {
  using Chain = std::vector<std::wstring>;
  const std::pair<std::wstring, Chain> cases[] = {
      {L"C:\\a\\b", {L"C:\\", L"C:\\a", L"C:\\a\\b"}},
      {L"C:/a//b/", {L"C:\\", L"C:\\a", L"C:\\a\\b"}},
      {L"\\\\?\\C:\\a", {L"C:\\", L"C:\\a"}},
      {L"\\\\server\\share\\a", {L"\\\\server\\share\\", L"\\\\server\\share\\a"}},
      {L"\\\\?\\UNC\\server\\share\\a", {L"\\\\server\\share\\", L"\\\\server\\share\\a"}},
      {L"\\\\server", {}},
      {L"relative\\a", {}},
  };
  for (const auto& [path, chain] : cases) {
    const Chain found = davad::os::splitPath(path);
    std::string said;
    for (const std::wstring& folder : found)
      said += " [" + lane::narrow(folder) + "]";
    check.expect(found == chain, lane::narrow(path) + " came apart as" + said);
  }
}

// A work folder another user makes between the look for it and its making
// is judged like any other.
void workFolderMadeMeanwhileIsJudged(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"made meanwhile");
  const std::wstring run = base + L"\\run";
  lane::seams::setPlayedPathSecurity({{run, L"O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)"}});
  davad::os::testhooks::setBeforeCreate([&](const std::wstring& path) {
    if (path == run)
      CreateDirectoryW(run.c_str(), nullptr);
  });
  const PathAnswer answer = davad::os::ownFolderBelow(base, {L"run", L"probe-0"}, true);
  davad::os::testhooks::setBeforeCreate({});
  lane::seams::setPlayedPathSecurity({});
  check.expect(answer.state == PathState::Foreign && answer.entry == run, described(answer));
  check.expect(GetFileAttributesW((run + L"\\probe-0").c_str()) == INVALID_FILE_ATTRIBUTES,
               "a folder was made in the other user's");
}

const bool registered = lane::addRows({
    {"folder path: a path comes apart at its root", pathsComeApartAtTheirRoot},
    {"folder path: every kind of allow entry counts", everyKindOfAllowEntryCounts},
    {"folder path: what cannot be read is never the user's", whatCannotBeReadIsNeverTheUsers},
    {"folder path: the default location passes, a folder others may replace does not", defaultLocationPasses},
    {"folder path: a second drive's root", secondDriveRoot},
    {"folder path: a junction counts by itself", junctionsCountByThemselves},
    {"folder path: a work folder made meanwhile is judged", workFolderMadeMeanwhileIsJudged},
});

}  // namespace
