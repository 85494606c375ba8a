#pragma once

#include "run/extraction.h"
#include "run/service_location.h"

#include <QString>

namespace gc {

// The state a geocoding run shares between its loop and the extraction that
// each timer tick performs.
struct RunState {
    int CurrentRow = 0;
    int RequestedCount = 0;
    int ExtractedCount = 0;
    int RetryCount = 0;
    bool StopRequested = false;
    bool RetryPending = false;
    bool SkipNextExtraction = false;
    QString LastLatitude;
    QString LastLongitude;
    // The token the service's answer to the request in progress carries.
    QString RequestToken;
    // Rows of this run placed offline because the online service failed,
    // and whether the failure has been logged yet.
    int OfflineCount = 0;
    bool OfflineLogged = false;
    // Rows of this run not asked for since they have no address, and the
    // first of them.
    int AddresslessCount = 0;
    int FirstAddressless = 0;

    // What a run resets as it starts: the flags and the retry, extracted,
    // offline and address-less counts. RequestedCount is set to 0 as the walk over the rows begins,
    // after the start has let events through; CurrentRow and the last pair
    // live on.
    void resetForRun();
};

// What judging one extracted pair decided.
struct Judgement {
    CutPair pair;             // what goes into the row: both empty or both usable
    bool unusable = false;    // the pair failed the plausibility test
    bool repeated = false;    // taken for a stale page: blanked as a repetition
    bool retryMarked = false; // a retry was marked (retries allowed)
};

// Judges a cut pair: a pair that is not usable (see isUsable) becomes empty; a pair from a page
// that did not answer this request becomes empty. A stale token proves it;
// a fresh token proves the opposite, so a fresh pair equal to the previous
// one is kept; without a token a pair equal to the previous one counts as
// stale. With retries allowed each failure marks a retry and counts one.
// Updates LastLatitude/LastLongitude as the run expects.
Judgement judgeExtraction(RunState &state, CutPair pair, bool retriesAllowed,
                          Freshness freshness = Freshness::Unknown);

// The row to show at the top of the grid while `row` is being processed:
// the grid moves on by pages of 27 rows, rows 1 to 27 being the first page,
// so that the row being processed is always in view.
int topRowFor(int row);

// The progress bar's position for `row` of a grid of `rowCount` rows.
int progressFor(int row, int rowCount);

} // namespace gc
