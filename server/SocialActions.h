#pragma once

class ApiDispatcher;

// Group chats, friend requests, friends and the contact lists.
class SocialActions {
public:
    static void registerAll(ApiDispatcher &dispatcher);
};
