// The exit statuses every tool gives, so that the same situation ends the
// same way whichever program met it; each --help and man page lists them.
#pragma once

constexpr int kAllWritten = 0;    // every output written (warnings aside)
constexpr int kSomeFailed = 1;    // some input failed; the others were done
constexpr int kBadCall = 2;       // bad command line or unusable setting; nothing done
constexpr int kSomeSkipped = 3;   // nothing failed, but existing outputs were left as they were
constexpr int kMessagesLost = 4;  // a message could not be written

// The status once every message has been tried: a run that would have
// ended well but lost a message says so.
constexpr int WithMessagesLost(int status, bool allWritten) {
    return !allWritten && (status == kAllWritten || status == kSomeSkipped) ? kMessagesLost : status;
}
