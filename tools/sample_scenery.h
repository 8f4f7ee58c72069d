// A sample installation to run the program on: the add-on folder (Utilities, Bin with its
// configuration) and a Prepar3D-like scenery folder of region folders holding airport files
// (several airport sections, a navaid section, name lists), BGL files without airports and other
// files. Runway ends name ILS navaids of their file, and correction files (airport records
// without runway or helipad) in each region follow the files they correct, some missing theirs.
// Deterministic from its seed, and it knows the database a refresh must write from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hangarscan::sample {

struct SampleOptions {
  std::uint64_t seed = 1;
  int airports = 25000;                    // airport records over all airport files
  int airportsPerFile = 300;               // at most 790, below the decoder's 800 slots a file
  int otherBglFiles = 24;                  // BGL files without airports
  std::size_t otherBglBytes = 64 * 1024;   // size of each of those
  std::size_t otherBglMaxBytes = 0;        // above otherBglBytes: sizes spread up to this
  int otherFiles = 24;                     // textures and texts the walk passes over
  std::size_t extraBytesPerAirport = 240;  // each airport's name sub-record, zeros after the name
  int ilsPercent = 15;                     // runway ends that name an ILS of their file
  int correctionFiles = 10;                // one region after the other
  int correctionsPerFile = 12;
  int missedCorrectionPercent = 10;  // corrections of an airport no file has
  // Above 0: scenery beyond the scenery folder, as Prepar3D v4 loads it, with this many airports
  // in each add-on airport file. A Scenery Library (areas inside the scenery folder, outside it
  // relative and absolute, one inactive, one missing), add-on packages in add-ons.cfg of
  // ProgramData and AppData (one inactive) and in the Documents folder; their airports compiled
  // as the Prepar3D v4 SDK compiles them, beside old-format BGL files and altitude correction
  // files of an airport design editor. Above 790, each add-on folder takes several files.
  // With add-ons, a few stock airports appear twice in the scenery folder, in a file of their
  // own.
  int addOnAirports = 0;
  // Add-on airports that take the ident of a stock airport (some of those that appear twice).
  int addOnReplacePercent = 30;
  // Add-on airports carry the DeleteAirport records design tools write (mostly deleting all,
  // some all but the approaches, some single items without the runways); without them the same
  // airports replace nothing.
  bool deleteRecords = true;
};

// A full installation's size: 25,000 airports in 625 files, 3,000 BGL files without airports
// of 16 KB to 3 MB (about 1.2 GB) and 20,000 small other files.
SampleOptions Prepar3DScale();

// What was made, and what a refresh over it must find.
struct SampleScenery {
  std::string addonRoot;    // the add-on folder: the program goes into its Utilities folder
  std::string sceneryRoot;  // the Prepar3D root's "scenery" folder
  // With add-ons, the known folders a refresh must be given (PROGRAMDATA, APPDATA, and HOME,
  // whose Documents folder holds packages); empty without.
  std::string programData;
  std::string appData;
  std::string home;
  // The add-on folders a refresh walks after the scenery folder, in their order.
  std::vector<std::string> addOnFolders;
  // The database's record lines in walk order, each with its line feed.
  std::vector<std::string> recordLines;
  int maxLineLength = 0;
  int airportStructures = 0;
  int airportsWithoutRunway = 0;
  int helipadOnlyAirports = 0;
  int runwaysFound = 0;
  int comsFound = 0;
  int ilsFound = 0;
  int airportsCorrected = 0;
  int altitudesCorrected = 0;
  int correctionsMissed = 0;
  int airportsReplaced = 0;  // add-on airports whose line took the place of stored ones
  int airportFiles = 0;
  int correctionFiles = 0;
  int otherBglFiles = 0;
  int otherFiles = 0;
  int addOnAirportFiles = 0;  // walked ones; their airports are in the counts above
  int oldFormatFiles = 0;
  std::uint64_t bytesWritten = 0;
};

// The record lines as the database file holds them after its header, each ending in CR LF.
std::string DatabaseRecords(const SampleScenery& scenery);

// Makes the installation in `folder`, which must be missing or empty. Throws std::runtime_error
// on a bad option or a file that cannot be written.
SampleScenery MakeSampleInstallation(const std::string& folder, const SampleOptions& options);

}  // namespace hangarscan::sample
