// Decoding ahead: threads of their own, each with a decoder of its own, decode the files the walk
// has yet to come to (left to the decoder, or read ahead) into staged files, so that the walk only
// stores them at their turn. A file that said anything as it was decoded ahead is declined and
// decoded again at its turn: what a refresh reports, and in what order, never depends on decoding
// ahead.
#pragma once

#include <memory>
#include <vector>

#include "bgl/bgl_decoder.h"
#include "bgl/read_ahead.h"

namespace hangarscan {

class DecodeAhead {
 public:
  // `threads` threads, whose decoders take the parts of `walker`, the walk's own decoder.
  DecodeAhead(ReadAhead& readAhead, const BglDecoder& walker, int threads);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  class Worker;

 private:
  ReadAhead& readAhead_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace hangarscan
