/*
 * Ties a scene object's life cycle to one socket client and fans its events out to registered
 * handler objects. The first frame builds the manager and, with autoConnect set, opens it; OnFrame
 * then drains what the network queued, so event handlers run on the thread that calls OnFrame.
 * InitConnection has to come before Connect and Register, since both return without effect while
 * there is no manager. Its own state-keeping lambdas go in before Register accepts an object, so
 * they run ahead of outside handlers.
 */
#include "sdk/server/socket/SocketConnection.h"

#include <nlohmann/json.hpp>

#include "engine/FieldVisitor.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace Korvel {

using SocketIo::ConnectionEventType;

// Each element is serialized back to JSON text, so strings keep their quotes: [{"a":1},"x"] gives
// {"a":1} and "x" with its quotes. Throws on anything but an array; the event wrapper in Register
// catches that.
std::vector<std::string> JsonEncoder::Decode(const std::string& arrayText) {
    const auto json = nlohmann::json::parse(arrayText, nullptr, false);
    if (json.is_discarded() || !json.is_array()) throw std::invalid_argument("not a JSON array: " + arrayText);
    std::vector<std::string> values;
    for (const auto& element : json) values.push_back(element.dump());
    return values;
}

std::string JsonEncoder::Encode(const std::vector<std::string>& values) {
    std::string text = "[";
    // Values are pasted in as they are, so each one must already be valid JSON text. No values
    // give [].
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i];
    return text + "]";
}

void SocketConnection::BindFields(Engine::FieldVisitor& visitor) {
    visitor.Field("serverAddress", serverAddress);
    visitor.Field("caFile", caFile);
    visitor.Field("autoConnect", autoConnect);
}

void SocketConnection::OnCreated() {
    Engine::KeepAcrossScenes(sceneObject());
    OnConnectionCreated();
}

void SocketConnection::OnFirstFrame() {
    InitConnection();
    if (autoConnect) Connect();
    OnConnectionFirstFrame();
}

void SocketConnection::OnFrame() {
    if (socketManager) socketManager->Dispatch();
    OnConnectionFrame();
}

void SocketConnection::OnAppQuit() {
    quitting = true;
    OnConnectionQuit();
}

void SocketConnection::OnDestroying() {
    // Disconnect runs the disconnect handlers while socketManager is still set. Without it, the
    // manager's destructor closes the connection during the reset below, when the pointer already
    // reads null; the null checks in the other methods cover that case.
    if (quitting) Disconnect();
    // The worker must not outlive the handlers it calls into.
    socketManager.reset();
    OnConnectionDestroying();
}

void SocketConnection::InitConnection() {
    if (socketManager) return;
    SocketIo::ManagerOptions options;
    options.address = serverAddress;
    options.query = headers;
    options.caFile = caFile;
    socketManager = std::make_unique<SocketIo::SocketManager>(options);
    // The connection's own state changes first, then the derived client hears.
    socketManager->On(ConnectionEventType::Connect, [this](const std::string& nsp) {
        headers.erase("session");
        headers["session"] = nsp;
        // The query is read when a connection attempt starts, so the new session value shows up at
        // the next reconnect and leaves the live connection alone.
        if (socketManager) socketManager->SetQuery(headers);
        isConnected = true;
        OnServerConnect(nsp);
    });
    socketManager->On(ConnectionEventType::Disconnect, [this](const std::string& reason) {
        isConnected = false;
        OnServerDisconnect(reason);
    });
    socketManager->On(ConnectionEventType::Error, [this](const std::string& reason) { OnError(reason); });
    // This is raised as a named event after the connect handlers, so a reconnect calls
    // OnServerConnect first and OnReconnect second.
    socketManager->On(SocketIo::SocketManager::RECONNECT, [this](const std::string&) {
        isConnected = true;
        OnReconnect();
    });
    Register(this);
}

void SocketConnection::Connect() {
    // The flag records that a connection was asked for, not that it is up. It stays true through
    // automatic reconnects, and Disconnect clears it.
    if (connect || !socketManager) return;
    connect = true;
    socketManager->Open();
}

void SocketConnection::Disconnect() {
    // Close calls the disconnect handlers before it returns. The connect flag is still true at
    // that point, so a Connect call made from such a handler does nothing.
    if (socketManager) socketManager->Close();
    connect = false;
    isConnected = false;
}

void SocketConnection::Register(ISocketHandlers* obj) {
    // Objects are keyed by address and a second registration is ignored. UnRegister has to run
    // before the object dies, or its callbacks stay in the manager.
    if (!obj || !socketManager || callbacks.contains(obj)) return;
    SocketHandlerDeclaration declaration;
    obj->DeclareSocketHandlers(declaration);
    std::vector<CallbackInfo>& infos = callbacks[obj];
    for (const auto& entry : declaration.entries()) {
        if (!entry.eventName.empty()) {
            const std::string name = entry.eventName;
            auto invoke = entry.invoke;
            const int id = socketManager->On(name, [name, invoke](const std::string& arguments) {
                // An answer that does not read into its record, or a handler
                // that fails, is logged; the connection and the other handlers go on.
                try {
                    const auto values = JsonEncoder::Decode(arguments);
                    // Only the first argument reaches the handler: [{"x":1},2] passes {"x":1}, and
                    // an event without arguments passes null.
                    invoke(values.empty() ? std::string("null") : values.front());
                } catch (const std::exception& error) {
                    Engine::Log::Error("socket: \"" + name + "\" not handled: " + error.what());
                }
            });
            infos.emplace_back(name, id);
        } else {
            // An empty event name marks a connection-state handler. It becomes three
            // registrations, one per state, and each id is kept so that UnRegister can remove them
            // all.
            auto call = entry.connection;
            const std::pair<ConnectionEventType, ConnectionEvents> kinds[] = {
                {ConnectionEventType::Connect, ConnectionEvents::Connected},
                {ConnectionEventType::Disconnect, ConnectionEvents::Disconnected},
                {ConnectionEventType::Error, ConnectionEvents::Error}};
            for (auto [type, value] : kinds) {
                const int id = socketManager->On(type, [call, value = value](const std::string&) { call(value); });
                infos.emplace_back(type, id);
            }
        }
    }
}

void SocketConnection::UnRegister(ISocketHandlers* obj) {
    auto it = callbacks.find(obj);
    if (it == callbacks.end()) return;
    if (socketManager)
        for (const auto& info : it->second) socketManager->Off(info.Callback);
    callbacks.erase(it);
}

// Once the manager exists, an event sent while offline is buffered there; before that it is
// dropped. The json text becomes the event's single argument.
void SocketConnection::Send(const std::string& eventName, const std::string& json) {
    if (socketManager) socketManager->Emit(eventName, json);
}

void SocketConnection::SendUnknown(const char* typeName) {
    Engine::Log::Debug(std::string("Emit unknown event: ") + typeName);
}

void SocketConnection::OnServerConnect(const std::string&) {}

void SocketConnection::OnError(const std::string&) {}

void SocketConnection::OnServerDisconnect(const std::string&) {}

void SocketConnection::OnReconnect() {}

}  // namespace Korvel
