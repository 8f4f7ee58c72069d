#include "env/addon_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scenery_config_examples.h"

namespace hangarscan {
namespace {

using fixture::Utf16Bytes;

using fixture::kAddOnXmlExample;

using Paths = std::vector<std::string>;

std::string Document(std::string_view body) {
  return "<SimBase.Document>" + std::string(body) + "</SimBase.Document>";
}

std::string Component(std::string_view category, std::string_view path) {
  return "<AddOn.Component><Category>" + std::string(category) + "</Category><Path>" +
         std::string(path) + "</Path></AddOn.Component>";
}

TEST(ReadAddOnXmlTest, GivesTheSceneryComponentsInFileOrder) {
  struct Case {
    std::string name;
    std::string bytes;
    Paths paths;
  };
  const Case cases[] = {
      {"installer's file", std::string(kAddOnXmlExample), {"scenery"}},
      {"with a byte-order mark", "\xEF\xBB\xBF" + std::string(kAddOnXmlExample), {"scenery"}},
      {"UTF-16 LE", Utf16Bytes(kAddOnXmlExample, false), {"scenery"}},
      {"UTF-16 BE", Utf16Bytes(kAddOnXmlExample, true), {"scenery"}},
      {"several, any case, blanks, absolute",
       Document(Component("Scenery", "a") + Component(" SCENERY\r\n", "\n  D:\\Sim\\b \t") +
                Component("scenery", "\\\\server\\share\\c") + Component("Effects", "d")),
       {"a", "D:\\Sim\\b", "\\\\server\\share\\c"}},
      {"element names in any case",
       "<simbase.document><addon.component><CATEGORY>Scenery</CATEGORY><path>p</path>"
       "</addon.component></simbase.document>",
       {"p"}},
      {"order of the children, other children and nesting",
       Document("<AddOn.Component><Name>n</Name><Path>p</Path><Layer>3</Layer>"
                "<Extra><Category>Texture</Category><Path>nested</Path></Extra>"
                "<Category>Scenery</Category></AddOn.Component>"),
       {"p"}},
      {"component only directly below the root",
       Document("<Group>" + Component("Scenery", "inner") + "</Group>"),
       {}},
      {"entities and character references",
       Document(Component("Scen&#101;r&#x79;", "a &amp; b &lt;&gt;&quot;&apos; &#xE9;&#233;")),
       {"a & b <>\"' \xC3\xA9\xC3\xA9"}},
      {"CDATA and comments inside the values",
       Document(Component("<![CDATA[Scenery]]>", "x<!-- c --><![CDATA[<&>]]>y")),
       {"x<&>y"}},
      {"self-closing tags and attributes in both quotes",
       Document("<AddOn.Component a='1' b = \"2\"><Category  x='&lt;'>Scenery</Category >"
                "<Name/><Path\n/></AddOn.Component>" +
                Component("Scenery", "q")),
       {"q"}},
      {"first Category and Path of a component count",
       Document("<AddOn.Component><Category>Scenery</Category><Category>Texture</Category>"
                "<Path>one</Path><Path>two</Path></AddOn.Component>"),
       {"one"}},
      {"no Path, empty Path, no Category",
       Document("<AddOn.Component><Category>Scenery</Category></AddOn.Component>" +
                Component("Scenery", "  ") + "<AddOn.Component><Path>p</Path></AddOn.Component>"),
       {}},
      {"category text around a nested element",
       Document(Component("Scen<b/>ery", "p") + Component("Scenery<b>x</b>", "q")),
       {"p", "q"}},
      {"prolog and epilog",
       "<?xml version='1.0'?>\n<!-- c -->\n<?pi data?>\n" + Document(Component("Scenery", "p")) +
           "\n<!-- after -->\n<?pi?>\n",
       {"p"}},
      {"empty root", "<SimBase.Document/>", {}},
  };
  for (const Case& c : cases) {
    const AddOnPackage package = ReadAddOnXml(c.bytes);
    EXPECT_FALSE(package.fault) << c.name << ": " << package.fault->reason;
    EXPECT_EQ(package.sceneryPaths, c.paths) << c.name;
  }
}

TEST(ReadAddOnXmlTest, ReportsTheLineOfAFault) {
  struct Case {
    std::string bytes;
    int line;
    std::string_view reason;
  };
  std::string deep = "<SimBase.Document>";
  for (int i = 0; i < 255; ++i)
    deep += "<a>";
  const Case cases[] = {
      {"<SimBase.Document>\n<AddOn.Component>\n</AddOn.Componen>\n</SimBase.Document>", 3,
       "end tag does not match its start tag"},
      {"<SimBase.Document>\n</Other>\n</SimBase.Document>", 2,
       "end tag does not match its start tag"},
      {"<SimBase.Document>\n<AddOn.Component>\n\n", 2, "element not closed"},
      {"<SimBase.Document>\n<Path>\n<!-- open\n</Path>", 3, "comment without its end"},
      {"<SimBase.Document>\n<![CDATA[ open </SimBase.Document>", 2,
       "CDATA section without its end"},
      {"<?xml version='1.0'\n<SimBase.Document/>", 1, "processing instruction without its end"},
      {"<SimBase.Document>\n<Path a='1\n\n", 2, "attribute value without its end"},
      {"<SimBase.Document>\n<Path\n", 2, "tag without its end"},
      {"<SimBase.Document>\n</SimBase.Document\n", 2, "tag without its end"},
      {"<SimBase.Document>\n<Path a=1/>\n</SimBase.Document>", 2, "malformed tag"},
      {"<SimBase.Document>\n<Path a='1'b='2'/>\n</SimBase.Document>", 2, "malformed tag"},
      {"<SimBase.Document>\n<Path a/>\n</SimBase.Document>", 2, "malformed tag"},
      {"<SimBase.Document>\n< Path/>\n</SimBase.Document>", 2, "malformed tag"},
      {"<SimBase.Document>\n</ >\n", 2, "malformed tag"},
      {"<SimBase.Document>\n<Path a='<'/>\n</SimBase.Document>", 2, "'<' in an attribute value"},
      {"<SimBase.Document>\n\n<Path>a &nbsp; b</Path>\n</SimBase.Document>", 3, "unknown entity"},
      {"<SimBase.Document>\n<Path a='&bogus;'/>\n</SimBase.Document>", 2, "unknown entity"},
      {"<SimBase.Document>\n<Path>AT&T</Path>\n</SimBase.Document>", 2, "'&' without an entity"},
      {"<SimBase.Document>\n<Path>&#0;</Path>\n</SimBase.Document>", 2, "bad character reference"},
      {"<SimBase.Document>\n<Path>&#xD800;</Path>\n</SimBase.Document>", 2,
       "bad character reference"},
      {"<SimBase.Document>\n<Path>&#x110000;</Path>\n</SimBase.Document>", 2,
       "bad character reference"},
      {"<SimBase.Document>\n<Path>&#12a;</Path>\n</SimBase.Document>", 2,
       "bad character reference"},
      {"<SimBase.Document>\n<Path>&#X41;</Path>\n</SimBase.Document>", 2,
       "bad character reference"},
      {"<SimBase.Document>\n<Path>&#;</Path>\n</SimBase.Document>", 2, "bad character reference"},
      {"<!DOCTYPE x [ <!ENTITY e 'v'> ]>\n<SimBase.Document/>", 1,
       "document type declaration (not read)"},
      {"\n\nstray <SimBase.Document/>", 3, "text outside the root element"},
      {"<SimBase.Document/>\n&amp;", 2, "text outside the root element"},
      {"<SimBase.Document/>\n<![CDATA[x]]>", 2, "text outside the root element"},
      {"<SimBase.Document/>\n<SimBase.Document/>", 2, "a second element outside the root element"},
      {"<?xml version='1.0'?>\n<AddOn>\n</AddOn>", 2, "root is not SimBase.Document"},
      {"<?xml version='1.0'?>\n<!-- nothing -->\n", 3, "no root element"},
      {"", 1, "no root element"},
      {deep + "<a/>", 1, "elements nested more than 256 deep"},
      {std::string("\xEF\xBB\xBF<SimBase.Document>\n\0</SimBase.Document>", 42), 2,
       "binary content"},
  };
  for (const Case& c : cases) {
    const AddOnPackage package = ReadAddOnXml(c.bytes);
    ASSERT_TRUE(package.fault) << c.bytes;
    EXPECT_EQ(package.fault->line, c.line) << c.bytes;
    EXPECT_EQ(package.fault->reason, c.reason) << c.bytes;
    EXPECT_TRUE(package.sceneryPaths.empty());
  }
  // 256 open elements are allowed.
  std::string closed = deep;
  for (int i = 0; i < 255; ++i)
    closed += "</a>";
  EXPECT_FALSE(ReadAddOnXml(closed + "</SimBase.Document>").fault);
}

}  // namespace
}  // namespace hangarscan
