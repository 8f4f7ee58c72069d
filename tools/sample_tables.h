// What the sample installation is made of: section types, regions, names, surfaces and the
// sub-records and navaids the decoder passes over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hangarscan::sample {

inline constexpr std::uint32_t kSectionAirport = 3;
inline constexpr std::uint32_t kSectionNavaid = 19;
inline constexpr std::uint32_t kSectionNameList = 39;
inline constexpr std::uint32_t kSectionTerrain =
    101;  // one of the many types the decoder passes over

struct Region {
  std::string folder;
  double west, east, south, north;
  std::vector<std::string> countries;
  std::string identLetters;  // first letters of its idents
};

inline const std::vector<Region> kRegions = {
    {"Afri",
     -17,
     50,
     -34,
     35,
     {"South Africa", "Kenya", "Democratic Republic of the Congo"},
     "FHD"},
    {"Asia", 60, 145, 5, 55, {"China", "India", "Japan", "Thailand"}, "ZVR"},
    {"Eure", 15, 40, 40, 70, {"Poland", "Finland", "Greece", "Ukraine"}, "EUL"},
    {"Euro", 0, 15, 40, 60, {"Germany", "France", "Switzerland", "Italy"}, "EL"},
    {"Eurw", -10, 5, 36, 60, {"United Kingdom", "Spain", "Portugal", "Ireland"}, "EL"},
    {"Namc", -105, -85, 25, 50, {"United States", "Mexico"}, "KM"},
    {"Name", -85, -60, 25, 50, {"United States", "Canada"}, "KC"},
    {"Namw", -125, -105, 30, 60, {"United States", "Canada"}, "KC"},
    {"Ocen", 110, 179, -47, -10, {"Australia", "New Zealand"}, "YN"},
    {"Samr",
     -80,
     -35,
     -55,
     10,
     {"Brazil", "Argentina", "Chile", "Saint Vincent and the Grenadines"},
     "S"},
};

inline const std::vector<std::string> kSyllables = {"ka",  "ro",  "mi",  "san", "ta", "vel",
                                                    "dor", "an",  "bri", "lo",  "ne", "tra",
                                                    "gu",  "ser", "ho",  "lin"};
inline const std::vector<std::string> kAirportKinds = {
    "Intl",     "International Airport", "Regional", "Municipal Airport", "Airfield",
    "Air Base", "County Airport",        "Field",    "Airstrip",          "Airpark"};
inline const std::vector<std::string> kComNames = {"",     "TOWER",    "GROUND",
                                                   "ATIS", "APPROACH", "UNICOM"};
inline const std::vector<std::uint16_t> kSurfaces = {0, 1, 2, 4, 5, 8, 12};
inline const std::vector<std::string> kDesignators = {"", "L", "R", "C"};
inline const std::vector<std::uint8_t> kNavaidTypes = {1, 2, 3, 5};  // VORs and NDBs, no ILS (4)
// A section of a type the Prepar3D v4 SDK adds.
inline constexpr std::uint32_t kSectionSdk = 0xAA;
inline const std::vector<std::uint32_t> kTerrainTypes = {kSectionTerrain, 0x65, 0x67, 0x68, 0x2B};

// Airline codes of parking spots.
inline const std::vector<std::string> kAirlineCodes = {"BAW", "DLH", "AFR", "UAL", "QFA", "SIA"};

}  // namespace hangarscan::sample
