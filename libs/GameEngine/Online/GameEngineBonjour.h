#pragma once
// A small datagram link on the local network: an IPv4 UDP socket on a free
// port, announced by the live race's beacon (the service name as the match
// name, the service type as the display name, the socket's port), that hands
// each datagram to a delegate and answers whoever sent the last one.
//
// In object mode a datagram is one binary property list; what any sender
// sends becomes a data-only object (a dictionary, array, text, number,
// boolean, date or data; nesting up to 8, at most 64 KiB) handed to the
// delegate as it is, and anything else is dropped with a log line. In raw mode an 8-byte start
// datagram (size, 0xDEADBEEF) announces a block that the following
// datagrams fill in order; a start size above 4 MiB counts as 0. Truncated
// datagrams are dropped. Nothing in the game creates a link.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Object.h"
#include "Ref.h"
#include "Value.h"

class GameEngineBonjourDelegate {
public:
    virtual ~GameEngineBonjourDelegate() = default;
    virtual void bonjourRecv(const Value& object) { (void)object; }
    virtual void bonjourRecvRaw(const uint8_t* data, size_t size) { (void)data, (void)size; }
};

class GameEngineBonjour : public Object {
public:
    static constexpr uint32_t kRawStartMark = 0xDEADBEEF;
    static constexpr int32_t kMaxRawBlock = 4 * 1024 * 1024;
    static constexpr size_t kMaxDatagram = 64 * 1024;

    static Ref<GameEngineBonjour> bonjourWithName(const std::string& name, const std::string& service,
                                                  GameEngineBonjourDelegate* delegate);
    GameEngineBonjour() = default;
    ~GameEngineBonjour() override;
    bool initWithName(const std::string& name, const std::string& service, GameEngineBonjourDelegate* delegate);
    bool createServer();
    bool publishService(const std::string& name, const std::string& service);
    // Reads the waiting datagrams (at most 64 a call) and repeats the
    // announcement twice a second; the owner calls it once a frame.
    void poll();
    // One datagram as it arrived (the socket's callback).
    void receiveDatagram(const uint8_t* data, size_t size);
    // Sends the value as one binary property list to the last sender; NO
    // before any datagram arrived or when sending fails.
    bool send(const Value& object);
    void close() {}

    uint16_t port() const { return _port; }
    bool receivedData() const { return _receivedData; }
    GameEngineBonjourDelegate* delegate() const { return _delegate; }
    void setDelegate(GameEngineBonjourDelegate* d) { _delegate = d; }
    bool rawPacketFlow() const { return _rawPacketFlow; }
    void setRawPacketFlow(bool raw) { _rawPacketFlow = raw; }
    int32_t packetSize() const { return _packetSize; }
    int32_t packetOffset() const { return _packetOffset; }

private:
    int _socket = -1;
    uint16_t _port = 0;
    bool _published = false;
    std::string _name, _service;
    double _nextAnnouncement = 0;
    bool _haveLastAddress = false;
    uint32_t _lastAddress = 0;
    uint16_t _lastPort = 0;
    bool _receivedData = false;
    GameEngineBonjourDelegate* _delegate = nullptr;
    bool _rawPacketFlow = false;
    int32_t _packetSize = 0, _packetOffset = 0;
    std::vector<uint8_t> _packetBuffer;
};
