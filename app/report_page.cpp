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
#include "app/world_outlines.h"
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
:root{--k0:#2f6db5;--k1:#2e9e5b;--k2:#d9822b;--k3:#8a94a0;--added:#d62728;--replaced:#7b3fb3;--line:#e3e8ee}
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
.square::before{content:"";display:inline-block;width:9px;height:9px;margin-right:6px;border:2px solid var(--replaced)}
.legend span{margin-right:18px}
.note{background:#fff8e5;border-left:4px solid #f0b429;padding:8px 12px;max-width:900px}
.map-frame{position:relative;max-width:1440px}
canvas{display:block;width:100%;height:auto;border:1px solid #cfd8e3;background:#f4f7fa}
.map-tools{display:flex;flex-wrap:wrap;align-items:flex-start;gap:8px 16px;margin:0 0 8px}
.map-tools input{font:inherit;padding:3px 6px;width:240px;margin-left:6px}
button{font:inherit;padding:3px 12px;border:1px solid #b8c4d0;border-radius:4px;background:#f2f5f8;cursor:pointer}
#find-results{margin:0;padding:0;list-style:none;max-height:160px;overflow:auto}
#find-results button{padding:1px 8px;margin:0 4px 2px 0;border:0;background:none;color:#1f3a5f;text-decoration:underline}
#airport-card{position:absolute;top:10px;right:10px;width:340px;max-height:calc(100% - 20px);overflow:auto;background:#fff;border:1px solid #cfd8e3;border-radius:6px;box-shadow:0 2px 10px rgba(0,0,0,.18);padding:10px 14px;font-size:13px}
#airport-card h3{margin:0 24px 6px 0}
#airport-card h4{margin:8px 0 2px;font-size:13px}
#airport-card dl{display:grid;grid-template-columns:auto 1fr;gap:2px 10px;margin:0}
#airport-card dt{color:#4a5868}
#airport-card dd{margin:0;word-break:break-word}
#airport-card ul{margin:0;padding-left:18px}
#airport-card .close{position:absolute;top:6px;right:8px;padding:0 8px}
#source-list tbody tr,#added tbody tr,#removed tbody tr,#changed tbody tr{cursor:pointer}
tbody tr:hover,tbody tr:focus{background:#eef4fb;outline:none}
canvas{touch-action:none;cursor:grab}
#map-tip{position:absolute;background:#1d2733;color:#fff;padding:3px 8px;border-radius:4px;pointer-events:none;font-size:12px;white-space:nowrap}
ol.errors li{margin-bottom:6px}
ol.errors pre{margin:2px 0 0;white-space:pre-wrap;font-size:12.5px}
</style>
)css";

// The map: land and borders under every airport, the added ones ringed; wheel, pinch and drag
// zoom and pan, a row of the sources or of the changes zooms to its airports, a point or a row
// opens the airport's card, and a search finds airports by ident or name. The canvas carries
// data-points, data-visible (the points in view) and data-land (the rings of land drawn).
constexpr std::string_view kMapScript = R"js(
(function () {
  "use strict";
  const canvas = document.getElementById("airport-map");
  const g = canvas.getContext ? canvas.getContext("2d") : null;
  if (!g) return;
  const began = performance.now();
  const w = canvas.width, h = canvas.height;
  const colours = ["#2f6db5", "#2e9e5b", "#d9822b", "#8a94a0"];
  // The colours as the words of the canvas's pixels, which are red, green, blue and alpha bytes
  // in memory order on every machine browsers run on (little-endian).
  const pixelWords = colours.map(function (c) {
    const n = parseInt(c.slice(1), 16);
    return (0xff000000 | (n & 0xff) << 16 | (n & 0xff00) | (n >> 16 & 0xff)) >>> 0;
  });
  const fitScale = w / 360, maxScale = w / 0.5;
  const view = { lon: 0, lat: 0, scale: fitScale };

  // Positions in degrees and the colour of each point, in arrays a draw runs through quickly.
  function pointsOf(list) {
    const p = { lons: new Float32Array(list.length), lats: new Float32Array(list.length),
                kinds: new Uint8Array(list.length), marks: new Uint8Array(list.length) };
    for (let i = 0; i < list.length; ++i) {
      const a = list[i];
      p.lons[i] = a[0] / 1000;
      p.lats[i] = a[1] / 1000;
      p.kinds[i] = a[2] < 0 ? 3 : SOURCES[a[2]][0];
      p.marks[i] = a[3];
    }
    return p;
  }
  const points = pointsOf(AIRPORTS);

  // The outlines in degrees, latitude downwards, so that one transform draws them at any view.
  // A ring that reaches past the antimeridian is drawn again a world's width away, where its
  // other part shows.
  function pathOf(outlines, closed) {
    const path = new Path2D();
    for (const o of outlines) {
      let x = o[0], west = x, east = x;
      for (let i = 2; i < o.length; i += 2) {
        x += o[i];
        west = Math.min(west, x);
        east = Math.max(east, x);
      }
      const shifts = [0];
      if (east > 18000) shifts.push(-360);
      if (west < -18000) shifts.push(360);
      for (const shift of shifts) {
        let x = o[0], y = o[1];
        path.moveTo(x / 100 + shift, -y / 100);
        for (let i = 2; i < o.length; i += 2) {
          x += o[i];
          y += o[i + 1];
          path.lineTo(x / 100 + shift, -y / 100);
        }
        if (closed) path.closePath();
      }
    }
    return path;
  }
  const land = pathOf(LAND, true), borders = pathOf(BORDERS, false);
  const graticule = new Path2D();
  for (let lon = -180; lon <= 180; lon += 30) { graticule.moveTo(lon, -90); graticule.lineTo(lon, 90); }
  for (let lat = -90; lat <= 90; lat += 30) { graticule.moveTo(-180, lat); graticule.lineTo(180, lat); }

  function screenX(lon) { return (lon - view.lon) * view.scale + w / 2; }
  function screenY(lat) { return (view.lat - lat) * view.scale + h / 2; }

  function drawOutlines() {
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.fillStyle = "#e4edf5";
    g.fillRect(0, 0, w, h);
    const s = view.scale;
    g.setTransform(s, 0, 0, s, w / 2 - view.lon * s, h / 2 + view.lat * s);
    g.lineWidth = 1 / s;
    g.strokeStyle = "#d3dee9";
    g.stroke(graticule);
    g.fillStyle = "#fbfaf6";
    g.fill(land);
    g.strokeStyle = "#a9b7c4";
    g.stroke(land);
    g.strokeStyle = "#c3c9cf";
    g.stroke(borders);
    g.setTransform(1, 0, 0, 1, 0, 0);
  }

  // The points' layer: tens of thousands of squares drawn one by one through a canvas would take
  // longer than a zoom step may, so they are set as pixels and laid over the land at once.
  const layer = document.createElement("canvas");
  layer.width = w;
  layer.height = h;
  const image = new ImageData(w, h), pixels = new Uint32Array(image.data.buffer);

  // Stock airports first and smallest, so that those of other sources show above them; the
  // added ones ringed, those that replaced an earlier airport's line framed. Returns the number
  // of points in view.
  function drawPoints(p) {
    pixels.fill(0);
    const grow = Math.min(2, Math.sqrt(view.scale / fitScale) / 2 + 0.5);
    const x0 = view.lon - w / 2 / view.scale, x1 = view.lon + w / 2 / view.scale;
    const y0 = view.lat - h / 2 / view.scale, y1 = view.lat + h / 2 / view.scale;
    let visible = 0;
    for (let k = 0; k < colours.length; ++k) {
      const size = Math.max(2, Math.round((k === 0 ? 2.5 : 3.5) * grow)), word = pixelWords[k];
      for (let i = 0; i < p.lons.length; ++i) {
        if (p.kinds[i] !== k) continue;
        const lon = p.lons[i], lat = p.lats[i];
        if (lon < x0 || lon > x1 || lat < y0 || lat > y1) continue;
        ++visible;
        const left = Math.max(0, Math.round(screenX(lon) - size / 2));
        const top = Math.max(0, Math.round(screenY(lat) - size / 2));
        const right = Math.min(w, left + size), bottom = Math.min(h, top + size);
        for (let y = top; y < bottom; ++y) {
          for (let at = y * w + left, end = y * w + right; at < end; ++at) pixels[at] = word;
        }
      }
    }
    layer.getContext("2d").putImageData(image, 0, 0);
    g.drawImage(layer, 0, 0);
    markPoints(p, 1, "#d62728", function (x, y) { g.moveTo(x + 5, y); g.arc(x, y, 5, 0, 2 * Math.PI); });
    markPoints(p, 2, "#7b3fb3", function (x, y) { g.rect(x - 4.5, y - 4.5, 9, 9); });
    return visible;
  }
  function markPoints(p, mark, colour, shape) {
    g.beginPath();
    for (let i = 0; i < p.lons.length; ++i) {
      if (!(p.marks[i] & mark)) continue;
      const x = screenX(p.lons[i]), y = screenY(p.lats[i]);
      if (x < -6 || x > w + 6 || y < -6 || y > h + 6) continue;
      shape(x, y);
    }
    g.strokeStyle = colour;
    g.lineWidth = 1.5;
    g.stroke();
  }

  let chosen = -1;
  function draw() {
    const start = performance.now();
    drawOutlines();
    const visible = drawPoints(points);
    if (chosen >= 0) {
      g.beginPath();
      g.arc(screenX(points.lons[chosen]), screenY(points.lats[chosen]), 8, 0, 2 * Math.PI);
      g.strokeStyle = "#1d2733";
      g.lineWidth = 2.5;
      g.stroke();
    }
    canvas.setAttribute("data-visible", String(visible));
    canvas.setAttribute("data-draw-ms", String(Math.round(performance.now() - start)));
  }

  // The view keeps the world's edges in sight: no panning off into the blank.
  function setView(lon, lat, scale) {
    view.scale = Math.min(maxScale, Math.max(fitScale, scale));
    const halfW = w / 2 / view.scale, halfH = h / 2 / view.scale;
    view.lon = Math.min(180 - halfW, Math.max(-180 + halfW, lon));
    view.lat = Math.min(90 - halfH, Math.max(-90 + halfH, lat));
    draw();
  }
  function fit() { setView(0, 0, fitScale); }

  function zoomAt(x, y, factor) {
    const lon = view.lon + (x - w / 2) / view.scale, lat = view.lat - (y - h / 2) / view.scale;
    const scale = Math.min(maxScale, Math.max(fitScale, view.scale * factor));
    setView(lon - (x - w / 2) / scale, lat + (y - h / 2) / scale, scale);
  }

  // Zooms so that these airports fill most of the map; one airport shows a few degrees around.
  function zoomTo(indices) {
    zoomToPlaces(indices.map(function (i) { return [points.lons[i], points.lats[i]]; }));
  }
  function zoomToPlaces(places) {
    if (!places.length) return;
    let x0 = 180, x1 = -180, y0 = 90, y1 = -90;
    for (const [lon, lat] of places) {
      x0 = Math.min(x0, lon); x1 = Math.max(x1, lon);
      y0 = Math.min(y0, lat); y1 = Math.max(y1, lat);
    }
    const span = Math.max((x1 - x0) / w, (y1 - y0) / h, 16 / w);
    setView((x0 + x1) / 2, (y0 + y1) / 2, 0.8 / span);
  }

  function canvasPoint(event) {
    const box = canvas.getBoundingClientRect();
    return { x: (event.clientX - box.left) * w / box.width, y: (event.clientY - box.top) * h / box.height };
  }

  function nearest(x, y) {
    let best = -1, bestDistance = 64;
    for (let i = 0; i < points.lons.length; ++i) {
      const dx = screenX(points.lons[i]) - x, dy = screenY(points.lats[i]) - y;
      const d = dx * dx + dy * dy;
      if (d < bestDistance) { bestDistance = d; best = i; }
    }
    return best;
  }

  // The points of each ident, made at the first look-up rather than before the first drawing.
  let identIndex = null;
  function byIdent(ident) {
    if (!identIndex) {
      identIndex = new Map();
      AIRPORTS.forEach(function (a, i) {
        const list = identIndex.get(a[4]);
        if (list) list.push(i); else identIndex.set(a[4], [i]);
      });
    }
    return identIndex.get(ident) || [];
  }
  function sourceName(a) { return a[2] < 0 ? "unknown source" : SOURCES[a[2]][1]; }


  const SURFACES = ["concrete", "grass", "water", "grass (bumpy)", "asphalt", "short grass",
    "long grass", "hard turf", "snow", "ice", "urban", "forest", "dirt", "coral", "gravel",
    "oil treated", "steel mats", "bituminous", "brick", "macadam", "planks", "sand", "shale",
    "tarmac"];
  const COM_TYPES = ["", "ATIS", "Multicom", "Unicom", "CTAF", "Ground", "Tower", "Clearance",
    "Approach", "Departure", "Center", "FSS", "AWOS", "ASOS", "Clearance pre-taxi",
    "Remote clearance delivery"];

  // The fields of an airport's database line after its name, read as the program reads its
  // record lines: the country, which the point gives by its number in COUNTRIES; then the line's
  // areas as the point carries them, the COM area ("~MHz,type;" items) up to the altitude item
  // ("\u20ac" and the altitude in tenths of a metre), then the runway items
  // "@Rsurface,length,end,end;", with their ILS texts "$1ident,kHz,heading$" (primary end) or
  // "$2...$" (secondary end) in them. A number that is not one is null; any other "$" text, a
  // placeholder left, is no ILS.
  function decodeLine(a) {
    const fields = { country: COUNTRIES[a[6]], coms: [], altitude: null, runways: [] };
    const areas = a[7], marker = areas.indexOf("\u20ac");
    for (const item of (marker < 0 ? areas : areas.slice(0, marker)).split(";")) {
      if (item[0] !== "~") continue;
      const [mhz, type] = cut(item.slice(1));
      fields.coms.push({ mhz: mhz, type: integer(type) });
    }
    if (marker < 0) return fields;
    const runwayArea = areas.slice(marker), altitudeEnd = runwayArea.indexOf(";");
    fields.altitude = integer(runwayArea.slice(1, altitudeEnd < 0 ? undefined : altitudeEnd));
    if (altitudeEnd < 0) return fields;
    for (const item of runwayArea.slice(altitudeEnd + 1).split(";")) {
      if (!item.startsWith("@R")) continue;
      const pieces = item.split("$");
      const [surface, afterSurface] = cut(pieces[0].slice(2));
      const [length, ends] = cut(afterSurface ?? "");
      const [primary, secondary] = cut(ends ?? "");
      const runway = { surface: integer(surface), length: integer(length),
                       ends: [primary, cut(secondary ?? "")[0]], ils: [] };
      // Between each pair of "$"; an unclosed one is no text.
      for (let k = 1; k < pieces.length - 1; k += 2) {
        const ils = /^([12])([^,]*),([^,]*),(.*)$/.exec(pieces[k]);
        const khz = ils && integer(ils[3]), heading = ils && integer(ils[4]);
        if (khz !== null && heading !== null)
          runway.ils.push({ end: Number(ils[1]), ident: ils[2], khz: khz, heading: heading });
      }
      fields.runways.push(runway);
    }
    return fields;
  }
  // The text before the first comma and the text after it; the whole text and null without one.
  function cut(text) {
    const comma = text.indexOf(",");
    return comma < 0 ? [text, null] : [text.slice(0, comma), text.slice(comma + 1)];
  }
  // A 32-bit integer spelled by the whole text, or null.
  function integer(text) {
    if (text === null || !/^-?\d+$/.test(text)) return null;
    const n = Number(text);
    return n >= -2147483648 && n <= 2147483647 ? n : null;
  }

  const changedParts = new Map();
  for (const row of document.querySelectorAll("#changed tbody tr"))
    changedParts.set(row.cells[0].textContent, row.cells[3].textContent);

  const card = document.getElementById("airport-card");
  function line(parent, tag, text, className) {
    const e = document.createElement(tag);
    e.textContent = text;
    if (className) e.className = className;
    parent.appendChild(e);
    return e;
  }
  function fact(list, label, text) {
    line(list, "dt", label);
    line(list, "dd", text);
  }
  function degrees(value, positive, negative) {
    return Math.abs(value).toFixed(3) + "\u00b0" + (value < 0 ? negative : positive);
  }
  function openCard(i) {
    const a = AIRPORTS[i], fields = decodeLine(a);
    chosen = i;
    card.textContent = "";
    const close = line(card, "button", "\u00d7", "close");
    close.title = "Close";
    close.addEventListener("click", function () { card.hidden = true; chosen = -1; draw(); });
    line(card, "h3", a[4] + " \u2013 " + a[5]);
    const list = line(card, "dl", "");
    fact(list, "Position", degrees(a[1] / 1000, "N", "S") + " " + degrees(a[0] / 1000, "E", "W"));
    if (fields.country) fact(list, "Country", fields.country);
    if (a[2] >= 0) {
      const s = SOURCES[a[2]];
      fact(list, "Source", KIND_NAMES[s[0]] + ": " + s[1]);
      fact(list, "Folder", s[2]);
    } else {
      fact(list, "Source", "unknown");
    }
    const what = [];
    if (a[3] & 1) what.push("added since the previous refresh");
    if (changedParts.has(a[4])) what.push("changed: " + changedParts.get(a[4]));
    if (a[3] & 2) what.push("replaced the line of its airport that a source loaded before gave");
    if (what.length) fact(list, "This refresh", what.join("; "));
    if (fields.altitude !== null) {
      const metres = fields.altitude / 10;
      fact(list, "Altitude", metres.toFixed(1) + " m (" + Math.round(metres / 0.3048) + " ft)");
    }
    if (fields.runways.length) {
      line(card, "h4", "Runways");
      const runways = line(card, "ul", "", "runways");
      for (const r of fields.runways) {
        const ils = r.ils.map(function (l) {
          return "ILS " + r.ends[l.end - 1] + " " + l.ident + " " + (l.khz / 1000).toFixed(2) +
                 " MHz, " + l.heading + "\u00b0";
        });
        const surface = SURFACES[r.surface] || "surface " + r.surface;
        line(runways, "li", r.ends.join("/") + ", " + r.length + " m, " + surface +
             (ils.length ? "; " + ils.join("; ") : ""));
      }
    }
    if (fields.coms.length) {
      line(card, "h4", "COM");
      const coms = line(card, "ul", "", "coms");
      for (const c of fields.coms)
        line(coms, "li", c.mhz + " MHz " + (COM_TYPES[c.type] || c.type));
    }
    card.setAttribute("data-ident", a[4]);
    card.hidden = false;
    draw();
  }

  // Rows of the airport tables and of the sources zoom to their airports; Enter also opens the
  // card. A removed airport is no longer on the map: its row zooms to where it was.
  function rowAirports(row) {
    const table = row.closest("table");
    if (table.id === "source-list") {
      const source = row.sectionRowIndex, found = [];
      AIRPORTS.forEach(function (a, i) { if (a[2] === source) found.push(i); });
      return found;
    }
    return table.id === "removed" ? [] : byIdent(row.cells[0].textContent);
  }
  function zoomToRow(row) {
    const found = rowAirports(row);
    if (row.dataset.position) {
      zoomToPlaces([row.dataset.position.split(",").map(function (n) { return n / 1000; })]);
    } else {
      zoomTo(found);
    }
    document.getElementById("map").scrollIntoView();
    return found;
  }
  for (const row of document.querySelectorAll(
      "#source-list tbody tr, #added tbody tr, #removed tbody tr, #changed tbody tr")) {
    row.tabIndex = 0;
    row.addEventListener("click", function () { zoomToRow(row); });
    row.addEventListener("keydown", function (event) {
      if (event.key !== "Enter") return;
      const found = zoomToRow(row);
      if (found.length && row.closest("table").id !== "source-list") openCard(found[0]);
    });
  }

  // Find: an ident, or a part of a name; Enter takes the first match.
  const findBox = document.getElementById("find"), results = document.getElementById("find-results");
  function showAirport(i) { zoomTo([i]); openCard(i); }
  function search(text) {
    const wanted = text.trim().toUpperCase();
    results.textContent = "";
    if (!wanted) return [];
    const found = byIdent(wanted).slice();
    for (let i = 0; i < AIRPORTS.length && found.length < 50; ++i) {
      if (AIRPORTS[i][4] !== wanted && AIRPORTS[i][5].toUpperCase().includes(wanted)) found.push(i);
    }
    for (const i of found) {
      const item = line(results, "li", "");
      const b = line(item, "button", AIRPORTS[i][4] + " \u2013 " + AIRPORTS[i][5]);
      b.addEventListener("click", function () { showAirport(i); });
    }
    if (!found.length) line(results, "li", "No airport found.");
    return found;
  }
  findBox.addEventListener("input", function () { search(findBox.value); });
  findBox.addEventListener("keydown", function (event) {
    if (event.key !== "Enter") return;
    const found = search(findBox.value);
    if (found.length) showAirport(found[0]);
  });

  // Links into the page: #airport=<ident> and #find=<text>.
  function follow() {
    const hash = decodeURIComponent(location.hash.slice(1));
    if (hash.startsWith("airport=")) {
      const found = byIdent(hash.slice(8).toUpperCase());
      if (found.length) showAirport(found[0]);
      if (canvas.getBoundingClientRect().bottom > innerHeight)
        document.getElementById("map").scrollIntoView();
    } else if (hash.startsWith("find=")) {
      findBox.value = hash.slice(5);
      search(findBox.value);
    }
  }
  window.addEventListener("hashchange", follow);
  const tip = document.getElementById("map-tip");
  const drag = { pointers: new Map(), moved: false, spread: 0 };
  canvas.addEventListener("wheel", function (event) {
    event.preventDefault();
    const at = canvasPoint(event);
    zoomAt(at.x, at.y, Math.pow(1.0015, -event.deltaY));
  }, { passive: false });
  canvas.addEventListener("pointerdown", function (event) {
    // A pointer the browser does not track (one a script sent) cannot be captured.
    try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* dragged without capture */ }
    drag.pointers.set(event.pointerId, canvasPoint(event));
    drag.moved = false;
    drag.spread = spread();
  });
  function spread() {
    const p = Array.from(drag.pointers.values());
    return p.length < 2 ? 0 : Math.hypot(p[0].x - p[1].x, p[0].y - p[1].y);
  }
  canvas.addEventListener("pointermove", function (event) {
    const at = canvasPoint(event);
    const last = drag.pointers.get(event.pointerId);
    if (!last) { hover(event, at); return; }
    tip.hidden = true;
    if (Math.abs(at.x - last.x) + Math.abs(at.y - last.y) > 0) drag.moved = true;
    drag.pointers.set(event.pointerId, at);
    if (drag.pointers.size === 2) {
      const now = spread();
      if (drag.spread > 0) zoomAt(at.x, at.y, now / drag.spread);
      drag.spread = now;
    } else {
      setView(view.lon - (at.x - last.x) / view.scale, view.lat + (at.y - last.y) / view.scale, view.scale);
    }
  });
  function release(event) {
    drag.pointers.delete(event.pointerId);
    drag.spread = spread();
  }
  canvas.addEventListener("pointerup", function (event) {
    const wasClick = !drag.moved && drag.pointers.size === 1;
    release(event);
    if (!wasClick) return;
    const at = canvasPoint(event);
    const i = nearest(at.x, at.y);
    if (i >= 0) openCard(i);
  });
  canvas.addEventListener("pointercancel", release);
  function hover(event, at) {
    const best = nearest(at.x, at.y);
    if (best < 0) { tip.hidden = true; return; }
    const a = AIRPORTS[best];
    const box = canvas.getBoundingClientRect();
    tip.textContent = a[4] + " " + a[5] + " \u2013 " + sourceName(a) + (a[3] & 1 ? " (added)" : "");
    tip.style.left = (event.clientX - box.left + 14) + "px";
    tip.style.top = (event.clientY - box.top + 14) + "px";
    tip.hidden = false;
  }
  canvas.addEventListener("mouseleave", function () { tip.hidden = true; });
  document.getElementById("map-fit").addEventListener("click", fit);

  draw();
  canvas.setAttribute("data-points", String(AIRPORTS.length));
  canvas.setAttribute("data-land", String(LAND.length));
  canvas.setAttribute("data-first-draw-ms", String(Math.round(performance.now() - began)));
  follow();
  if (location.hash.startsWith("#selftest"))
    selfTest(decodeURIComponent(location.hash.slice("#selftest=".length)));

  // The page's own checks, which the browser test reads from the element selftest: a click on
  // an added airport with runways, one with an ILS where there is one, a click on its source's
  // row, a search for its ident, the wheel, a pinch and Fit, and the slowest draw of 50,000
  // points over the zoom steps from the whole world in; with #selftest=<ident>,<ident>... also
  // the card's decoding of their lines.
  function selfTest(idents) {
    const result = {};
    result.decoded = idents.split(",").filter(Boolean).map(function (ident) {
      const found = byIdent(ident);
      return found.length ? decodeLine(AIRPORTS[found[0]]) : null;
    });
    function added(wanted) {
      return AIRPORTS.findIndex(function (a) { return a[3] & 1 && wanted.test(a[7]); });
    }
    const withIls = added(/@R[^;]*\$[12]/), i = withIls >= 0 ? withIls : Math.max(0, added(/@R/));
    if (AIRPORTS.length) {
      zoomTo([i]);
      const box = canvas.getBoundingClientRect();
      const at = { clientX: box.left + screenX(points.lons[i]) * box.width / w,
                   clientY: box.top + screenY(points.lats[i]) * box.height / h, pointerId: 1,
                   bubbles: true };
      canvas.dispatchEvent(new PointerEvent("pointerdown", at));
      canvas.dispatchEvent(new PointerEvent("pointerup", at));
      result.clicked = AIRPORTS[i][4];
      fit();
      result.visibleBefore = Number(canvas.getAttribute("data-visible"));
      const row = document.querySelectorAll("#source-list tbody tr")[AIRPORTS[i][2]];
      if (row) row.click();
      result.zoomedSource = AIRPORTS[i][2];
      result.visibleAfter = Number(canvas.getAttribute("data-visible"));
      result.found = search(AIRPORTS[i][4]).map(function (n) { return AIRPORTS[n][4]; });
      const scale = view.scale;
      canvas.dispatchEvent(new WheelEvent("wheel", { clientX: at.clientX, clientY: at.clientY,
                                                     deltaY: -500, cancelable: true }));
      result.wheelZoomed = view.scale / scale;
      document.getElementById("map-fit").click();
      result.visibleFit = Number(canvas.getAttribute("data-visible"));
      result.pinchZoomed = pinch(box);
      result.visiblePinched = Number(canvas.getAttribute("data-visible"));
      fit();
    }
    const saved = { lon: view.lon, lat: view.lat, scale: view.scale };
    const many = [];
    for (let n = 0; n < 50000; ++n) {
      const a = AIRPORTS.length ? AIRPORTS[n % AIRPORTS.length] : [0, 0, -1, 0];
      many.push([(a[0] + (n * 7919) % 2000 + 180000) % 360000 - 180000,
                 Math.max(-90000, Math.min(90000, a[1] + (n * 104729) % 2000 - 1000)), a[2], n % 50 === 0]);
    }
    const bench = pointsOf(many);
    // Each step's best of five: a draw that another program's turn on the processor
    // interrupted says nothing of the page.
    let slowest = 0;
    for (let step = 0; step < 10; ++step) {
      view.scale = fitScale * Math.pow(2, step);
      let best = Infinity;
      for (let run = 0; run < 5; ++run) {
        const start = performance.now();
        drawOutlines();
        drawPoints(bench);
        best = Math.min(best, performance.now() - start);
      }
      slowest = Math.max(slowest, best);
    }
    result.slowestDrawMs50000 = Math.round(slowest * 10) / 10;
    setView(saved.lon, saved.lat, saved.scale);
    document.getElementById("selftest").textContent = JSON.stringify(result);
  }
  // Two pointers at the map's middle moving apart to four times their distance, as two fingers
  // do; gives the zoom it made.
  function pinch(box) {
    const scale = view.scale, x = box.left + box.width / 2, y = box.top + box.height / 2;
    function send(type, id, offset) {
      canvas.dispatchEvent(new PointerEvent(type, { clientX: x + offset, clientY: y, pointerId: id,
                                                    pointerType: "touch", bubbles: true }));
    }
    send("pointerdown", 11, -20);
    send("pointerdown", 12, 20);
    send("pointermove", 11, -80);
    send("pointermove", 12, 80);
    send("pointerup", 11, -80);
    send("pointerup", 12, 80);
    return view.scale / scale;
  }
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
    Fact("BGL files read", std::to_string(r_.FilesRead()));
    Fact("Saved results reused", std::to_string(r_.ResultsReused()));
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
      out_ << "<tr";
      // Gone from the map, the place it had is where its row zooms to.
      if (airport.position) {
        out_ << " data-position=\"" << airport.position->longitude << ","
             << airport.position->latitude << "\"";
      }
      out_ << "><td>";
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
    out_ << "<span class=\"square\">Replaced an airport loaded before it ("
         << static_cast<int>(r_.ReplacingLines().size()) << ")</span>";
    out_ << "</p>\n<div class=\"map-tools\"><button type=\"button\" id=\"map-fit\">Fit</button>"
            "<label>Find an airport <input id=\"find\" type=\"search\" "
            "placeholder=\"ident or part of a name\" autocomplete=\"off\"></label>"
            "<ol id=\"find-results\"></ol></div>\n"
            "<div class=\"map-frame\"><canvas id=\"airport-map\" width=\"1440\" "
            "height=\"720\">Every airport of the database, drawn by the page's script.</canvas>"
            "<div id=\"map-tip\" hidden></div><div id=\"airport-card\" hidden></div></div>\n<p>";
    const int placed = r_.Map().Placed();
    const int unplaced = static_cast<int>(r_.Lines().size()) - placed;
    out_ << placed << " airports drawn";
    if (unplaced > 0) out_ << "; " << unplaced << " without a position on the map";
    out_ << ". The wheel or a pinch zooms, dragging pans; a click on a point, or Enter on a row "
            "of the tables, opens the airport's card, and a click on a row zooms to its "
            "airports.</p>\n<pre id=\"selftest\" hidden></pre>\n</section>\n";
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
    out_ << "<script>\nconst KIND_NAMES = [";
    for (std::size_t k = 0; k < kKindNames.size(); ++k)
      out_ << (k == 0 ? "\"" : ",\"") << kKindNames[k] << "\"";
    out_ << "];\nconst SOURCES = [";
    int index = 0;
    for (const RefreshReport::Source& s : r_.Sources()) {
      out_ << (index == 0 ? "" : ",") << "[" << KindIndex(s.kind) << ",\"";
      if (s.kind == SourceKind::SceneryFolder) {
        out_ << "Prepar3D scenery";
      } else {
        out_.Script(s.title, TextBytes::System);
      }
      out_ << "\",\"";
      out_.Script(s.folder, TextBytes::System) << "\"]";
      ++index;
    }
    out_ << "];\nconst AIRPORTS = [\n"
         << r_.Map().Items() << "];\nconst COUNTRIES = [" << r_.Map().Countries() << "];\n"
         << kWorldOutlines << kMapScript << "</script>\n";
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
