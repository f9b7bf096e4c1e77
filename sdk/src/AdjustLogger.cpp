/*
 * Turns game events, ad revenue and purchases into attribution records and hands them to
 * SharingGate. Event names are mapped to tokens through the eventToTokens table; an event without
 * a row, or a call without an attribution client, is dropped silently. Ad revenue needs no token.
 * The closures given to the gate own the client pointer and the record, so they do not depend on
 * the caller's arguments.
 */
#include "sdk/AdjustLogger.h"

#include "KeyValueText.h"
#include "SharingGate.h"
#include "engine/FieldVisitor.h"
#include "sdk/AdjustManager.h"

namespace Korvel {

namespace {

// Pairs are taken only from an even-length array.
template <class Record>
void AddPairs(const KeyValues& values, Record& out) {
    // Three values add nothing at all, not even the first pair; four values add two pairs.
    if (values.size() < 2 || values.size() % 2 != 0) return;
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        out.AddCallbackParameter(KeyValueText::Text(values[i]), KeyValueText::Text(values[i + 1]));
}

}  // namespace

void EventToken::BindFields(Engine::FieldVisitor& v) {
    v.Field("key", key);
    v.Field("value", value);
}

void AdjustLogger::BindFields(Engine::FieldVisitor& v) {
    Component::BindFields(v);
    v.Field("eventToTokens", eventToTokens);
}

void AdjustLogger::OnCreated() {
    Instance = this;
}

// The first matching row wins when a name occurs twice. The result points into eventToTokens, so
// it must not be kept across a change of that table.
const std::string* AdjustLogger::FindToken(const std::string& eventName) const {
    for (const EventToken& row : eventToTokens)
        if (row.key == eventName) return &row.value;
    return nullptr;
}

void AdjustLogger::Log(const std::string& eventName, const KeyValues& parameters) {
    const std::string* token = FindToken(eventName);
    auto attribution = AdjustManager::client();
    if (!token || !attribution) return;
    Platform::AttributionEvent event(*token);
    AddPairs(parameters, event);
    SharingGate::Send([attribution, event = std::move(event)] { attribution->TrackEvent(event); });
}

void AdjustLogger::LogAdRevenue(const std::string& source, double revenue, const std::string& currencyCode,
                                const KeyValues& otherParameters) {
    auto attribution = AdjustManager::client();
    if (!attribution) return;
    Platform::AdRevenueRecord record(source);
    record.SetRevenue(revenue, currencyCode);
    AddPairs(otherParameters, record);
    SharingGate::Send([attribution, record = std::move(record)] { attribution->TrackAdRevenue(record); });
}

void AdjustLogger::LogIAP(const std::string& productId, double revenue, const std::string& currencyCode,
                          const std::string& /*receipt*/, const KeyValues& otherParameters) {
    // Purchases share one token, found under the fixed IN_APP_PURCHASE name; the product is told
    // apart by the product_id parameter.
    const std::string* token = FindToken(IN_APP_PURCHASE);
    auto attribution = AdjustManager::client();
    if (!token || !attribution) return;
    Platform::AttributionEvent event(*token);
    event.AddCallbackParameter("product_id", productId);
    AddPairs(otherParameters, event);
    event.SetRevenue(revenue, currencyCode);
    SharingGate::Send([attribution, event = std::move(event)] { attribution->TrackEvent(event); });
}

}  // namespace Korvel
