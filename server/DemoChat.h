#pragma once

class ChatServer;

// A few chat messages waiting for demo accounts on a brand-new server, so that the first
// log-in already shows conversations in the feed that open the chat screen.
class DemoChat {
public:
    static void keepWelcomeMessages(ChatServer &chat);
};
