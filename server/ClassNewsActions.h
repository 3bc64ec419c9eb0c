#pragma once

class ApiDispatcher;

// Class notices, pushed articles and class photo albums.
class ClassNewsActions {
public:
    static void registerAll(ApiDispatcher &dispatcher);
};
