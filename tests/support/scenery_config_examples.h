// Prepar3D v4 configuration files as they look on a user's machine: the readers' tests and the
// fuzz seeds start from them.
#pragma once

#include <string>
#include <string_view>

namespace hangarscan::fixture {

// A Scenery Library as users have it: areas out of order, zero-padded, one inactive with a
// trailing backslash, CR LF line ends.
inline constexpr std::string_view kSceneryCfgExample =
    "[General]\r\n"
    "Title=Prepar3D Scenery\r\n"
    "Description=Prepar3D Scenery Areas Data\r\n"
    "Clean_on_Exit=TRUE\r\n"
    "\r\n"
    "[Area.124]\r\n"
    "Title=Addon Scenery\r\n"
    "Local=Addon Scenery\r\n"
    "Layer=124\r\n"
    "Active=TRUE\r\n"
    "Required=FALSE\r\n"
    "\r\n"
    "[Area.001]\r\n"
    "Title=Default Terrain\r\n"
    "Texture_ID=1\r\n"
    "Local=Scenery\\World\r\n"
    "Layer=1\r\n"
    "Active=TRUE\r\n"
    "Required=TRUE\r\n"
    "\r\n"
    "[Area.002]\r\n"
    "Title=Propellerheads\r\n"
    "Local=Scenery\\Props\r\n"
    "Layer=2\r\n"
    "Active=TRUE\r\n"
    "Required=FALSE\r\n"
    "\r\n"
    "[Area.125]\r\n"
    "Title=Example Field Freeware\r\n"
    "Local=D:\\Sim\\Scenery\\Example Field\\\r\n"
    "Layer=125\r\n"
    "Active=FALSE\r\n"
    "Required=FALSE\r\n"
    "Remote=\r\n";

// An add-ons.cfg: an inactive package, a discovery path and the active package after them.
inline constexpr std::string_view kAddOnsCfgExample =
    "[Package.1]\n"
    "PATH=D:\\Addons\\FlyTampa-Dubai\n"
    "ACTIVE=false\n"
    "REQUIRED=false\n"
    "\n"
    "[DiscoveryPath.0]\n"
    "PATH=D:\\P3D Add-ons\n"
    "\n"
    "[Package.0]\n"
    "PATH=C:\\Users\\pilot\\Documents\\Prepar3D v4 Add-ons\\ORBX\\Global\n"
    "TITLE=ORBX Global\n"
    "ACTIVE=true\n"
    "REQUIRED=false\n";

// An add-on.xml as an installer writes it: one Scenery component among others, one in a comment.
inline constexpr std::string_view kAddOnXmlExample =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<SimBase.Document Type=\"AddOnXml\" version=\"4,0\" id=\"add-on\">\r\n"
    "  <AddOn.Name>Example Field</AddOn.Name>\r\n"
    "  <AddOn.Description>Airport &amp; ILS</AddOn.Description>\r\n"
    "  <AddOn.Component>\r\n"
    "    <Category>Scenery</Category>\r\n"
    "    <Path>scenery</Path>\r\n"
    "    <Name>Example Field</Name>\r\n"
    "  </AddOn.Component>\r\n"
    "  <AddOn.Component>\r\n"
    "    <Category>Texture</Category>\r\n"
    "    <Path>texture</Path>\r\n"
    "  </AddOn.Component>\r\n"
    "  <!-- <AddOn.Component><Category>Scenery</Category><Path>old</Path></AddOn.Component> -->\r\n"
    "</SimBase.Document>\r\n";

// The UTF-16 bytes of the units after their byte-order mark, little or big endian.
inline std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// The same of an ASCII text.
inline std::string Utf16Bytes(std::string_view ascii, bool bigEndian) {
  return Utf16Bytes(std::u16string(ascii.begin(), ascii.end()), bigEndian);
}

}  // namespace hangarscan::fixture
