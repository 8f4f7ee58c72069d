// Reader of an add-on package's add-on.xml: the scenery folders it names. A pure function over
// the file's bytes; the caller finds the file and resolves the paths against its folder.
//
// The document: a root element SimBase.Document holding AddOn.Component elements, each with a
// Category and a Path element, and its name in AddOn.Name (names matched without regard to case;
// AddOn.Description, Name and any other element, at any depth, are passed over). A component
// whose Category is "Scenery" (any case, blanks around it dropped) and whose Path is not empty
// gives its Path, blanks around it dropped; a component with Category or Path twice counts the
// first.
//
// The XML read is a small strict subset: encodings and size as DecodeConfigText
// (config_text.h); an XML declaration, processing instructions and comments (passed over);
// start tags with attributes in single or double quotes, end tags, empty-element tags; text and
// CDATA sections; the five predefined entities and character references (&#N; and &#xN;, of a
// character XML allows). Faults, with the line they are found on: a tag, comment, CDATA
// section, processing instruction or attribute value without its end, an end tag that does not
// match its start tag, an element not closed at the end of the file, an unknown entity or a bad
// character reference, '<' in an attribute value, text or a second element outside the root
// element, a root other than SimBase.Document, a document type declaration (not read), no root
// element at all, elements nested more than 256 deep, more than kMaxConfigEntries components.
// The encoding named in the declaration is not read: the byte-order mark decides.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/config_text.h"

namespace hangarscan {

struct AddOnPackage {
  std::vector<std::string> sceneryPaths;  // in file order, relative or absolute as written
  std::string name;                       // its first AddOn.Name, blanks around it dropped
  std::optional<ConfigFault> fault;       // when set, sceneryPaths is empty
};

AddOnPackage ReadAddOnXml(std::string_view bytes);

}  // namespace hangarscan
