// Readers of Prepar3D v4's INI files: the Scenery Library (scenery.cfg) and the add-on package
// lists (add-ons.cfg). Pure functions over the file's bytes; which files are read, and from
// where, is the caller's business. A file with a fault gives no entries at all: it is skipped
// whole, never half read.
//
// The INI text, read as leniently as the simulator reads it:
// - encodings and size as DecodeConfigText (config_text.h); lines end with LF or CR LF;
// - a line whose first non-blank character is ';' or '#' is a comment; blank lines are passed
//   over;
// - "[name]" opens a section; blanks around the name are dropped, text after the ']' is
//   ignored. A '[' without its ']' on the line, or an empty name, is a fault;
// - "key=value" in a section: blanks (space, tab, CR, VT, FF) around the key and the value are
//   dropped, and one pair of double quotes around the value; the value runs to the line's end
//   (no comments after it). A line without '=', with an empty key, or before the first section
//   is passed over;
// - section names and keys are matched without regard to case; a key given twice in a section
//   counts with its first value, as the Windows profile functions read it; a section given
//   twice counts twice;
// - more than kMaxConfigEntries sections and keys together is a fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/config_text.h"

namespace hangarscan {

struct IniEntry {
  std::string key;
  std::string value;
};

struct IniSection {
  std::string name;
  int line = 0;  // of its header
  std::vector<IniEntry> entries;

  // The first value of the key, compared without case; nullptr when the key is absent.
  const std::string* Find(std::string_view key) const;
};

struct IniFile {
  std::vector<IniSection> sections;  // in file order
  std::optional<ConfigFault> fault;  // when set, sections is empty
};

IniFile ReadIni(std::string_view bytes);

// True for "true" in any case, blanks around it already dropped; anything else is false.
bool IsTrueValue(std::string_view value);

// N of a section named prefix + N, prefix compared without case ("Area." with "[AREA.007]"):
// 1 to 9 decimal digits, leading zeros allowed. Anything else is no number.
std::optional<std::uint32_t> SectionNumber(std::string_view name, std::string_view prefix);

// scenery.cfg: each [Area.N] with Active=TRUE and a non-empty Local, by ascending Layer, ties by
// ascending N, ties of both in file order. A Layer that is missing or not a number of 1 to 9
// digits counts as N (the number of an area is its place in older files); a section whose N is
// no number is no area. Local is the configured text, relative or absolute as written.
struct SceneryArea {
  std::uint32_t number = 0;
  std::uint32_t layer = 0;
  std::string local;
  std::string title;
};

struct SceneryLibrary {
  std::vector<SceneryArea> areas;
  std::optional<ConfigFault> fault;
};

SceneryLibrary ReadSceneryLibrary(std::string_view bytes);

// add-ons.cfg: each [Package.N] with ACTIVE true (absent is not active) and a non-empty PATH, by
// ascending N; each [DiscoveryPath.N] with a non-empty PATH, by ascending N, whether active or
// not (absent ACTIVE is active). Ties of N keep file order; a section whose N is no number is
// passed over. PATH is the configured text: a package folder, or a folder whose sub-folders
// are packages.
struct ConfiguredPackage {
  std::uint32_t number = 0;
  std::string path;
};

struct DiscoveryPath {
  std::uint32_t number = 0;
  std::string path;
  bool active = true;
};

struct AddOnsConfig {
  std::vector<ConfiguredPackage> packages;
  std::vector<DiscoveryPath> discoveryPaths;
  std::optional<ConfigFault> fault;
};

AddOnsConfig ReadAddOnsConfig(std::string_view bytes);

}  // namespace hangarscan
