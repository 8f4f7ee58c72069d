#include "tools/sample_expectation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace hangarscan::sample {
namespace {

const std::vector<std::string> kDesignators = {"", "L", "R", "C"};

// Built by appending: GCC 12 takes a literal joined to a number's text at -O3 for an overlapping
// copy and warns.
std::string AltitudeField(std::int32_t altitude) {
  std::string text(1, '\x80');
  text += std::to_string(altitude);
  text += ';';
  return text;
}

}  // namespace

bool ListedBefore(const std::string& a, const std::string& b) {
  const auto fold = [](std::string text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
  };
  const std::string foldedA = fold(a), foldedB = fold(b);
  return foldedA != foldedB ? foldedA < foldedB : a < b;
}

std::string PositionKey(std::uint32_t longitudeField, std::uint32_t latitudeField) {
  const double longitude =
      ((static_cast<double>(longitudeField) * (15.0 / 33554432.0)) - 180.0 + 300.0) * 1000.0;
  const double latitude =
      ((90.0 - static_cast<double>(latitudeField) * (45.0 / 134217728.0)) + 300.0) * 1000.0;
  std::array<char, 32> key;
  std::snprintf(key.data(), key.size(), "%06i%06i", static_cast<int>(longitude),
                static_cast<int>(latitude));
  return key.data();
}

int RenderedIlsHeading(int variation, int heading) {
  int sum = variation + heading - 360;
  if (sum < 0) sum += 360;
  if (sum > 360) sum -= 360;
  return sum;
}

std::string IlsText(char digit, const std::string& ident, std::uint32_t kilohertz, int variation,
                    int heading) {
  std::string text(1, '$');
  text += digit;
  return text + ident + "," + std::to_string(kilohertz) + "," +
         std::to_string(RenderedIlsHeading(variation, heading)) + "$";
}

std::string RunwayText(const fixture::RunwaySubRecord& runway, int length,
                       const std::string& ilsText) {
  std::array<char, 64> text;
  std::snprintf(text.data(), text.size(), "@R%u,%i,%u%s,%u%s", unsigned{runway.surface}, length,
                unsigned{runway.primaryNumber}, kDesignators[runway.primaryDesignator].c_str(),
                unsigned{runway.secondaryNumber}, kDesignators[runway.secondaryDesignator].c_str());
  return text.data() + ilsText + ";";
}

std::string ComText(std::uint16_t type, std::uint32_t kilohertz) {
  std::array<char, 32> text;
  std::snprintf(text.data(), text.size(), "~%u.%03u,%u;", kilohertz / 1000, kilohertz % 1000,
                unsigned{type});
  return text.data();
}

std::string RecordLine(const fixture::AirportFixedPart& fixed, const std::string& ident,
                       const std::string& name, const std::string& country,
                       const std::string& comText,
                       const std::optional<std::string>& runwayFragments) {
  std::string runwayText;
  if (runwayFragments) {
    runwayText = AltitudeField(fixed.altitude / 100) + *runwayFragments;
  }
  return PositionKey(fixed.longitude, fixed.latitude) + ident.substr(0, 4) + ";" +
         name.substr(0, 25) + ";" + country.substr(0, 25) + ";" + comText + runwayText + "\n";
}

std::string DatabaseRecords(const SampleScenery& scenery) {
  std::string records;
  for (const std::string& line : scenery.recordLines)
    records.append(line, 0, line.size() - 1).append("\r\n");
  return records;
}

void TableModel::Replay(const WalkedFile& file) {
  for (const Correction& correction : file.corrections)
    Apply(correction);
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    if (file.replaces[i] && Replace(file.lines[i], file.idents[i])) continue;
    result_.recordLines.push_back(file.lines[i]);
    idents_.push_back(file.idents[i]);
    Longest(file.lines[i].size());
  }
}

// Every line of the ident, in table order, takes the correction's key and ident until one has
// an altitude field to correct.
void TableModel::Apply(const Correction& correction) {
  bool found = false;
  for (std::size_t i = 0; i < idents_.size(); ++i) {
    if (idents_[i] != correction.ident) continue;
    found = true;
    std::string& line = result_.recordLines[i];
    const std::string prefix = correction.key + correction.ident.substr(0, 4);
    line.replace(0, prefix.size(), prefix);
    if (CorrectAltitude(line, correction.altitude)) return;
  }
  if (!found) ++result_.correctionsMissed;
}

// The line takes the place of the first line of the ident; the ident's other lines leave. The
// sample's ident fields carry nothing in their low bits, so the ident text names the airport.
bool TableModel::Replace(const std::string& line, const std::string& ident) {
  const auto first = std::find(idents_.begin(), idents_.end(), ident);
  if (first == idents_.end()) return false;
  const auto at = static_cast<std::size_t>(first - idents_.begin());
  result_.recordLines[at] = line;
  for (std::size_t i = idents_.size(); i-- > at + 1;) {
    if (idents_[i] != ident) continue;
    idents_.erase(idents_.begin() + static_cast<std::ptrdiff_t>(i));
    result_.recordLines.erase(result_.recordLines.begin() + static_cast<std::ptrdiff_t>(i));
  }
  Longest(line.size());
  ++result_.airportsReplaced;
  return true;
}

bool TableModel::CorrectAltitude(std::string& line, std::int32_t altitude) {
  const std::size_t marker = line.find('\x80');
  if (marker == std::string::npos) return false;
  const std::size_t semicolon = line.find(';', marker);
  if (semicolon == std::string::npos || semicolon - marker > 9) return false;
  const long old =
      std::strtol(line.substr(marker + 1, semicolon - marker - 1).c_str(), nullptr, 10);
  line.replace(marker, semicolon - marker + 1, AltitudeField(altitude));
  Longest(line.size());
  ++result_.airportsCorrected;
  if (old != altitude) ++result_.altitudesCorrected;
  return true;
}

void TableModel::Longest(std::size_t length) {
  result_.maxLineLength = std::max(result_.maxLineLength, static_cast<int>(length));
}

}  // namespace hangarscan::sample
