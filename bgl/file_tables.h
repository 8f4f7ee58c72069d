// The working storage of the decoders for the BGL file being decoded: its section and subsection
// tables, its airport slots and ILS fragments, the record being read, the buffers records are
// read into and the name tables of its name lists. Not cleared between files: only what the
// current file wrote is ever read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bgl/airport_slots.h"

namespace hangarscan {

inline constexpr std::uint32_t kMaxSections = 990;
inline constexpr int kSectionTableEntries = 1000;
inline constexpr int kSubSecPtrEntries = 1000;
inline constexpr std::size_t kBglHeaderBytes = 56;
inline constexpr std::size_t kSectionPointerBytes = 20;
inline constexpr std::size_t kSubSecPtrBytes = 16;

inline constexpr std::uint32_t kSectionAirport = 3;
inline constexpr std::uint32_t kSectionNavaid = 19;
inline constexpr std::uint32_t kSectionNameList = 39;

struct SectionPointer {
  std::uint32_t type;
  std::uint32_t subsectionCount;
  std::uint32_t subsectionTableOffset;  // file offset of the section's SubSecPtr entries
};

struct SubSecPtr {
  std::uint32_t recordCount;
  std::uint32_t fileOffset;  // of the subsection's first record
  std::uint32_t dataSize;    // bytes of the subsection's data
};

inline constexpr int kIlsFragmentEntries = 802;
inline constexpr std::size_t kIlsFragmentBytes = 150;
using IlsFragment = std::array<char, kIlsFragmentBytes>;

// Remainders of airport records up to this size go into the record buffer; larger ones take a
// heap buffer.
inline constexpr std::size_t kRecordBufferLimit = 50000;
// Sub-record areas of ILS records up to this size go into the area buffer; larger ones take a
// heap buffer.
inline constexpr std::size_t kIlsRecordBufferLimit = 4096;
// A name-list record from its byte 42 on, and one name entry for any 16-bit count. A name is
// where it lies in the record: a plain pair, so that no table is written before it is used.
inline constexpr std::size_t kNameListDataBytes = 1000000;
struct NameSpan {
  std::uint32_t at;
  std::uint32_t length;
};
using NameTable = std::array<NameSpan, 65536>;
inline constexpr std::size_t kMessageScratchBytes = 40000;

struct BglFileTables {
  std::uint32_t sectionCount;
  std::array<SectionPointer, kSectionTableEntries> sections;
  std::array<SubSecPtr, kSubSecPtrEntries> subSecPtrs;  // of the section being decoded
  std::int32_t slotsInUse;                              // airport slots in use
  std::int32_t ilsFragmentCount;                        // ILS fragments rendered from this file
  std::int32_t ilsPlaceholderCount;  // ILS placeholders written into runway texts

  std::array<BglAirportSlot, kAirportSlots> airportSlots;
  // The ident field of each slot in use, side by side: the name lists look airports up by it.
  std::array<std::uint32_t, kAirportSlots> slotIdents;
  // Entries below IlsFragmentCount belong to the current file; the others hold stale text.
  std::array<IlsFragment, kIlsFragmentEntries> ilsFragments;
  AirportWork airport;  // the airport record being decoded

  // Every read into a buffer is bounded by its data, so none needs slack after it or is ever
  // cleared: each read overwrites exactly the bytes that are looked at.
  std::array<std::uint8_t, kRecordBufferLimit> recordBuffer;
  std::array<std::uint8_t, kIlsRecordBufferLimit> areaBuffer;
  std::array<std::uint8_t, kNameListDataBytes> nameListData;
  // The names of the name list being resolved; they point into NameListData.
  NameTable airportNames;
  NameTable countryNames;
  NameTable cityNames;
  // Texts the ILS substitution builds and the read-error report composes.
  std::array<char, kMessageScratchBytes> messageScratch;
};

// Keeps slot slotsInUse, filled, as the file's next airport. False when the file then holds more
// airports than it may.
inline bool KeepSlot(BglFileTables& file) {
  const auto slot = static_cast<std::size_t>(file.slotsInUse);
  file.slotIdents[slot] = AirportIdentField(file.airportSlots[slot]);
  return ++file.slotsInUse <= kMaxAirportSlotsInUse;
}

}  // namespace hangarscan
