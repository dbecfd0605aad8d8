/*
 * Turns what a run tells its host into lines of one log, in call order, the start and end only on
 * request.
 */
#include "tests/support/recording_host.h"

namespace {
// Indexed by TParamField, so the order must follow that enum's values.
const char* const kFieldNames[] = {"a", "c", "g", "t", "length", "count"};
}

void TRecordingHost::SetFieldText(TParamField field, const std::string& text) {
    Fields[field] = text;
    Log.push_back(std::string("field ") + kFieldNames[field] + ": " + text);
}

void TRecordingHost::ServiceEvents() {
    ++ServiceCalls;
    // Calling an empty std::function would throw.
    if (OnServiceEvents)
        OnServiceEvents();
}

void TRecordingHost::RunStarted() {
    if (LogEvents)
        Log.push_back("run started");
}

void TRecordingHost::RunEnded(TRunEnd end) {
    // Indexed by TRunEnd, in the enum's order.
    static const char* const kEndNames[] = {"completed", "stopped", "failed", "refused"};
    if (LogEvents)
        Log.push_back(std::string("run ended: ") + kEndNames[end]);
}

// Writes Fields directly, so unlike SetFieldText it leaves no log lines.
void TRecordingHost::SetPercents(const std::string& a, const std::string& c, const std::string& g,
                                 const std::string& t) {
    Fields[pfPercentA] = a;
    Fields[pfPercentC] = c;
    Fields[pfPercentG] = g;
    Fields[pfPercentT] = t;
}
