#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Engine {
class FieldVisitor;
}

namespace Korvel {

// A finished call waiting in the log client's queue.
struct UrlEntry {
    std::string url;
    int32_t retryCount = 0;
    // The call's key among the client's stored undelivered calls; 0: not stored.
    uint64_t id = 0;

    UrlEntry(std::string url, int32_t retryCount, uint64_t id = 0)
        : url(std::move(url)), retryCount(retryCount), id(id) {}
};

// The fields every answer of the log service carries. A field missing from the
// body reads as 0 or empty; a text field longer than its cap makes the whole
// answer unreadable, as a wrong kind does.
struct Response {
    static constexpr size_t MAX_MESSAGE_BYTES = 4096;

    int32_t status = 0;
    std::string message;

    Response() = default;
    Response(int32_t status, std::string message) : status(status), message(std::move(message)) {}
};

struct SessionStartResponse : Response {
    static constexpr int32_t STATUS_OK = 0;
    static constexpr int32_t STATUS_REDIRECT = 1;
    static constexpr size_t MAX_SESSION_ID_BYTES = 256;
    static constexpr size_t MAX_BASE_URL_BYTES = 2048;

    std::string sessionId;
    std::string baseUrl;

    using Response::Response;
};

// `clientData` is the caller's own record, read by its BindFields.
template <class T>
struct GetPropertiesResponse : Response {
    T clientData{};

    GetPropertiesResponse() = default;
    GetPropertiesResponse(int32_t status, std::string message) : Response(status, std::move(message)) {}
};

// The "clientData" object of a property answer, read into a record on demand.
class ClientDataReader {
public:
    virtual ~ClientDataReader() = default;
    // Runs `bind` over the clientData object. Fields it does not mention keep
    // their defaults and unknown ones are ignored; a value of the wrong kind
    // makes it return false after writing the problem to the error log.
    virtual bool Read(const std::function<void(Engine::FieldVisitor&)>& bind) const = 0;
};

}  // namespace Korvel
