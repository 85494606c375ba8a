/*
 * Clears a run's state, judges each extracted pair and works out the grid page and progress to
 * show. Judging compares a pair with the last one kept in RunState and then updates it, so results
 * depend on the order of calls.
 */
#include "run/run_state.h"

namespace gc {

namespace {
constexpr int kRowsPerPage = 27;
} // namespace

void RunState::resetForRun()
{
    StopRequested = false;
    RetryPending = false;
    SkipNextExtraction = false;
    RetryCount = 0;
    ExtractedCount = 0;
    OfflineCount = 0;
    OfflineLogged = false;
    AddresslessCount = 0;
    FirstAddressless = 0;
}

Judgement judgeExtraction(RunState &state, CutPair pair, bool retriesAllowed, Freshness freshness)
{
    Judgement j;
    if (!isUsable(pair)) {
        pair = CutPair{};
        j.unusable = true;
        if (retriesAllowed) {
            state.RetryPending = true;
            ++state.RetryCount;
            j.retryMarked = true;
        }
    }
    const bool sameAsLast =
        pair.latitude == state.LastLatitude && pair.longitude == state.LastLongitude;
    const bool stale =
        freshness == Freshness::Stale || (freshness == Freshness::Unknown && sameAsLast);
    if (stale) {
        pair = CutPair{};
        j.repeated = true;
        if (retriesAllowed) {
            state.RetryPending = true;
            ++state.RetryCount;
            j.retryMarked = true;
        }
    } else {
        // An unusable pair is stored blanked, so the next pair is compared with empty strings; a
        // stale one leaves the last pair as it was.
        state.LastLatitude = pair.latitude;
        state.LastLongitude = pair.longitude;
    }
    j.pair = pair;
    return j;
}

int topRowFor(int row)
{
    // Row 27 gives 26 / 27 = 0, so top row 1; row 28 gives 1 * 27 + 1 = 28.
    return row > 0 ? ((row - 1) / kRowsPerPage) * kRowsPerPage + 1 : 1;
}

int progressFor(int row, int rowCount)
{
    return rowCount > 0 ? row * 100 / rowCount : 0;
}

} // namespace gc
