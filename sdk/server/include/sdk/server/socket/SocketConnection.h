#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "sdk/server/LogValue.h"
#include "sdk/server/message/Messages.h"
#include "sdk/server/socket/SocketManager.h"

namespace Korvel {

enum class ConnectionEvents { Connected = 0, Disconnected = 1, Error = 2 };

// A JSON array text split into its elements' JSON texts, and back.
class JsonEncoder {
public:
    // Throws std::invalid_argument when `arrayText` is not a JSON array.
    static std::vector<std::string> Decode(const std::string& arrayText);
    static std::string Encode(const std::vector<std::string>& values);
};

// One attachment made for a registered handler object.
struct CallbackInfo {
    CallbackInfo(std::string event, int callback) : Event(std::move(event)), Callback(callback) {}
    CallbackInfo(SocketIo::ConnectionEventType type, int callback) : EventType(type), Callback(callback) {}
    std::string Event;
    std::optional<SocketIo::ConnectionEventType> EventType;
    int Callback = 0;  // the manager's registration
};

// A log call kept for later.
struct EventCache {
    std::string eventName;
    KeyValues parameters;
};

// How a handler object makes its socket handlers known: each On names a
// method taking one record (attached to the record's event name), each
// OnConnectionEvents a method taking ConnectionEvents.
class SocketHandlerDeclaration {
public:
    using Invoke = std::function<void(const std::string& argumentJson)>;
    struct Entry {
        std::string eventName;  // empty: connection events
        Invoke invoke;
        std::function<void(ConnectionEvents)> connection;
    };

    template <com::korvel::sdk::message::HasEventIO T, class Owner>
    void On(Owner* owner, void (Owner::*method)(const T&)) {
        _entries.push_back({T::EVENT_IO,
                            [owner, method](const std::string& json) {
                                (owner->*method)(com::korvel::sdk::message::FromJson<T>(json));
                            },
                            nullptr});
    }
    template <class Owner>
    void OnConnectionEvents(Owner* owner, void (Owner::*method)(ConnectionEvents)) {
        _entries.push_back({"", nullptr, [owner, method](ConnectionEvents e) { (owner->*method)(e); }});
    }
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

class ISocketHandlers {
public:
    virtual ~ISocketHandlers() = default;
    virtual void DeclareSocketHandlers(SocketHandlerDeclaration& declaration) = 0;
};

// Owns the connection to a Socket.IO service and the handlers registered on
// it. Handlers run on the main thread, in this component's frame step.
class SocketConnection : public Engine::Component, public ISocketHandlers {
public:
    std::unique_ptr<SocketIo::SocketManager> socketManager;
    // Sent as query parameters of the connection.
    std::map<std::string, std::string> headers;
    std::string serverAddress;
    // Extra trusted certificate authorities (PEM file) for wss addresses.
    std::string caFile;
    bool autoConnect = true;
    bool connect = false;
    std::map<const ISocketHandlers*, std::vector<CallbackInfo>> callbacks;
    bool quitting = false;
    bool isConnected = false;

    void BindFields(Engine::FieldVisitor& visitor) override;

    // The connection's own steps run in these sealed hooks; a derived client
    // adds its own in the OnConnection* hooks, which run after them.
    void OnCreated() final;
    void OnFirstFrame() final;
    void OnFrame() final;
    void OnAppQuit() final;
    void OnDestroying() final;

    void InitConnection();
    void Connect();
    void Disconnect();
    bool IsConnected() const { return isConnected; }

    void Register(ISocketHandlers* obj);
    void UnRegister(ISocketHandlers* obj);

    void Send(const std::string& eventName, const std::string& json);
    template <class T>
    void Send(const T& record) {
        if constexpr (com::korvel::sdk::message::HasEventIO<T>) Send(T::EVENT_IO, com::korvel::sdk::message::ToJson(record));
        else SendUnknown(typeid(T).name());
    }

    void DeclareSocketHandlers(SocketHandlerDeclaration&) override {}

protected:
    virtual void OnConnectionCreated() {}
    virtual void OnConnectionFirstFrame() {}
    virtual void OnConnectionFrame() {}
    virtual void OnConnectionQuit() {}
    // Runs after the worker was stopped.
    virtual void OnConnectionDestroying() {}

    // Called after the connection has noted the change (session query,
    // isConnected); they do nothing here.
    virtual void OnServerConnect(const std::string& nsp);
    virtual void OnError(const std::string& reason);
    virtual void OnServerDisconnect(const std::string& reason);
    virtual void OnReconnect();

private:
    void SendUnknown(const char* typeName);
};

}  // namespace Korvel
