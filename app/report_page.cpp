// The page of the refresh report: one HTML file with its style and script inside, nothing
// fetched from anywhere. Sections, tables and the canvas carry the ids that tests and users'
// scripts read: run, sources (the table source-list, the list skipped, in which the files each
// source passed over are a list skipped-files whose data-source is the source's number), changes
// (tables added, removed, changed, the ident first in each row), map (the canvas gets
// data-points, the number of airports drawn) and errors.
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/refresh_report.h"
#include "app/report_text.h"
#include "base/text.h"
#include "platform/file_io.h"

namespace hangarscan {
namespace {

// The page goes to the file in blocks of about this size.
constexpr std::size_t kBlock = 64 * 1024;

class PageOut {
 public:
  explicit PageOut(TextOutFile& file) : file_(file) { text_.reserve(kBlock + 4096); }

  PageOut& operator<<(std::string_view text) {
    // A long text goes in pieces, so that the buffer never holds much more than a block.
    while (text_.size() + text.size() > kBlock) {
      const std::size_t piece = kBlock - std::min(text_.size(), kBlock);
      text_ += text.substr(0, piece);
      text.remove_prefix(piece);
      WriteOut();
    }
    text_ += text;
    return Spill();
  }
  PageOut& operator<<(long long number) {
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.begin(), digits.end(), number);
    text_.append(digits.data(), result.ptr);
    return Spill();
  }
  PageOut& operator<<(int number) { return *this << static_cast<long long>(number); }
  PageOut& Html(std::string_view bytes, TextBytes kind) {
    AppendHtmlText(text_, bytes, kind);
    return Spill();
  }
  PageOut& Script(std::string_view bytes, TextBytes kind) {
    AppendScriptText(text_, bytes, kind);
    return Spill();
  }
  // True when every byte reached the file and the file was flushed.
  bool Finish() {
    WriteOut();
    return ok_ && file_.Flush();
  }

 private:
  PageOut& Spill() {
    if (text_.size() >= kBlock) WriteOut();
    return *this;
  }
  void WriteOut() {
    if (ok_ && !text_.empty()) ok_ = file_.Write(text_);
    text_.clear();
  }

  TextOutFile& file_;
  std::string text_;
  bool ok_ = true;
};

constexpr std::string_view kStyle = R"css(<style>
:root{--k0:#2f6db5;--k1:#2e9e5b;--k2:#d9822b;--k3:#8a94a0;--added:#d62728;--line:#e3e8ee}
*{box-sizing:border-box}
body{margin:0;font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#1d2733;background:#fff}
header{background:#1f3a5f;color:#fff;padding:18px 28px 14px}
header h1{margin:0;font-size:22px;font-weight:600}
header p{margin:4px 0 10px;color:#c9d6e6}
nav a{color:#fff;margin-right:18px;text-decoration:none;border-bottom:1px solid #6f8db3}
main{padding:4px 28px 48px;max-width:1520px}
section{margin-top:26px}
h2{font-size:18px;margin:0 0 10px;padding-bottom:4px;border-bottom:2px solid var(--line)}
h3{font-size:15px;margin:18px 0 6px}
.columns{display:flex;flex-wrap:wrap;gap:12px 56px}
.tiles{display:flex;flex-wrap:wrap;gap:12px;margin:6px 0 16px}
.tile{border:1px solid var(--line);border-radius:6px;padding:8px 16px;min-width:120px}
.tile b{display:block;font-size:22px;font-weight:600}
.tile.bad b{color:var(--added)}
table{border-collapse:collapse}
th,td{text-align:left;padding:4px 10px;border-bottom:1px solid #edf0f3;vertical-align:top}
thead th{background:#f2f5f8;font-weight:600;position:sticky;top:0}
.n{text-align:right;font-variant-numeric:tabular-nums}
.facts th{font-weight:500;color:#4a5868;padding-left:0}
.path{font-family:ui-monospace,Consolas,monospace;font-size:12.5px;word-break:break-all}
.facts .path{max-width:480px}
.scroll{max-height:440px;overflow:auto;border:1px solid var(--line);display:inline-block;max-width:100%}
.kind{white-space:nowrap}
.kind::before{content:"";display:inline-block;width:10px;height:10px;border-radius:50%;margin-right:6px;background:var(--c)}
.k0{--c:var(--k0)}.k1{--c:var(--k1)}.k2{--c:var(--k2)}.k3{--c:var(--k3)}
.ring::before{content:"";display:inline-block;width:10px;height:10px;border-radius:50%;margin-right:6px;border:2px solid var(--added)}
.legend span{margin-right:18px}
.note{background:#fff8e5;border-left:4px solid #f0b429;padding:8px 12px;max-width:900px}
.map-frame{position:relative;max-width:1440px}
canvas{display:block;width:100%;height:auto;border:1px solid #cfd8e3;background:#f4f7fa}
#map-tip{position:absolute;background:#1d2733;color:#fff;padding:3px 8px;border-radius:4px;pointer-events:none;font-size:12px;white-space:nowrap}
ol.errors li{margin-bottom:6px}
ol.errors pre{margin:2px 0 0;white-space:pre-wrap;font-size:12.5px}
</style>
)css";

// Draws every airport, the added ones ringed, then sets data-points; a point under the mouse
// names its airport.
constexpr std::string_view kMapScript = R"js(
(function () {
  "use strict";
  const canvas = document.getElementById("airport-map");
  const g = canvas.getContext ? canvas.getContext("2d") : null;
  if (!g) return;
  const began = performance.now();
  const w = canvas.width, h = canvas.height;
  const colours = ["#2f6db5", "#2e9e5b", "#d9822b", "#8a94a0"];
  const xs = new Float32Array(AIRPORTS.length), ys = new Float32Array(AIRPORTS.length);
  const kinds = new Uint8Array(AIRPORTS.length);
  AIRPORTS.forEach(function (a, i) {
    xs[i] = (a[0] / 1000 + 180) / 360 * w;
    ys[i] = (90 - a[1] / 1000) / 180 * h;
    kinds[i] = a[2] < 0 ? 3 : SOURCES[a[2]][0];
  });
  g.fillStyle = "#f4f7fa";
  g.fillRect(0, 0, w, h);
  g.lineWidth = 1;
  g.beginPath();
  for (let lon = -150; lon < 180; lon += 30) {
    const x = Math.round((lon + 180) / 360 * w) + 0.5;
    g.moveTo(x, 0);
    g.lineTo(x, h);
  }
  for (let lat = -60; lat < 90; lat += 30) {
    const y = Math.round((90 - lat) / 180 * h) + 0.5;
    g.moveTo(0, y);
    g.lineTo(w, y);
  }
  g.strokeStyle = "#dde4eb";
  g.stroke();
  // Stock airports first and smallest, so that those of other sources show above them.
  for (let k = 0; k < colours.length; ++k) {
    const size = k === 0 ? 2.5 : 3.5;
    g.fillStyle = colours[k];
    for (let i = 0; i < AIRPORTS.length; ++i) {
      if (kinds[i] === k) g.fillRect(xs[i] - size / 2, ys[i] - size / 2, size, size);
    }
  }
  g.beginPath();
  for (let i = 0; i < AIRPORTS.length; ++i) {
    if (!AIRPORTS[i][3]) continue;
    g.moveTo(xs[i] + 5, ys[i]);
    g.arc(xs[i], ys[i], 5, 0, 2 * Math.PI);
  }
  g.strokeStyle = "#d62728";
  g.lineWidth = 1.5;
  g.stroke();
  canvas.setAttribute("data-points", String(AIRPORTS.length));
  canvas.setAttribute("data-draw-ms", String(Math.round(performance.now() - began)));

  const cell = 8, columns = Math.ceil(w / cell), grid = new Map();
  for (let i = 0; i < AIRPORTS.length; ++i) {
    const key = Math.floor(ys[i] / cell) * columns + Math.floor(xs[i] / cell);
    const list = grid.get(key);
    if (list) list.push(i); else grid.set(key, [i]);
  }
  const tip = document.getElementById("map-tip");
  canvas.addEventListener("mousemove", function (event) {
    const box = canvas.getBoundingClientRect();
    const x = (event.clientX - box.left) * w / box.width;
    const y = (event.clientY - box.top) * h / box.height;
    let best = -1, bestDistance = 36;
    const cx = Math.floor(x / cell), cy = Math.floor(y / cell);
    for (let j = cy - 1; j <= cy + 1; ++j) {
      for (let i = cx - 1; i <= cx + 1; ++i) {
        if (i < 0 || i >= columns) continue;
        for (const n of grid.get(j * columns + i) || []) {
          const d = (xs[n] - x) * (xs[n] - x) + (ys[n] - y) * (ys[n] - y);
          if (d < bestDistance) { bestDistance = d; best = n; }
        }
      }
    }
    if (best < 0) { tip.hidden = true; return; }
    const a = AIRPORTS[best];
    tip.textContent = a[4] + " " + a[5] + (a[2] < 0 ? "" : " \u2013 " + SOURCES[a[2]][1]) +
      (a[3] ? " (added)" : "");
    tip.style.left = (event.clientX - box.left + 14) + "px";
    tip.style.top = (event.clientY - box.top + 14) + "px";
    tip.hidden = false;
  });
  canvas.addEventListener("mouseleave", function () { tip.hidden = true; });
})();
)js";

constexpr std::array<std::string_view, 3> kKindNames = {"Scenery folder", "Scenery Library area",
                                                        "Add-on package"};

int KindIndex(SourceKind kind) {
  switch (kind) {
    case SourceKind::SceneryFolder:
      return 0;
    case SourceKind::SceneryLibraryArea:
      return 1;
    case SourceKind::AddOnPackage:
      return 2;
  }
  return 0;
}

class PageWriter {
 public:
  PageWriter(const RefreshReport& report, PageOut& out) : r_(report), out_(out) {}

  void Write() {
    Head();
    Run();
    // The map right after the run: a look tells whether a new package's airports got in.
    Map();
    Sources();
    Changes();
    Errors();
    Script();
    out_ << "</main>\n</body>\n</html>\n";
  }

 private:
  bool Compared() const { return r_.Changes().previous == DatabaseChanges::Previous::Compared; }

  std::string StartedText() const {
    const LocalDateTime t = r_.Started();
    std::array<char, 64> text;
    FormatText(text.data(), text.size(), "%02i.%02i.%i - %02i:%02i", t.day, t.month, t.year, t.hour,
               t.minute);
    return text.data();
  }

  std::string SecondsText() const {
    std::array<char, 64> text;
    FormatText(text.data(), text.size(), "%.2f", static_cast<double>(r_.Seconds()));
    return text.data();
  }

  const RefreshReport::Source* SourceOf(int source) const {
    if (source < 0 || static_cast<std::size_t>(source) >= r_.Sources().size()) return nullptr;
    return &r_.Sources()[static_cast<std::size_t>(source)];
  }

  // The class of the source's colour: its kind, or the last for a source untold.
  int KindOf(int source) const {
    const RefreshReport::Source* s = SourceOf(source);
    return s == nullptr ? 3 : KindIndex(s->kind);
  }

  // The source's name as the page shows it: the area's title, the package's name.
  void SourceName(int source) {
    const RefreshReport::Source* s = SourceOf(source);
    if (s == nullptr) {
      out_ << "unknown";
    } else if (s->kind == SourceKind::SceneryFolder) {
      out_ << "Prepar3D scenery";
    } else {
      out_.Html(s->title, TextBytes::System);
    }
  }

  void Head() {
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Refresh report "
         << StartedText() << "</title>\n"
         << kStyle << "</head>\n<body>\n<header>\n<h1>Airport database refresh</h1>\n<p>"
         << StartedText() << ", " << SecondsText()
         << " seconds: " << static_cast<int>(r_.Lines().size()) << " airports in the database, "
         << r_.ErrorCount() << (r_.ErrorCount() == 1 ? " error" : " errors")
         << "</p>\n<nav><a href=\"#run\">Run</a><a href=\"#map\">Map</a>"
            "<a href=\"#sources\">Sources</a><a href=\"#changes\">Changes</a>"
            "<a href=\"#errors\">Errors</a></nav>\n</header>\n<main>\n";
  }

  void Tile(long long value, std::string_view label, bool bad = false) {
    out_ << "<div class=\"tile" << (bad ? " bad" : "") << "\"><b>" << value << "</b>" << label
         << "</div>";
  }

  void Fact(std::string_view label, std::string_view value, bool path = false) {
    out_ << "<tr><th>" << label << "</th><td" << (path ? " class=\"path\"" : "") << ">";
    out_.Html(value, TextBytes::System) << "</td></tr>\n";
  }

  void Total(std::string_view label, int value) {
    out_ << "<tr><th>";
    out_.Html(label, TextBytes::System) << "</th><td class=\"n\">" << value << "</td></tr>\n";
  }

  void Run() {
    const DatabaseChanges& c = r_.Changes();
    out_ << "<section id=\"run\">\n<h2>Run</h2>\n<div class=\"tiles\">";
    Tile(static_cast<long long>(r_.Lines().size()), "airports in the database");
    if (Compared()) {
      Tile(static_cast<long long>(c.added.size()), "added");
      Tile(static_cast<long long>(c.removed.size()), "removed");
      Tile(static_cast<long long>(c.changed.size()), "changed");
    }
    Tile(static_cast<long long>(r_.Sources().size()), "scenery sources walked");
    Tile(r_.ErrorCount(), r_.ErrorCount() == 1 ? "error" : "errors", r_.ErrorCount() > 0);
    out_ << "</div>\n<div class=\"columns\"><div>\n<h3>When and where</h3>\n<table "
            "class=\"facts\">\n";
    Fact("Started", StartedText());
    Fact("Took", SecondsText() + " seconds");
    Fact("Prepar3D folder", r_.Installed().prepar3dRoot, true);
    Fact("Scenery folder", r_.Installed().sceneryRoot, true);
    Fact("Database", r_.Installed().databasePath, true);
    Fact("Log", r_.Installed().logPath, true);
    out_ << "</table>\n</div><div>\n<h3>Summary</h3>\n<table class=\"facts\" id=\"summary\">\n";
    const RefreshCounters& n = r_.Counters();
    for (const SummaryLine& line : kSummaryLines) {
      if (line.Shows(n)) Total(line.label, n.*line.counter);
    }
    Total("Errors:", r_.ErrorCount());
    out_ << "</table>\n</div></div>\n</section>\n";
  }

  void Sources() {
    out_ << "<section id=\"sources\">\n<h2>Scenery sources</h2>\n"
            "<p>In the order of the walk: the airport loaded later takes the place of one it "
            "replaces, as in the simulator.</p>\n"
            "<table id=\"source-list\">\n<thead><tr><th class=\"n\">#</th><th>Kind</th>"
            "<th>Name</th><th>Folder</th><th class=\"n\">BGL files decoded</th>"
            "<th class=\"n\">Airports in the database</th><th class=\"n\">Airports replaced</th>"
            "<th class=\"n\">Corrections applied</th><th class=\"n\">Errors</th></tr></thead>\n"
            "<tbody>\n";
    int index = 0;
    for (const RefreshReport::Source& s : r_.Sources()) {
      const int kind = KindIndex(s.kind);
      out_ << "<tr><td class=\"n\">" << index + 1 << "</td><td class=\"kind k" << kind << "\">"
           << kKindNames[static_cast<std::size_t>(kind)] << "</td><td>";
      SourceName(index);
      out_ << "</td><td class=\"path\">";
      out_.Html(s.folder, TextBytes::System)
          << "</td><td class=\"n\">" << s.bglFiles << "</td><td class=\"n\">" << s.lines
          << "</td><td class=\"n\">" << s.replaced << "</td><td class=\"n\">" << s.corrections
          << "</td><td class=\"n\">" << s.errors << "</td></tr>\n";
      ++index;
    }
    out_ << "</tbody>\n</table>\n<h3>Skipped</h3>\n";
    if (NothingSkipped()) {
      out_ << "<p id=\"skipped\">None.</p>\n";
    } else {
      out_ << "<ul id=\"skipped\">\n";
      SkippedItems(r_.Skipped());
      for (std::size_t i = 0; i < r_.Sources().size(); ++i)
        SkippedFiles(static_cast<int>(i));
      out_ << "</ul>\n";
    }
    out_ << "</section>\n";
  }

  bool NothingSkipped() const {
    return r_.Skipped().empty() &&
           std::all_of(r_.Sources().begin(), r_.Sources().end(),
                       [](const RefreshReport::Source& s) { return s.skippedFiles.empty(); });
  }

  void SkippedItems(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      out_ << "<li class=\"path\">";
      out_.Html(text, TextBytes::System) << "</li>\n";
    }
  }

  // The files a source passed over, under its number and name as the table shows them.
  void SkippedFiles(int source) {
    const RefreshReport::Source& s = r_.Sources()[static_cast<std::size_t>(source)];
    if (s.skippedFiles.empty()) return;
    out_ << "<li>" << source + 1 << " <span class=\"kind k" << KindIndex(s.kind) << "\">";
    SourceName(source);
    out_ << "</span>\n<ul class=\"skipped-files\" data-source=\"" << source + 1 << "\">\n";
    SkippedItems(s.skippedFiles);
    out_ << "</ul></li>\n";
  }

  void AirportRow(int line, std::string_view what) {
    const auto i = static_cast<std::size_t>(line);
    const std::optional<RecordParts> parts = SplitRecordLine(r_.Lines()[i]);
    out_ << "<tr><td>";
    if (parts) out_.Html(parts->ident, TextBytes::CodePage);
    out_ << "</td><td>";
    if (parts) out_.Html(parts->name, TextBytes::CodePage);
    const int source = r_.LineSources()[i];
    out_ << "</td><td class=\"kind k" << KindOf(source) << "\">";
    SourceName(source);
    out_ << "</td>";
    if (!what.empty()) out_ << "<td>" << what << "</td>";
    out_ << "</tr>\n";
  }

  static std::string ChangedText(std::uint8_t parts) {
    constexpr std::array<std::pair<std::uint8_t, std::string_view>, 7> kNames = {{
        {kChangedPosition, "position"},
        {kChangedAltitude, "altitude"},
        {kChangedFrequencies, "frequencies"},
        {kChangedRunways, "runways"},
        {kChangedIls, "ILS"},
        {kChangedName, "name"},
        {kChangedCountry, "country"},
    }};
    std::string text;
    for (const auto& [part, name] : kNames) {
      if ((parts & part) == 0) continue;
      if (!text.empty()) text += ", ";
      text += name;
    }
    return text;
  }

  void TableStart(std::string_view id, std::string_view title, std::size_t rows,
                  std::string_view lastColumn = {}) {
    out_ << "<h3>" << title << " (" << static_cast<long long>(rows) << ")</h3>\n"
         << "<div class=\"scroll\"><table id=\"" << id
         << "\">\n<thead><tr><th>Ident</th><th>Name</th><th>Source</th>";
    if (!lastColumn.empty()) out_ << "<th>" << lastColumn << "</th>";
    out_ << "</tr></thead>\n<tbody>\n";
  }

  void TableEnd() { out_ << "</tbody>\n</table></div>\n"; }

  void Changes() {
    const DatabaseChanges& c = r_.Changes();
    out_ << "<section id=\"changes\">\n<h2>Changes since the previous refresh</h2>\n";
    switch (c.previous) {
      case DatabaseChanges::Previous::Missing:
        out_ << "<p class=\"note\">There was no previous database: this refresh wrote the first "
                "one, so there is nothing to compare it with.</p>\n</section>\n";
        return;
      case DatabaseChanges::Previous::Unreadable:
        out_ << "<p class=\"note\">The previous database could not be read (";
        out_.Html(c.why, TextBytes::System) << "), so no changes are shown.</p>\n</section>\n";
        return;
      case DatabaseChanges::Previous::Damaged:
        out_ << "<p class=\"note\">The previous database is damaged (";
        out_.Html(c.why, TextBytes::System) << "), so no changes are shown.</p>\n</section>\n";
        return;
      case DatabaseChanges::Previous::Compared:
        break;
    }
    out_ << "<p>Against the database this refresh replaced, of " << c.previousLines
         << " airports, matched by ident.</p>\n";
    TableStart("added", "Added", c.added.size());
    for (const int line : c.added)
      AirportRow(line, {});
    TableEnd();
    TableStart("removed", "Removed", c.removed.size());
    for (const RemovedAirport& airport : c.removed) {
      out_ << "<tr><td>";
      out_.Html(airport.ident, TextBytes::CodePage) << "</td><td>";
      out_.Html(airport.name, TextBytes::CodePage)
          << "</td><td>no longer in any source</td></tr>\n";
    }
    TableEnd();
    TableStart("changed", "Changed", c.changed.size(), "What changed");
    for (const ChangedAirport& airport : c.changed)
      AirportRow(airport.line, ChangedText(airport.parts));
    TableEnd();
    out_ << "</section>\n";
  }

  void Map() {
    out_ << "<section id=\"map\">\n<h2>Map</h2>\n<p class=\"legend\">";
    for (std::size_t k = 0; k < kKindNames.size(); ++k)
      out_ << "<span class=\"kind k" << static_cast<int>(k) << "\">" << kKindNames[k] << "</span>";
    if (Compared()) out_ << "<span class=\"ring\">Added since the previous refresh</span>";
    out_ << "</p>\n<div class=\"map-frame\"><canvas id=\"airport-map\" width=\"1440\" "
            "height=\"720\">Every airport of the database, drawn by the page's script.</canvas>"
            "<div id=\"map-tip\" hidden></div></div>\n<p>";
    const int placed = r_.Map().Placed();
    const int unplaced = static_cast<int>(r_.Lines().size()) - placed;
    out_ << placed << " airports drawn";
    if (unplaced > 0) out_ << "; " << unplaced << " without a position on the map";
    out_ << ". Hovering over a point names its airport.</p>\n</section>\n";
  }

  void Errors() {
    out_ << "<section id=\"errors\">\n<h2>Errors</h2>\n";
    if (r_.Errors().empty()) {
      out_ << "<p>No error.</p>\n</section>\n";
      return;
    }
    out_ << "<ol class=\"errors\">\n";
    for (const RefreshReport::Error& error : r_.Errors()) {
      out_ << "<li><span class=\"kind k" << KindOf(error.source) << "\">";
      SourceName(error.source);
      out_ << "</span><pre>";
      out_.Html(error.text, TextBytes::System) << "</pre></li>\n";
    }
    out_ << "</ol>\n</section>\n";
  }

  void Script() {
    out_ << "<script>\nconst SOURCES = [";
    int index = 0;
    for (const RefreshReport::Source& s : r_.Sources()) {
      out_ << (index == 0 ? "" : ",") << "[" << KindIndex(s.kind) << ",\"";
      if (s.kind == SourceKind::SceneryFolder) {
        out_ << "Prepar3D scenery";
      } else {
        out_.Script(s.title, TextBytes::System);
      }
      out_ << "\"]";
      ++index;
    }
    out_ << "];\nconst AIRPORTS = [\n" << r_.Map().Items() << "];\n" << kMapScript << "</script>\n";
  }

  const RefreshReport& r_;
  PageOut& out_;
};

}  // namespace

bool RefreshReport::Write(const std::string& path, FileReplacer& replacer) const {
  const std::string temporary = path + ".tmp";
  if (temporary.size() > kMaxPathLength) return false;
  TextOutFile file;
  if (!file.Open(temporary, WriteMode::Exclusive)) return false;
  PageOut out(file);
  PageWriter(*this, out).Write();
  const bool written = out.Finish();
  const bool closed = file.Close();
  if (!written || !closed || !replacer.Replace(temporary, path)) {
    RemoveFile(temporary);
    return false;
  }
  return true;
}

}  // namespace hangarscan
