#pragma once

class ApiContext;
class ApiDispatcher;

// Login, passwords, pupils and their clock-in records, member search.
class AccountActions {
public:
    static void registerAll(ApiDispatcher &dispatcher);
};
