#include <cstring>
#include <map>
#include <string>
#include <tuple>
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
// fresh install gives the way to %APPDATA%, a second drive's root, and the
// links, drives and system folders a path runs through.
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
  return stateName(answer.state) + (answer.link ? " at the link " : " at ") + lane::narrow(answer.entry) +
         ", error " + std::to_string(answer.error) + ", folder " + lane::narrow(answer.folder);
}

// Whether two absolute paths name the same place, whatever form their root takes.
bool samePlace(const std::wstring& one, const std::wstring& other) {
  return davad::os::splitPath(one) == davad::os::splitPath(other);
}

// What a row plays to a walk: folders' security by path, reparse points,
// opens that fail, drives and other roots, and descriptors that cannot be
// read (lane::seams).
struct Played {
  std::map<std::wstring, std::wstring> security;
  std::map<std::wstring, lane::seams::PlayedReparsePoint> points;
  std::map<std::wstring, DWORD> failing;
  std::map<std::wstring, std::wstring> drives;
  std::map<std::wstring, DWORD> unreadableDescriptors;
};

// The walk `walk` with `played` on, and everything off again after it.
template <typename Walk>
PathAnswer playing(const Played& played, Walk walk) {
  lane::seams::setPlayedPathSecurity(played.security);
  lane::seams::setPlayedReparsePoints(played.points);
  lane::seams::setFailingOpens(played.failing);
  lane::seams::setPlayedDrives(played.drives);
  lane::seams::setFailingDescriptors(played.unreadableDescriptors);
  const PathAnswer answer = walk();
  lane::seams::setFailingDescriptors({});
  lane::seams::setPlayedDrives({});
  lane::seams::setFailingOpens({});
  lane::seams::setPlayedReparsePoints({});
  lane::seams::setPlayedPathSecurity({});
  return answer;
}

// What a walk should answer: where it stops and why, or, when Ready, the
// folder it reached. An empty entry or folder is not looked at.
struct Expected {
  PathState state;
  std::wstring entry;
  bool link = false;
  DWORD error = 0;
  std::wstring folder;
};

void expectAnswer(lane::Check& check, const std::string& what, const PathAnswer& answer,
                  const Expected& expected) {
  const bool ready = expected.state == PathState::Ready;
  check.expect(answer.state == expected.state &&
                   (expected.entry.empty() || samePlace(answer.entry, expected.entry)) &&
                   (ready || answer.link == expected.link) &&
                   (expected.error == 0 || answer.error == expected.error) &&
                   (expected.folder.empty() || samePlace(answer.folder, expected.folder)),
               what + ": " + described(answer));
}

// A data folder's path, what is played to its walk, and what it should answer.
struct WalkCase {
  const char* name;
  std::wstring data;
  Played played;
  Expected expected;
};

void expectWalks(lane::Check& check, const std::vector<WalkCase>& cases) {
  for (const WalkCase& walk : cases)
    expectAnswer(check, walk.name,
                 playing(walk.played, [&] { return davad::os::prepareFolderPath(walk.data); }),
                 walk.expected);
}

// Makes each folder of `paths` (with the folders above it) for a row to play.
void makeFolders(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    for (const std::wstring& folder : davad::os::splitPath(path))
      CreateDirectoryW(folder.c_str(), nullptr);
  }
}

// The folder `path` was made with the security the client hands what it makes.
void expectMadeOwnerOnly(lane::Check& check, const std::wstring& path) {
  const std::wstring given = lane::seams::securityGivenTo(path);
  check.expect(given == lane::ownerOnlyDacl(true), lane::narrow(path) + " was handed " + lane::narrow(given));
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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

// The client's folder, but Users may delete what it holds: a folder above
// it whose entries others may rename or remove.
std::wstring emptiedByUsers() {
  return madeByTheClient(lane::userSid()) + L"(A;;0x40;;;BU)";
}

// One folder of a path, by its place there, played with `sddl`; what the
// walk should answer then.
struct PlayedFolder {
  const char* name;
  std::size_t place;
  std::wstring sddl;
  PathState state;
};

// A folder of another user's, closed to everyone else.
const wchar_t kOtherUsers[] = L"O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)";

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
  const PathAnswer answer = playing({played}, [&] { return davad::os::prepareFolderPath(path); });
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
      {"the folder above lets Users delete its entries", last - 1, inherited + L"(A;;0x40;;;BU)",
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
  const std::wstring elsewhere = base + L"\\elsewhere";
  makeFolders({data, elsewhere + L"\\data"});
  const std::wstring own = madeByTheClient(user);
  const std::size_t last = davad::os::splitPath(data).size() - 1;
  const PlayedFolder cases[] = {
      {"the user's at the data folder's name", last, own, PathState::Ready},
      {"another user's at the data folder's name", last, kOtherUsers, PathState::Foreign},
      {"one others may retarget, at its name", last, own + L"(A;;0x2;;;AU)", PathState::OpenToOthers},
      {"the user's above", last - 1, own, PathState::Ready},
      {"one others may remove, above", last - 1, own + L"(A;;SD;;;BU)", PathState::OpenToOthers},
  };
  for (const PlayedFolder& played : cases) {
    const std::wstring link = davad::os::splitPath(data)[played.place];
    const std::wstring target = played.place == last ? elsewhere + L"\\data" : elsewhere;
    const Played junction{{{link, played.sddl}}, {{link, lane::seams::junctionTo(target)}}};
    const PathAnswer answer = playing(junction, [&] { return davad::os::prepareFolderPath(data); });
    const PathAnswer work = playing(junction, [&] {
      return davad::os::ownFolderBelow(base, {L"above", L"data"}, false);
    });
    const bool refused = played.state != PathState::Ready;
    expectAnswer(check, played.name, answer,
                 {played.state, refused ? link : L"", true, 0, refused ? L"" : elsewhere + L"\\data"});
    expectAnswer(check, std::string(played.name) + ", as a work folder", work,
                 {PathState::NotAFolder, link, true});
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
      {L"\\\\?\\Volume{5eed}\\a", {L"\\\\?\\Volume{5eed}\\", L"\\\\?\\Volume{5eed}\\a"}},
      {L"\\\\?\\Volume{5eed", {}},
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
  lane::seams::setPlayedPathSecurity({{run, kOtherUsers}});
  davad::os::testhooks::setBeforeCreate([&](const std::wstring& path) {
    if (path == run)
      CreateDirectoryW(run.c_str(), nullptr);
  });
  const PathAnswer answer = davad::os::ownFolderBelow(base, {L"run", L"probe-0"}, true);
  davad::os::testhooks::setBeforeCreate({});
  lane::seams::setPlayedPathSecurity({});
  check.expect(answer.state == PathState::Foreign && answer.entry == run, described(answer));
  check.expect(!exists(run + L"\\probe-0"), "a folder was made in the other user's");
}

// A link on the path is followed where it leads, and the way there judged
// like the path named: a folder others may change there refuses the data
// folder, whichever link led to it. Ready, the folder is the one reached.
// A reparse point that names nothing (a cloud file's placeholder) is the
// folder it is.
void linksAreFollowed(lane::Check& check) {
  using lane::seams::junctionTo;
  const std::wstring base = lane::freshFolder(L"links followed");
  const std::wstring user = lane::userSid();
  const std::wstring real = base + L"\\real";
  const std::wstring target = real + L"\\data";
  const std::wstring toData = base + L"\\to data";
  const std::wstring middle = base + L"\\middle";
  const std::wstring toReal = base + L"\\to real";
  const std::wstring relative = base + L"\\links\\relative";
  const std::wstring cloud = base + L"\\cloud";
  const std::wstring toDeep = base + L"\\to deep";
  const std::wstring upFromDeep = real + L"\\deep\\up";
  const std::wstring dotted = base + L"\\links\\dotted";
  const std::wstring cancelled = base + L"\\links\\cancelled";
  makeFolders({target, toData, middle, toReal, relative, cloud, toDeep, upFromDeep, dotted, cancelled});
  const std::wstring changedByUsers = madeByTheClient(user) + L"(A;;0x2;;;AU)";
  const lane::seams::PlayedReparsePoint placeholder{{}, lane::seams::reparseData(IO_REPARSE_TAG_CLOUD, L"")};
  const std::vector<WalkCase> cases = {
      {"a junction to a folder of the user's",
       toData,
       {{}, {{toData, junctionTo(target)}}},
       {PathState::Ready, {}, false, 0, target}},
      {"a junction to a folder below one others may empty",
       toData,
       {{{real, emptiedByUsers()}}, {{toData, junctionTo(target)}}},
       {PathState::OpenToOthers, real}},
      {"a junction to a folder others may change",
       toData,
       {{{target, changedByUsers}}, {{toData, junctionTo(target)}}},
       {PathState::OpenToOthers, target}},
      {"a junction to another user's junction",
       toData,
       {{{middle, kOtherUsers}}, {{toData, junctionTo(middle)}, {middle, junctionTo(target)}}},
       {PathState::Foreign, middle, true}},
      {"a junction to a junction of the user's",
       toData,
       {{}, {{toData, junctionTo(middle)}, {middle, junctionTo(target)}}},
       {PathState::Ready, {}, false, 0, target}},
      {"a junction above the data folder",
       toReal + L"\\data",
       {{}, {{toReal, junctionTo(real)}}},
       {PathState::Ready, {}, false, 0, target}},
      {"a junction above, to a folder others may empty",
       toReal + L"\\data",
       {{{real, emptiedByUsers()}}, {{toReal, junctionTo(real)}}},
       {PathState::OpenToOthers, real}},
      {"a relative symbolic link",
       relative,
       {{},
        {{relative,
          {target,
           lane::seams::reparseData(IO_REPARSE_TAG_SYMLINK, L"..\\real\\.\\data", SYMLINK_FLAG_RELATIVE)}}}},
       {PathState::Ready, {}, false, 0, target}},
      {"\"..\" in a relative link, after a junction, goes up from where the junction led",
       toDeep + L"\\up",
       {{},
        {{toDeep, junctionTo(real + L"\\deep")},
         {upFromDeep,
          {target, lane::seams::reparseData(IO_REPARSE_TAG_SYMLINK, L"..\\data", SYMLINK_FLAG_RELATIVE)}}}},
       {PathState::Ready, {}, false, 0, target}},
      {"\"..\" in a relative link's target takes away the name before it, never followed",
       dotted,
       {{{cancelled, kOtherUsers}},
        {{dotted,
          {base + L"\\links\\data",
           lane::seams::reparseData(IO_REPARSE_TAG_SYMLINK, L"cancelled\\..\\data", SYMLINK_FLAG_RELATIVE)}},
         {cancelled, junctionTo(real + L"\\deep")}}},
       {PathState::Ready, {}, false, 0, base + L"\\links\\data"}},
      {"a cloud file's placeholder of the user's",
       cloud,
       {{}, {{cloud, placeholder}}},
       {PathState::Ready, {}, false, 0, cloud}},
      {"another user's cloud file's placeholder",
       cloud,
       {{{cloud, kOtherUsers}}, {{cloud, placeholder}}},
       {PathState::Foreign, cloud}},
  };
  expectWalks(check, cases);
  // A missing folder is made where the link leads, owner-only like any.
  const std::wstring made = real + L"\\made";
  const PathAnswer answer = playing({{}, {{toReal, junctionTo(real)}}},
                                    [&] { return davad::os::prepareFolderPath(toReal + L"\\made"); });
  expectAnswer(check, "a folder made through a junction", answer, {PathState::Ready, {}, false, 0, made});
  expectMadeOwnerOnly(check, made);
}

// A link's target rooted by "\" alone lies on the root of the link's own
// path, a drive's or a mounted volume's, whatever drive the working folder
// is on; it is not a name below the link's folder.
void rootedTargetsLieOnTheLinksRoot(lane::Check& check) {
  using lane::seams::reparseData;
  const std::wstring base = lane::freshFolder(L"rooted targets");
  const std::wstring target = base + L"\\real\\data";
  const std::wstring onDrive = base + L"\\links\\rooted";
  const std::wstring volume = base + L"\\volume";
  const std::wstring mount = base + L"\\mount";
  const std::wstring inVolume = volume + L"\\links\\rooted";
  makeFolders({target, onDrive, inVolume, volume + L"\\inner", mount});
  const std::wstring guid = L"\\\\?\\Volume{5eed0000-0000-0000-0000-00000000b007}";
  const auto rooted = [](const std::wstring& text, const std::wstring& leadsTo) {
    return lane::seams::PlayedReparsePoint{leadsTo,
                                           reparseData(IO_REPARSE_TAG_SYMLINK, text, SYMLINK_FLAG_RELATIVE)};
  };
  const std::vector<WalkCase> cases = {
      {"a link on a drive",
       onDrive,
       {{}, {{onDrive, rooted(target.substr(2), target)}}},
       {PathState::Ready, {}, false, 0, target}},
      {"a link in a mounted volume",
       mount + L"\\links\\rooted",
       {{},
        {{mount, {guid, reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\" + guid.substr(4) + L"\\")}},
         {inVolume, rooted(L"\\inner", volume + L"\\inner")}},
        {},
        {{guid, L"\\??\\" + volume}}},
       {PathState::Ready, {}, false, 0, guid + L"\\inner"}},
  };
  wchar_t working[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, working);
  if (!check.expect(SetCurrentDirectoryW(L"N:\\"), "the working folder cannot be on N:"))
    return;
  expectWalks(check, cases);
  SetCurrentDirectoryW(working);
}

// The system follows at most 63 links on a path; a junction to itself
// never ends.
void linksUpToTheSystemsLimit(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"link limit");
  const std::wstring target = base + L"\\target";
  const std::wstring self = base + L"\\self";
  // link 0 leads to link 1, ..., link 63 to the target.
  Played chain{{}, {{self, lane::seams::junctionTo(self)}}};
  std::vector<std::wstring> made{target, self};
  for (int at = 63; at >= 0; --at) {
    const std::wstring link = base + L"\\link " + std::to_wstring(at);
    made.push_back(link);
    chain.points[link] =
        lane::seams::junctionTo(at == 63 ? target : base + L"\\link " + std::to_wstring(at + 1));
  }
  makeFolders(made);
  const Expected tooMany{PathState::Unchecked, {}, true, ERROR_CANT_RESOLVE_FILENAME};
  const std::tuple<const char*, std::wstring, Expected> cases[] = {
      {"63 links", base + L"\\link 1", {PathState::Ready, {}, false, 0, target}},
      {"64 links", base + L"\\link 0", tooMany},
      {"a junction to itself", self, tooMany},
  };
  for (const auto& [name, data, expected] : cases)
    expectAnswer(check, name, playing(chain, [&] { return davad::os::prepareFolderPath(data); }), expected);
}

// Every folder the walk makes is the user's alone from its creation, the
// ones above the data folder as much as the data folder itself.
void foldersMadeAboveAreTheUsersAlone(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"two parents");
  const std::vector<std::wstring> made{base + L"\\one", base + L"\\one\\two", base + L"\\one\\two\\data"};
  const PathAnswer answer = davad::os::prepareFolderPath(made.back());
  expectAnswer(check, "the data folder", answer, {PathState::Ready, {}, false, 0, made.back()});
  for (const std::wstring& folder : made)
    expectMadeOwnerOnly(check, folder);
}

// A local root or a folder above that the user may not open, or whose
// descriptor cannot be read, stops the walk there with the system's reason:
// nothing below it is looked at or made.
void unreadableEntryStopsTheWalk(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"unreadable entries");
  const std::wstring closed = base + L"\\closed";
  makeFolders({closed});
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"C:\\", base + L"\\below the root"},
      {closed, closed + L"\\below"},
  };
  for (const auto& [entry, below] : cases) {
    for (const bool descriptor : {false, true}) {
      Played played;
      (descriptor ? played.unreadableDescriptors : played.failing)[entry] = ERROR_ACCESS_DENIED;
      const PathAnswer answer =
          playing(played, [&] { return davad::os::prepareFolderPath(below + L"\\data"); });
      const std::string what =
          lane::narrow(entry) + (descriptor ? "'s descriptor unreadable" : " unreadable");
      expectAnswer(check, what, answer, {PathState::Unchecked, entry, false, ERROR_ACCESS_DENIED});
      check.expect(!exists(below), what + ": " + lane::narrow(below) + " was made");
    }
  }
}

// A volume mounted in a folder is a root of its own, judged as a root. A
// share's root that users may not read (a home drive's, as its server's
// documented rights give users no more than listing it and adding folders)
// is the server's; one that cannot be reached, or a folder below it that
// the user may not read, stops the walk with the system's reason. A
// junction on another machine leads to a folder of that machine's disks,
// which cannot be judged from here.
void mountedVolumesAndSharesAreRoots(lane::Check& check) {
  using lane::seams::reparseData;
  const std::wstring base = lane::freshFolder(L"roots");
  const std::wstring volume = base + L"\\volume";
  const std::wstring mount = base + L"\\mount";
  const std::wstring homes = base + L"\\server\\homes";
  const std::wstring local = base + L"\\local";
  const std::wstring onDrive = L"N:\\davad lane junctions";
  makeFolders({volume, mount, homes + L"\\me\\closed", homes + L"\\me\\junction", homes + L"\\other", local,
               onDrive + L"\\junction"});
  const std::wstring guid = L"\\\\?\\Volume{5eed0000-0000-0000-0000-00000000da7a}";
  const std::wstring share = L"\\\\srv\\homes$";
  const Played mounted{
      {},
      {{mount, {guid, reparseData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\" + guid.substr(4) + L"\\")}}},
      {},
      {{guid, L"\\??\\" + volume}}};
  Played emptied = mounted;
  emptied.security[volume] = emptiedByUsers();
  const Played homeDrive{
      {},
      {},
      {{share + L"\\", ERROR_ACCESS_DENIED}},
      {{L"H:", L"\\Device\\LanmanRedirector\\;H:0000000000012345" + share.substr(1) + L"\\me"},
       {share, L"\\??\\" + homes}}};
  Played unreachable = homeDrive;
  unreachable.failing = {{share + L"\\", ERROR_BAD_NETPATH}};
  Played othersHome = homeDrive;
  othersHome.failing[share + L"\\other"] = ERROR_ACCESS_DENIED;
  Played closedData = homeDrive;
  closedData.failing[share + L"\\me\\closed"] = ERROR_ACCESS_DENIED;
  // A junction on a share names a folder of the server's disks; here it
  // names one that the client's own disk has too.
  Played junctionOnShare = homeDrive;
  junctionOnShare.points[homes + L"\\me\\junction"] = lane::seams::junctionTo(local);
  const Played junctionOnDrive{{}, {{onDrive + L"\\junction", lane::seams::junctionTo(local)}}};
  const std::vector<WalkCase> cases = {
      {"through a volume mount point",
       mount + L"\\data",
       mounted,
       {PathState::Ready, {}, false, 0, guid + L"\\data"}},
      {"through a mount point to a volume whose root others may empty",
       mount + L"\\data",
       emptied,
       {PathState::OpenToOthers, guid + L"\\"}},
      {"on a home drive whose share's root users may not read",
       L"H:\\VodevUVO",
       homeDrive,
       {PathState::Ready, {}, false, 0, share + L"\\me\\VodevUVO"}},
      {"on a home drive whose share cannot be reached",
       L"H:\\VodevUVO",
       unreachable,
       {PathState::Unchecked, share + L"\\", false, ERROR_BAD_NETPATH}},
      {"in another user's home folder on the share, which the user may not read",
       share + L"\\other\\VodevUVO",
       othersHome,
       {PathState::Unchecked, share + L"\\other", false, ERROR_ACCESS_DENIED}},
      {"at a folder on the share that the user may not read",
       L"H:\\closed",
       closedData,
       {PathState::Unchecked, share + L"\\me\\closed", false, ERROR_ACCESS_DENIED}},
      {"through a junction on a share",
       L"H:\\junction\\VodevUVO",
       junctionOnShare,
       {PathState::Unchecked, share + L"\\me\\junction", true, ERROR_NOT_SUPPORTED}},
      {"through a junction on a network drive",
       onDrive + L"\\junction\\VodevUVO",
       junctionOnDrive,
       {PathState::Unchecked, onDrive + L"\\junction", true, ERROR_NOT_SUPPORTED}},
  };
  expectWalks(check, cases);
  check.expect(!exists(homes + L"\\other\\VodevUVO"), "a folder was made in another user's home folder");
  check.expect(!exists(local + L"\\VodevUVO"), "a folder was made where a junction on a share leads here");
  expectMadeOwnerOnly(check, guid + L"\\data");
  expectMadeOwnerOnly(check, share + L"\\me\\VodevUVO");
}

// The folder the system names as the user's (%APPDATA%, which a domain may
// redirect) is taken on the system's word: what lies above it, which users
// may not open or a domain's groups may change, does not refuse the data
// folder in it, while the same path named whole is refused there. What
// lies below it is judged all the same.
void systemFolderIsTakenOnItsWord(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"redirected");
  const std::wstring user = lane::userSid();
  const std::wstring users = base + L"\\Users";
  const std::wstring profile = users + L"\\me";
  const std::wstring roaming = profile + L"\\AppData\\Roaming";
  const std::wstring toServer = profile + L"\\AppData\\Redirected";
  const std::wstring server = base + L"\\server\\me\\Roaming";
  makeFolders({roaming, toServer, server});
  const std::wstring domainFull =
      L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;S-1-5-21-1-2-3-512)";
  struct Case {
    const char* name;
    std::wstring system;
    std::wstring reached;  // where the system's folder is
    Played played;
    Expected whole;
  };
  const Case cases[] = {
      {"users may not open the root",
       roaming,
       roaming,
       {{}, {}, {{L"C:\\", ERROR_ACCESS_DENIED}}},
       {PathState::Unchecked, L"C:\\", false, ERROR_ACCESS_DENIED}},
      {"users may not open a folder above",
       roaming,
       roaming,
       {{}, {}, {{users, ERROR_ACCESS_DENIED}}},
       {PathState::Unchecked, users, false, ERROR_ACCESS_DENIED}},
      {"a domain group holds Full above",
       roaming,
       roaming,
       {{{profile, domainFull}}},
       {PathState::OpenToOthers, profile}},
      {"the system's folder not made yet",
       profile + L"\\AppData\\Local",
       profile + L"\\AppData\\Local",
       {{{profile, domainFull}}},
       {PathState::OpenToOthers, profile}},
      {"the system's folder leads elsewhere",
       toServer,
       server,
       {{{profile, domainFull}}, {{toServer, lane::seams::junctionTo(server)}}},
       {PathState::OpenToOthers, profile}},
  };
  for (const Case& played : cases) {
    const std::wstring data = played.system + L"\\DavadLane";
    const PathAnswer whole = playing(played.played, [&] { return davad::os::prepareFolderPath(data); });
    expectAnswer(check, std::string(played.name) + ", named whole", whole, played.whole);
    const PathAnswer inSystem =
        playing(played.played, [&] { return davad::os::prepareFolderPath(data, played.system); });
    expectAnswer(check, std::string(played.name) + ", in the system's folder", inSystem,
                 {PathState::Ready, {}, false, 0, played.reached + L"\\DavadLane"});
  }
  const std::wstring data = roaming + L"\\DavadLane";
  CreateDirectoryW(data.c_str(), nullptr);
  const Played foreign{{{data, kOtherUsers}}};
  const PathAnswer answer = playing(foreign, [&] { return davad::os::prepareFolderPath(data, roaming); });
  expectAnswer(check, "another user's folder in the system's folder", answer, {PathState::Foreign, data});
}

// A drive that stands for a folder (subst) leads there as a link does: the
// data folder named through it is judged, and made, on the folder's own
// path. A drive that cannot be told stops the walk at its root.
void substDriveLeadsToItsFolder(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"subst");
  const std::wstring drive = base + L"\\drive";
  makeFolders({drive});
  const std::map<std::wstring, std::wstring> subst{{L"S:", L"\\??\\" + drive}};
  const std::wstring data = drive + L"\\above\\data";
  const PathAnswer ready =
      playing({{}, {}, {}, subst}, [] { return davad::os::prepareFolderPath(L"S:\\above\\data"); });
  expectAnswer(check, "through a subst drive", ready, {PathState::Ready, {}, false, 0, data});
  expectMadeOwnerOnly(check, data);
  const PathAnswer open = playing({{{base, emptiedByUsers()}}, {}, {}, subst},
                                  [] { return davad::os::prepareFolderPath(L"S:\\above\\data"); });
  expectAnswer(check, "through a subst drive to a folder others may empty", open,
               {PathState::OpenToOthers, base});
  const PathAnswer unknown = davad::os::prepareFolderPath(L"Q:\\data");
  expectAnswer(check, "on a drive that is not there", unknown, {PathState::Unchecked, L"Q:\\", true});
}

// Windows trims a trailing space or dot from a path's last name only: such
// a name inside a path names an entry of its own, which the same name
// asked about alone does not. Wherever the walk meets one (in the path
// named, before a trailing separator, in a link's target), it stops there
// with the system's reason, and nothing is made beside it.
void namesTrimmedAloneStopTheWalk(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"trimmed names");
  const std::wstring link = base + L"\\link";
  makeFolders({base + L"\\x", link});
  // A folder "x " beside "x", which only a "\\?\" path names as the last.
  CreateDirectoryW((L"\\\\?\\" + base + L"\\x ").c_str(), nullptr);
  const Played dotted{{},
                      {{link,
                        {base + L"\\x", lane::seams::reparseData(IO_REPARSE_TAG_SYMLINK, L"x.\\data",
                                                                 SYMLINK_FLAG_RELATIVE)}}}};
  const std::vector<WalkCase> cases = {
      {"a folder above ending in a space",
       base + L"\\x \\data",
       {},
       {PathState::Unchecked, base + L"\\x ", false, ERROR_INVALID_NAME}},
      {"the data folder ending in a space before a separator",
       base + L"\\data \\",
       {},
       {PathState::Unchecked, base + L"\\data ", false, ERROR_INVALID_NAME}},
      {"a name ending in a dot in a relative link's target",
       link,
       dotted,
       {PathState::Unchecked, base + L"\\x.", false, ERROR_INVALID_NAME}},
  };
  expectWalks(check, cases);
  for (const wchar_t* made : {L"\\x \\data", L"\\x\\data", L"\\data"})
    check.expect(!exists(L"\\\\?\\" + base + made), lane::narrow(base + made) + " was made");
}

// "." and ".." are taken by the text, as Windows takes them, before
// anything is looked at: a name they cancel is never judged nor made. A
// relative path is read against the working folder.
void dotsAreTakenByTheText(lane::Check& check) {
  const std::wstring base = lane::freshFolder(L"dots");
  lane::writeWholeFile(base + L"\\file", "not a folder");
  const PathAnswer throughFile = davad::os::prepareFolderPath(base + L"\\file\\..\\.\\data");
  expectAnswer(check, "past a file by \"..\"", throughFile,
               {PathState::Ready, {}, false, 0, base + L"\\data"});
  const PathAnswer pastMissing = davad::os::prepareFolderPath(base + L"\\gone\\..\\data");
  expectAnswer(check, "past a missing folder by \"..\"", pastMissing,
               {PathState::Ready, {}, false, 0, base + L"\\data"});
  check.expect(!exists(base + L"\\gone"), "the folder \"..\" cancels was made");
  wchar_t working[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, working);
  SetCurrentDirectoryW(base.c_str());
  const PathAnswer relative = davad::os::prepareFolderPath(L"relative\\..\\here");
  SetCurrentDirectoryW(working);
  expectAnswer(check, "a relative path", relative, {PathState::Ready, {}, false, 0, base + L"\\here"});
}

const bool registered = lane::addRows({
    {"folder path: a path comes apart at its root", pathsComeApartAtTheirRoot},
    {"folder path: every kind of allow entry counts", everyKindOfAllowEntryCounts},
    {"folder path: what cannot be read is never the user's", whatCannotBeReadIsNeverTheUsers},
    {"folder path: the default location passes, a folder others may replace does not", defaultLocationPasses},
    {"folder path: a second drive's root", secondDriveRoot},
    {"folder path: a junction counts by itself", junctionsCountByThemselves},
    {"folder path: a work folder made meanwhile is judged", workFolderMadeMeanwhileIsJudged},
    {"folder path: a link is followed and the way to its target judged", linksAreFollowed},
    {"folder path: a rooted link target lies on the link's own root", rootedTargetsLieOnTheLinksRoot},
    {"folder path: links are followed up to the system's limit", linksUpToTheSystemsLimit},
    {"folder path: the folders made above are the user's alone", foldersMadeAboveAreTheUsersAlone},
    {"folder path: an entry the user may not open stops the walk", unreadableEntryStopsTheWalk},
    {"folder path: mounted volumes and shares are roots of their own", mountedVolumesAndSharesAreRoots},
    {"folder path: the system's folder is taken on its word", systemFolderIsTakenOnItsWord},
    {"folder path: a subst drive leads to its folder", substDriveLeadsToItsFolder},
    {"folder path: \".\" and \"..\" are taken by the text", dotsAreTakenByTheText},
    {"folder path: a name Windows trims alone stops the walk", namesTrimmedAloneStopTheWalk},
});

}  // namespace
