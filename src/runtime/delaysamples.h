#pragma once

#include <QtGlobal>

namespace davad {

// The samples of one latency job: at most two successful requests and one
// retry of a failed first request.
struct DelaySamples {
  int samples = 0;  // successful requests
  int best = -1;    // smallest successful time in ms; -1 while there is none
  bool retried = false;
};

// What a job does after a reply.
struct DelayStep {
  enum Kind { Finish, Request, Retry };
  Kind kind = Finish;
  int ms = -1;  // the job's result, for Finish
};

// Takes one reply into `samples`: a success of `elapsedMs` (0 counts as 1) or a failure.
DelayStep takeReply(DelaySamples& samples, bool success, qint64 elapsedMs);

// Transfer timeout of the next request: short for the first try, longer once
// a sample is in or the retry is spent.
int requestTimeoutMs(const DelaySamples& samples);

}  // namespace davad
