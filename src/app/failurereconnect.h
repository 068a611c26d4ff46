#pragma once

namespace davad {

// What the controller knows when the active backend reports a failure.
struct FailureState {
  bool connected = false;         // the connection was up
  bool reconnectPending = false;  // the attempt was an automatic reconnect
  bool tunRetry = false;          // the attempt retried a failure to create the TUN interface
  bool userStopped = false;       // the user asked to stop
  bool tunError = false;          // the core could not create the TUN interface
  int tunFailures = 0;            // such failures since the last user connect
};

// Whether to arm a reconnect, and the TUN retry state from now on.
struct FailureVerdict {
  bool reconnect = false;
  bool tunRetry = false;
  int tunFailures = 0;
};

// A connection that was up, or an automatic reconnect, tries again unless the
// user stopped it. A fresh attempt tries again only when the TUN interface
// could not be made, at most twice in a row; any other failure is final.
FailureVerdict afterFailure(const FailureState& state);

}  // namespace davad
