#pragma once

// Whether remoting calls may go out (MessageRPC::connectionStatus).
struct ConnectionStatus {
    static constexpr int Closed = 0;
    static constexpr int Normal = 1;
};
