#pragma once

class ApiDispatcher;

// The class's day: pushed items, the lesson table and the cookbooks.
class DailyActions {
public:
    static void registerAll(ApiDispatcher &dispatcher);
};
