#include "tests/support/recording_host.h"

namespace {
const char* const kFieldNames[] = {"a", "c", "g", "t", "length", "count"};
}

void TRecordingHost::SetFieldText(TParamField field, const std::string& text) {
    Fields[field] = text;
    Log.push_back(std::string("field ") + kFieldNames[field] + ": " + text);
}

void TRecordingHost::ServiceEvents() {
    ++ServiceCalls;
    if (OnServiceEvents)
        OnServiceEvents();
}

void TRecordingHost::SetPercents(const std::string& a, const std::string& c, const std::string& g,
                                 const std::string& t) {
    Fields[pfPercentA] = a;
    Fields[pfPercentC] = c;
    Fields[pfPercentG] = g;
    Fields[pfPercentT] = t;
}
