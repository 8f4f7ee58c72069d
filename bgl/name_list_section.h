// The name-list sections of a BGL file (type 0x27): the ICAO idents and the airport, city and
// country names of the file's airports. Each ICAO entry is matched with the airport slot of the
// same ident, and the resolved airport goes into the airport table as one record line.
//
// Every position, offset table, string and ICAO entry is checked against the data that was read:
// one that lies beyond it, or a string without its terminator inside it, fails the check of its
// list or name as a negative one does. So does a name holding a line feed.
#pragma once

#include "bgl/flow.h"

namespace hangarscan {

class BglDecoder;

// The section handler of pass 2.
Flow ReadNameListSection(BglDecoder& decoder, int sectionIndex);

}  // namespace hangarscan
