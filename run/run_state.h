#pragma once

#include "extraction.h"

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

    // What a run resets when it starts; CurrentRow and the last pair live on.
    void resetForRun();
};

// What judging one extracted pair decided.
struct Judgement {
    Coordinates pair;         // what goes into the row: both empty or both usable
    bool unusable = false;    // the pair failed the plausibility test
    bool repeated = false;    // the pair equals the previous one
    bool retryMarked = false; // a retry was marked (retries allowed)
};

// Judges a cut pair: an implausible pair becomes empty, a pair equal to the
// previous one becomes empty; with retries allowed each failure marks a retry
// and counts one. Updates LastLatitude/LastLongitude as the run expects.
Judgement judgeExtraction(RunState &state, Coordinates pair, bool retriesAllowed);

// The row to show at the top of the grid while `row` is being processed:
// the grid moves on by pages of 27 rows.
int topRowFor(int row);

// The progress bar's position for `row` of a grid of `rowCount` rows.
int progressFor(int row, int rowCount);

} // namespace gc
