// Resolving a DOS full path ("C:\GAME\SPOT.PET") on a host's file tree, and
// the short forms a command line gets for long host names.
//
// One walk for every host: each component names the folder entry the
// matcher of short_names.h picks among the folder's entries; failing that,
// for reading only, the one entry whose numbered short form it is
// ("SPOT T~1.PET"). Names are compared in code page 437, as the program
// holds them; each host spells them its own way.
//
// The walk and the command line's short forms run over a few file
// operations that each host supplies at the end, bound at link time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::names {

enum class Resolution {
  Found,             // path names an existing entry
  MissingLast,       // the folder exists; path is where the file would be
  MissingDirectory,  // a folder on the way is missing or no folder
  Refused,           // the host refused a look on the way: error says why
  NoSuchDrive,
};

struct ResolvedPath {
  Resolution status;
  bool directory;  // a Found entry that is a folder
  uint32_t error;  // the host's own error code of a refusal, 0 for none
  std::string path;
};

// shortFormsForLast: whether the last component may match by short form.
ResolvedPath resolveDosPath(std::string_view dosPath, bool shortFormsForLast);

// The numbered short form of each entry whose plain short form does not
// reach it (another entry is spelled so, or shares it, or it holds a
// character the path rules refuse, which becomes "_"), empty for the rest:
// the base cut to leave room for "~N", then the extension, N counted from 1
// over the entries in byte order, skipping any form another entry already
// answers to, and numbers that end in 2 (the second picture's name ends its
// base so). The same listing always gives the same forms.
std::vector<std::string> numberedForms(const std::vector<std::string>& entries);

// A name as given on a command line, with each part that names an existing
// entry by a spelling the DOS rules would not reach (a base over eight
// characters, an extension over three, a second dot, a leading dot, a
// character the path rules refuse) turned
// into that entry's short form, plain where it reaches that entry alone,
// else numbered. Parts after one that names nothing stay as given.
std::string shortenLongNames(std::string_view name);

// --- Supplied by each host ---

// One component of a path: its code page 437 text and its host spelling.
struct PathPart {
  std::string text;
  std::string host;
  bool spelled;  // false: the host has no spelling for it
};

// One entry of a listed folder: its name in code page 437 and on the host.
struct FolderEntry {
  std::string name;
  std::string host;
};

enum class EntryKind { Missing, File, Folder, Refused };
enum class Listing { Listed, Unlisted, Refused };

// The host folder a path starts from: drive's root (fromRoot), or its
// current folder; drive is an upper-case letter, or 0 for the current
// drive. False, with error, when the drive has none.
bool startFolder(char drive, bool fromRoot, std::string& folder, uint32_t& error);

// Gives each part its host spelling. The parts of a whole path start at
// the root: a host may keep its working folder's own spelling for them.
void spellParts(std::vector<PathPart>& parts, bool wholePath);

// folder and an entry's host name as one host path.
std::string joinPath(const std::string& folder, std::string_view hostName);

// What path is, and the host's error when it may not be looked at.
EntryKind statEntry(const std::string& path, uint32_t& error);

// Whether an entry spelled as asked is that entry: true where names are
// case-sensitive, so a look at the spelling saves listing the folder.
bool spellingIsEntry();

// Every entry of folder that has a name in code page 437 ("." and ".."
// left out). Unlisted: the folder may not be listed, or is gone.
Listing listFolder(const std::string& folder, std::vector<FolderEntry>& entries, uint32_t& error);

}  // namespace platform::names
