// The program's own decoding of database lines, for the browser test to hold the page's against:
// reads record lines from standard input, one a line, and prints a JSON array with the fields of
// each (null for a line that is no record line), as the airport's card reads them.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/database_changes.h"
#include "app/report_text.h"

namespace hangarscan {
namespace {

// A text of the code page as a JSON string: the page's script string escapes are JSON's too.
std::string Quoted(std::string_view bytes) {
  std::string text = "\"";
  AppendScriptText(text, bytes, TextBytes::CodePage);
  return text + "\"";
}

std::string Number(std::optional<int> value) {
  return value ? std::to_string(*value) : "null";
}

std::string IlsJson(const IlsItem& ils) {
  return "{\"end\":" + std::to_string(ils.end) + ",\"ident\":" + Quoted(ils.ident) +
         ",\"khz\":" + Number(ils.kilohertz) + ",\"heading\":" + Number(ils.heading) + "}";
}

std::string RunwayJson(const RunwayItem& runway) {
  std::string ils;
  for (const IlsItem& item : runway.ils)
    ils += (ils.empty() ? "" : ",") + IlsJson(item);
  return "{\"surface\":" + Number(runway.surface) + ",\"length\":" + Number(runway.length) +
         ",\"ends\":[" + Quoted(runway.primaryEnd) + "," + Quoted(runway.secondaryEnd) +
         "],\"ils\":[" + ils + "]}";
}

std::string FieldsJson(std::string_view line) {
  const std::optional<RecordParts> parts = SplitRecordLine(line);
  if (!parts) return "null";
  const RecordFields fields = DecodeRecordFields(*parts);
  std::string coms, runways;
  for (const ComItem& com : fields.coms) {
    coms += (coms.empty() ? "{\"mhz\":" : ",{\"mhz\":") + Quoted(com.megahertz) +
            ",\"type\":" + Number(com.type) + "}";
  }
  for (const RunwayItem& runway : fields.runways)
    runways += (runways.empty() ? "" : ",") + RunwayJson(runway);
  return "{\"country\":" + Quoted(parts->country) + ",\"coms\":[" + coms +
         "],\"altitude\":" + Number(fields.altitude) + ",\"runways\":[" + runways + "]}";
}

}  // namespace
}  // namespace hangarscan

int main() {
  std::string line;
  std::cout << "[";
  for (bool first = true; std::getline(std::cin, line); first = false)
    std::cout << (first ? "\n" : ",\n") << hangarscan::FieldsJson(line);
  std::cout << "\n]\n";
  return std::cout.good() ? 0 : 1;
}
