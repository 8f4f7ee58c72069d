#include "bgl/decode_ahead.h"

#include <thread>

namespace hangarscan {

class DecodeAhead::Worker {
 public:
  Worker(ReadAhead& readAhead, const BglDecoder& walker)
      // Its decoder never touches the tables nor speaks through the refresh's reporter: it only
      // decodes ahead.
      : decoder_(walker.Tables(), walker.Report(), pacer_, walker.Parts()) {
    decoder_.UseReadAhead(&readAhead);
    thread_ = std::thread([this, &readAhead] { readAhead.DecodeAhead(decoder_); });
  }
  void Join() { thread_.join(); }

 private:
  StatusPacer pacer_;
  BglDecoder decoder_;
  std::thread thread_;
};

DecodeAhead::DecodeAhead(ReadAhead& readAhead, const BglDecoder& walker, int threads)
    : readAhead_(readAhead) {
  for (int i = 0; i < threads; ++i)
    workers_.push_back(std::make_unique<Worker>(readAhead, walker));
}

DecodeAhead::~DecodeAhead() {
  readAhead_.StopDecoding();
  for (const std::unique_ptr<Worker>& worker : workers_)
    worker->Join();
}

}  // namespace hangarscan
